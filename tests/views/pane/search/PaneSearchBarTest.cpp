/*
 * Drives the search bar and its filters popover through real widgets and checks that they and the
 * pane's view model follow each other. The widget tests take a pane from TabsFixture, empty the
 * saved recent searches and then build the bar or popover; pane and store are made first and so
 * outlast the widgets that are given them. Typing, clicks and picker choices go in at the widgets
 * and are read back from the pane, or the other way round. The summary test needs none of this and
 * calls a static function on plain criteria.
 */
#include "views/pane/search/PaneSearchBar.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "commands/Commands.h"
#include "core/FileTagStore.h"
#include "pane/search/RecentSearchesStore.h"
#include "platform/Settings.h"
#include "views/pane/search/SearchFiltersPopover.h"

#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window holding the pane's search bar and one more field to move the focus to.
struct SearchBarWindow {
    explicit SearchBarWindow(PaneViewModel &pane, RecentSearchesStore &recent)
        : bar(new PaneSearchBar(pane, recent, &window))
        , other(new QLineEdit(&window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addWidget(other);
        window.resize(500, 120);
        window.show();
        // Keyboard focus needs an active window, and the tests check hasFocus, so the constructor
        // waits until the window is active.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Declared first so that it exists when the bar and the field take it as parent. It owns them
    // both, so the two pointers are not deleted here and end with the window.
    QWidget window;
    PaneSearchBar *bar;
    QLineEdit *other;
};

// QIcon has no comparison of its own, so icons are compared by their pixels at 16 px, the size the
// expected symbol is made with below.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

std::unique_ptr<RecentSearchesStore> emptyStore()
{
    // The saved list has to go before the store is made, or the store could start with searches
    // from an earlier test.
    Settings::open().remove(QLatin1String(RecentSearchesStore::key));
    return std::make_unique<RecentSearchesStore>();
}

// Date, size, scope and the regex switch stay at their defaults; tests that need others set them
// on the result or on a criteria object of their own.
SearchCriteria criteria(const QString &query, SearchFileType type = SearchFileType::all, const QString &extension = {})
{
    SearchCriteria result;
    result.query = query;
    result.fileType = type;
    result.fileExtension = extension;
    return result;
}

} // namespace

TEST(PaneSearchBar, PlaceholdersHelpTextsAndSymbolsFollowThePane)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 0));
    auto recent = emptyStore();
    SearchBarWindow view(pane, *recent);
    PaneSearchBar &bar = *view.bar;

    EXPECT_EQ(bar.searchField()->placeholderText(), QStringLiteral("Search subfolders"));
    EXPECT_EQ(bar.scopeButton()->toolTip(), QStringLiteral("Search this folder and subfolders"));
    EXPECT_EQ(bar.filtersButton()->toolTip(), QStringLiteral("Search filters and recent searches"));
    EXPECT_EQ(bar.cancelButton()->toolTip(), QStringLiteral("Cancel search"));
    EXPECT_TRUE(bar.clearButton()->toolTip().isEmpty());
    const QImage plainFilters = imageOf(bar.filtersButton()->icon());

    pane.setSearchScope(SearchScope::currentFolder);
    EXPECT_EQ(bar.searchField()->placeholderText(), QStringLiteral("Search this folder"));
    EXPECT_EQ(bar.scopeButton()->toolTip(), QStringLiteral("Search current folder only"));
    EXPECT_EQ(imageOf(bar.filtersButton()->icon()), plainFilters) << "a scope is no filter";
    EXPECT_FALSE(bar.clearButton()->isVisible());
    // The regex placeholder wins over that of either scope. The loop ends on subfolders, the scope
    // the pane began with, and the rest of the test runs in it.
    for (const SearchScope scope : { SearchScope::currentFolder, SearchScope::subfolders }) {
        pane.setSearchScope(scope);
        pane.setSearchContentRegex(true);
        EXPECT_EQ(bar.searchField()->placeholderText(), QStringLiteral("Regex in file contents"));
        pane.setSearchContentRegex(false);
    }

    // Only a filter fills the symbol, in the accent colour.
    bar.searchField()->setFocus();
    QTest::keyClicks(bar.searchField(), QStringLiteral("report"));
    EXPECT_EQ(pane.searchText(), QStringLiteral("report"));
    EXPECT_EQ(imageOf(bar.filtersButton()->icon()), plainFilters);
    pane.setSearchSizeFilter(SearchSizeFilter::empty);
    EXPECT_EQ(imageOf(bar.filtersButton()->icon()),
        imageOf(Symbols::icon(QStringLiteral("line.3.horizontal.decrease.circle.fill"), ColorPalette::indigo, 16)));

    // While the search runs, cancel sits left of clear; cancelling keeps the query and clear.
    ASSERT_TRUE(pane.isSearching());
    ASSERT_TRUE(bar.cancelButton()->isVisible() && bar.clearButton()->isVisible());
    EXPECT_LT(bar.cancelButton()->x(), bar.clearButton()->x());
    bar.cancelButton()->click();
    EXPECT_FALSE(pane.isSearching());
    EXPECT_FALSE(bar.cancelButton()->isVisible());
    EXPECT_TRUE(bar.clearButton()->isVisible());
    EXPECT_EQ(bar.searchField()->text(), QStringLiteral("report"));

    bar.clearButton()->click();
    EXPECT_TRUE(bar.searchField()->text().isEmpty());
    EXPECT_FALSE(bar.clearButton()->isVisible());
    EXPECT_EQ(pane.searchScope(), SearchScope::subfolders);
}

TEST(PaneSearchBar, ReturnAndFocusLossRecordTheSearchOnce)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 0));
    auto recent = emptyStore();
    SearchBarWindow view(pane, *recent);
    // Searches are recorded in the shared store, a different object from the one handed to the
    // bar, so the counts are taken there. The lambda counts anew at each call.
    RecentSearchesStore &shared = RecentSearchesStore::shared();
    const auto recorded = [&] { return shared.searches().count(criteria(QStringLiteral("notes"))); };

    view.bar->searchField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.bar->searchField()->hasFocus(); }));
    // The blanks around the word do not reach the store: the search is recorded as "notes".
    QTest::keyClicks(view.bar->searchField(), QStringLiteral(" notes "));
    EXPECT_EQ(recorded(), 0) << "typing records nothing";
    QTest::keyClick(view.bar->searchField(), Qt::Key_Return);
    EXPECT_EQ(recorded(), 1);
    // The field loses the focus with its query already recorded by Return, so the count has to
    // stay at one.
    view.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.other->hasFocus(); }));
    EXPECT_EQ(recorded(), 1);
    EXPECT_EQ(shared.searches().first(), criteria(QStringLiteral("notes")));

    // Leaving the field records what it holds, with no Return.
    const auto recordedDrafts = [&] { return shared.searches().count(criteria(QStringLiteral("drafts"))); };
    view.bar->searchField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.bar->searchField()->hasFocus(); }));
    view.bar->searchField()->selectAll();
    QTest::keyClicks(view.bar->searchField(), QStringLiteral("drafts"));
    EXPECT_EQ(recordedDrafts(), 0);
    view.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.other->hasFocus(); }));
    EXPECT_EQ(recordedDrafts(), 1);
    EXPECT_EQ(shared.searches().first(), criteria(QStringLiteral("drafts")));

    // The search command puts the keyboard in the field.
    ASSERT_TRUE(Commands::run(CommandID::search, { shell.tabs, &pane }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.bar->searchField()->hasFocus(); }));
}

TEST(SearchFiltersPopover, SummariesOfRecentSearches)
{
    SearchCriteria regex = criteria(QStringLiteral("TODO|FIXME"));
    regex.contentRegex = true;
    SearchCriteria dateOnly;
    dateOnly.date = SearchDateFilter::today;
    SearchCriteria sizeOnly;
    sizeOnly.size = SearchSizeFilter::over100MB;
    sizeOnly.scope = SearchScope::currentFolder;
    // The parts are joined by middle dots: the query in curly quotes or after "Regex:", then the
    // file type, then the extension with its dot. A part at its default is left out. Date, size
    // and scope have no part of their own, so criteria with nothing else come out as "Filtered
    // search".
    const QList<std::pair<SearchCriteria, QString>> cases {
        { criteria(QStringLiteral("report"), SearchFileType::images, QStringLiteral("pdf")),
            QStringLiteral("\u201creport\u201d \u00b7 Images \u00b7 .pdf") },
        { regex, QStringLiteral("Regex: TODO|FIXME") },
        { dateOnly, QStringLiteral("Filtered search") },
        { sizeOnly, QStringLiteral("Filtered search") },
        { criteria({}, SearchFileType::links), QStringLiteral("Links") },
        { criteria({}, SearchFileType::all, QStringLiteral("md")), QStringLiteral(".md") },
    };
    for (const auto &[searchCriteria, expected] : cases)
        EXPECT_EQ(SearchFiltersPopover::recentSearchSummary(searchCriteria), expected);
}

TEST(SearchFiltersPopover, ControlsWriteThePaneAndFollowIt)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 0));
    auto recent = emptyStore();
    SearchBarWindow view(pane, *recent);
    view.bar->filtersButton()->click();
    SearchFiltersPopover *popover = view.bar->filtersPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popover->width(), SearchFiltersPopover::popoverWidth);
    EXPECT_TRUE(popover->findChild<QLabel *>() != nullptr);
    QStringList labels;
    for (const QLabel *label : popover->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Search Filters")));
    // isVisibleTo asks whether the heading itself is hidden inside the popover, apart from whether
    // the popover is on screen.
    EXPECT_FALSE(popover->recentSearchesHeading()->isVisibleTo(popover)) << "no list, no heading";
    EXPECT_EQ(popover->clearButton()->text(), QStringLiteral("Clear"));

    // A tag alone is no search: Clear stays off, though it would reset the tag.
    popover->tagPicker()->setCurrentIndex(popover->tagPicker()->findText(QStringLiteral("Work")));
    // setCurrentIndex alone does not send activated, which Qt keeps for a choice by the user, so
    // the test sends it by hand.
    Q_EMIT popover->tagPicker()->activated(popover->tagPicker()->currentIndex());
    EXPECT_EQ(pane.tagFilter(), FileTag::work);
    EXPECT_FALSE(popover->clearButton()->isEnabled());
    popover->contentRegexToggle()->click();
    EXPECT_TRUE(pane.searchContentRegex());
    EXPECT_FALSE(popover->clearButton()->isEnabled()) << "the toggle counts only with a pattern";
    popover->contentRegexToggle()->click();
    popover->sizePicker()->setCurrentIndex(popover->sizePicker()->findText(QStringLiteral("10–100 MB")));
    Q_EMIT popover->sizePicker()->activated(popover->sizePicker()->currentIndex());
    EXPECT_EQ(pane.searchSizeFilter(), SearchSizeFilter::between10And100MB);
    EXPECT_TRUE(popover->clearButton()->isEnabled());
    // The leading dot is dropped and the letters are lowered: .PDF becomes pdf in the criteria.
    QTest::keyClicks(popover->extensionField(), QStringLiteral(".PDF"));
    EXPECT_EQ(pane.currentSearchCriteria().fileExtension, QStringLiteral("pdf"));

    // Clear resets the tag too, although the tag alone could not enable the button, and the
    // popover stays open.
    popover->clearButton()->click();
    EXPECT_EQ(popover->sizePicker()->currentText(), QStringLiteral("Any size"));
    EXPECT_EQ(popover->tagPicker()->currentText(), QStringLiteral("Any tag"));
    EXPECT_TRUE(popover->extensionField()->text().isEmpty());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->contentNote()->text(),
        QStringLiteral("Uses the search field as a case-insensitive Regex. Searches UTF-8 local files up to 4 MB; "
                       "recursive searches inspect up to 10,000 files."));

    // The filters button closes the open popover.
    QTest::mouseClick(view.bar->filtersButton(), Qt::LeftButton);
    EXPECT_FALSE(view.bar->showSearchFilters());
}

TEST(SearchFiltersPopover, RecentSearchRowsLoadTheirCriteriaAndKeepTheTag)
{
    TabsFixture shell;
    shell.tree.writeFile(QStringLiteral("report.pdf"), "x");
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 1));
    auto recent = emptyStore();
    SearchCriteria sizeOnly;
    sizeOnly.size = SearchSizeFilter::empty;
    sizeOnly.scope = SearchScope::currentFolder;
    // Markup in a query has to appear as typed. A label left to guess the format would take this
    // text for rich text and show a bold word without the tags.
    SearchCriteria hostile = criteria(QStringLiteral("<b>bold</b>"));
    // The rows come out newest first, so this search, added first, is the last row and the one
    // clicked below.
    recent->add(sizeOnly);
    recent->add(hostile);
    recent->add(criteria(QStringLiteral("report"), SearchFileType::documents, QStringLiteral("pdf")));
    // The tag is not part of the criteria, so loading a row has to leave it as set here.
    pane.setTagFilter(FileTag::important);

    SearchBarWindow view(pane, *recent);
    view.bar->setShowSearchFilters(true);
    SearchFiltersPopover *popover = view.bar->filtersPopover();
    ASSERT_TRUE(popover);
    ASSERT_EQ(popover->recentSearchRows().size(), 3);
    EXPECT_TRUE(popover->recentSearchesHeading()->isVisibleTo(popover));
    QStringList summaries;
    for (QPushButton *row : popover->recentSearchRows()) {
        const auto *summary = row->findChild<QLabel *>(QStringLiteral("summary"));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->textFormat(), Qt::PlainText);
        summaries << summary->text();
    }
    EXPECT_EQ(summaries,
        QStringList({ QStringLiteral("\u201creport\u201d \u00b7 Documents \u00b7 .pdf"),
            QStringLiteral("\u201c<b>bold</b>\u201d"), QStringLiteral("Filtered search") }));

    // Loading the row replaces the whole criteria, scope included, which is why the search field's
    // placeholder changes as well.
    QTest::mouseClick(popover->recentSearchRows().last(), Qt::LeftButton);
    EXPECT_EQ(pane.currentSearchCriteria(), sizeOnly);
    EXPECT_EQ(pane.tagFilter(), FileTag::important);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->sizePicker()->currentText(), QStringLiteral("Empty"));
    EXPECT_EQ(view.bar->searchField()->placeholderText(), QStringLiteral("Search this folder"));
}

TEST(SearchFiltersPopover, ContentSearchIsLocalOnly)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    // The next check runs straight after navigate, with no wait for a connection, so the pane
    // counts as remote from the URL alone.
    pane.navigate(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/srv")));
    ASSERT_TRUE(pane.isRemoteLocation());
    auto recent = emptyStore();
    SearchFiltersPopover popover(pane, *recent);
    EXPECT_FALSE(popover.contentRegexToggle()->isEnabled());
    EXPECT_EQ(popover.contentRegexToggle()->text(), QStringLiteral("Search file contents (Regex)"));
    EXPECT_EQ(popover.contentNote()->text(), QStringLiteral("Content Regex search is available for local files only."));
    // The same popover is kept, so it has to follow the pane's move from server to local folder by
    // itself.
    pane.navigate(QUrl::fromLocalFile(shell.tree.path()));
    EXPECT_TRUE(popover.contentRegexToggle()->isEnabled());
}
