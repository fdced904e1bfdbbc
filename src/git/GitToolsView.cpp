/*
 * Shows the git window as one of two pages, a no-repository page or a repository page with header,
 * tab picker and tabs, chosen by whether the model holds a snapshot. The window owns the model;
 * the pages and tabs work on that same model, and its signals bring the window back to pick the
 * page or show an error. Actions that need a yes go through confirm(), which looks up the question
 * in a table and calls the model method stored there once it is accepted. Tabs other than Changes
 * are built on first use. Showing the window again reloads the model, and hiding it tells the
 * owner through a callback.
 */
#include "git/GitToolsView.h"

#include "app/ThemedTints.h"
#include "git/GitBranchesTab.h"
#include "git/GitChangesTab.h"
#include "git/GitCloneSheet.h"
#include "git/GitHistoryTab.h"
#include "git/GitIgnoreTab.h"
#include "git/GitNoRepositoryView.h"
#include "git/GitRepositoryHeader.h"
#include "git/GitStashTab.h"
#include "git/GitSyncTab.h"
#include "git/GitToolsModel.h"
#include "views/common/ModalSheet.h"
#include "views/panels/AlertBox.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace {

// The minimum is enforced on the dialog by the constructor; the ideal size is only what present()
// asks for when it opens the window.
constexpr int gitWindowMinimumWidth = 860;
constexpr int gitWindowMinimumHeight = 570;
constexpr int gitWindowIdealWidth = 1040;
constexpr int gitWindowIdealHeight = 700;

// The picker's segments. Their titles are the tabs' names and stay untranslated.
struct GitToolTabEntry {
    GitToolTab tab;
    const char *title;
    const char *symbol;
};

// The rows must follow the numeric order of GitToolTab: buildPicker() appends one button per row,
// and tabButton() and setSelectedTab() find it again with int(tab) as the index. A row out of
// place would check one segment while showing another tab's page.
constexpr GitToolTabEntry gitToolTabs[] = {
    { GitToolTab::changes, "Changes", "checklist" },
    { GitToolTab::history, "History", "clock.arrow.circlepath" },
    { GitToolTab::branches, "Branches", "arrow.triangle.branch" },
    { GitToolTab::sync, "Sync", "arrow.triangle.2.circlepath" },
    { GitToolTab::stash, "Stash", "archivebox" },
    { GitToolTab::ignore, ".gitignore", "doc.text" },
};

// One yes-or-no question and the model method that a yes runs. The method takes no arguments, so
// it works on whatever the model has selected when the answer comes.
struct GitConfirmationEntry {
    const char *title;
    const char *message; // empty: none
    const char *confirmTitle;
    bool destructive;
    void (GitToolsModel::*run)();
};

// The enumerator's value is the index into the table, with no range check, so a new
// GitConfirmation needs its row at the same position. The texts are only marked for translation
// here; confirm() translates them when the question opens, so the context in each mark has to stay
// the class name that tr() uses.
const GitConfirmationEntry &confirmationEntry(GitConfirmation confirmation)
{
    static const GitConfirmationEntry entries[] = {
        { QT_TRANSLATE_NOOP("GitToolsView", "Initialize a Git repository here?"),
            QT_TRANSLATE_NOOP("GitToolsView",
                "This creates a .git folder in the current location. Existing files are not changed or committed."),
            QT_TRANSLATE_NOOP("GitToolsView", "Initialize Repository"), false, &GitToolsModel::initializeRepository },
        { QT_TRANSLATE_NOOP("GitToolsView", "Discard selected working changes?"),
            QT_TRANSLATE_NOOP("GitToolsView",
                "Tracked working-tree edits are restored from the index. Selected untracked files are removed "
                "permanently. Staged changes are kept."),
            QT_TRANSLATE_NOOP("GitToolsView", "Discard Changes"), true, &GitToolsModel::discardSelection },
        { QT_TRANSLATE_NOOP("GitToolsView", "Delete this branch?"),
            QT_TRANSLATE_NOOP("GitToolsView",
                "Git only deletes a branch that has already been merged. It will refuse an unmerged branch."),
            QT_TRANSLATE_NOOP("GitToolsView", "Delete Branch"), true, &GitToolsModel::deleteSelectedBranch },
        { QT_TRANSLATE_NOOP("GitToolsView", "Drop this stash permanently?"), "",
            QT_TRANSLATE_NOOP("GitToolsView", "Drop Stash"), true, &GitToolsModel::dropSelectedStash },
        { QT_TRANSLATE_NOOP("GitToolsView", "Abort the current Git operation?"),
            QT_TRANSLATE_NOOP("GitToolsView",
                "This returns the repository to the state before the in-progress merge, rebase or cherry-pick."),
            QT_TRANSLATE_NOOP("GitToolsView", "Abort Operation"), true, &GitToolsModel::abortOperation },
        { QT_TRANSLATE_NOOP("GitToolsView", "Remove this remote?"), "",
            QT_TRANSLATE_NOOP("GitToolsView", "Remove Remote"), true, &GitToolsModel::removeSelectedRemote },
    };
    return entries[int(confirmation)];
}

// `tab`, made by `make` and added to `stack` on the first call.
template<typename Tab, typename Make> Tab *madeOnce(Tab *&tab, QStackedWidget *stack, Make make)
{
    if (!tab) {
        tab = make();
        stack->addWidget(tab);
    }
    return tab;
}

// A destination typed as a relative path lies in the window's folder: git runs elsewhere.
QString cloneDestinationPath(const QUrl &location, const QString &typed)
{
    if (QDir::isAbsolutePath(typed))
        return typed;
    return location.toLocalFile() + QLatin1Char('/') + typed;
}

} // namespace

GitToolsView::GitToolsView(const QUrl &location, std::function<void()> onRepositoryChanged, QWidget *parent)
    : QDialog(parent)
    , m_model(new GitToolsModel(location, this))
    , m_onRepositoryChanged(std::move(onRepositoryChanged))
{
    // The window is built to be shown: git reads while its widgets are made, and the first showing
    // starts no second load. What the load publishes arrives through the event loop, once the
    // widgets below are bound to the model. The scheduler often queues the woken reading thread
    // behind this one on the same core, so git started only once the widgets were made (2-3 ms
    // later, of about 50 until the rows show): this thread gives way once first.
    m_model->refresh();
    QThread::yieldCurrentThread();
    m_loadedForFirstShow = true;
    setWindowTitle(tr("Git"));
    setMinimumSize(gitWindowMinimumWidth, gitWindowMinimumHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QStackedWidget(this);
    outer->addWidget(m_content);

    // Starts as a direct child of the window, in no layout; showContent() reads that parent as the
    // sign that the button has not been placed yet.
    m_close = new QPushButton(tr("Close"), this);
    ThemedTints::symbol(*m_close, QStringLiteral("xmark"), QPalette::ButtonText);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return could then close the
    // window.
    m_close->setAutoDefault(false);
    m_close->setAccessibleName(tr("Close Git"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_noRepositoryPage = new QWidget(m_content);
    auto *noRepositoryLayout = new QGridLayout(m_noRepositoryPage);
    noRepositoryLayout->setContentsMargins(0, 0, 0, 0);
    m_noRepository = new GitNoRepositoryView(
        *m_model, [this] { confirm(GitConfirmation::initialize); }, [this] { showCloneSheet(); }, m_noRepositoryPage);
    noRepositoryLayout->addWidget(m_noRepository, 0, 0);
    m_closeCorner = new QWidget(m_noRepositoryPage);
    auto *corner = new QHBoxLayout(m_closeCorner);
    corner->setContentsMargins(16, 16, 16, 16);
    // Shares grid cell 0, 0 with the no-repository view, so the button floats over its top right
    // corner instead of taking space from it. The corner is created after that view and therefore
    // stacks above it.
    noRepositoryLayout->addWidget(m_closeCorner, 0, 0, Qt::AlignTop | Qt::AlignRight);
    m_content->addWidget(m_noRepositoryPage);
    m_repositoryView = buildRepositoryView();
    m_content->addWidget(m_repositoryView);

    connect(m_model, &GitToolsModel::snapshotChanged, this, &GitToolsView::showContent);
    connect(m_model, &GitToolsModel::errorMessageChanged, this, &GitToolsView::showError);
    // Called by hand because the signal only reports later changes, and the Close button has no
    // place until this has run once.
    showContent();
}

GitToolsView::~GitToolsView() = default;

GitToolsView *GitToolsView::present(QWidget *parent, const QUrl &location, std::function<void()> onRepositoryChanged)
{
    // The constructor has already started the first load by the time the window opens.
    auto *window = new GitToolsView(location, std::move(onRepositoryChanged), parent);
    ModalSheet::open(*window, QSize(gitWindowIdealWidth, gitWindowIdealHeight));
    return window;
}

QWidget *GitToolsView::buildRepositoryView()
{
    auto *view = new QWidget(m_content);
    auto *stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_header = new GitRepositoryHeader(
        *m_model, [this] { confirm(GitConfirmation::abortOperation); }, view);
    stack->addWidget(m_header);
    stack->addWidget(SheetParts::divider(view));
    stack->addWidget(buildPicker(view));
    stack->addWidget(SheetParts::divider(view));

    m_tabs = new QStackedWidget(view);
    // Changes is the one tab built up front, and as the first page added it becomes the stack's
    // current one.
    m_changes = new GitChangesTab(
        *m_model, [this] { confirm(GitConfirmation::discard); }, m_tabs);
    m_tabs->addWidget(m_changes);
    stack->addWidget(m_tabs, 1);
    return view;
}

// Returns the tab's page, building it if needed. Adding a page to a stack that already has one
// does not switch to it, so asking for a page leaves the visible tab alone; setSelectedTab() does
// the switching.
QWidget *GitToolsView::tabPage(GitToolTab tab)
{
    switch (tab) {
    case GitToolTab::changes:
        return m_changes;
    case GitToolTab::history:
        return madeOnce(m_history, m_tabs, [this] { return new GitHistoryTab(*m_model, m_tabs); });
    case GitToolTab::branches:
        return madeOnce(m_branches, m_tabs, [this] {
            return new GitBranchesTab(
                *m_model, [this] { confirm(GitConfirmation::deleteBranch); }, m_tabs);
        });
    case GitToolTab::sync:
        return madeOnce(m_sync, m_tabs, [this] {
            return new GitSyncTab(
                *m_model, [this] { confirm(GitConfirmation::removeRemote); }, m_tabs);
        });
    case GitToolTab::stash:
        return madeOnce(m_stash, m_tabs, [this] {
            return new GitStashTab(
                *m_model, [this] { confirm(GitConfirmation::dropStash); }, m_tabs);
        });
    case GitToolTab::ignore:
        return madeOnce(m_ignore, m_tabs, [this] { return new GitIgnoreTab(*m_model, m_tabs); });
    }
    return m_changes;
}

// Goes through tabPage() first so that the pointer is never null, even if the tab has not been
// opened. The four accessors below do the same.
GitHistoryTab *GitToolsView::historyTab()
{
    tabPage(GitToolTab::history);
    return m_history;
}

GitBranchesTab *GitToolsView::branchesTab()
{
    tabPage(GitToolTab::branches);
    return m_branches;
}

GitSyncTab *GitToolsView::syncTab()
{
    tabPage(GitToolTab::sync);
    return m_sync;
}

GitStashTab *GitToolsView::stashTab()
{
    tabPage(GitToolTab::stash);
    return m_stash;
}

GitIgnoreTab *GitToolsView::ignoreTab()
{
    tabPage(GitToolTab::ignore);
    return m_ignore;
}

QWidget *GitToolsView::buildPicker(QWidget *parent)
{
    auto *picker = new QWidget(parent);
    picker->setAccessibleName(tr("Git section"));
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    auto *group = new QButtonGroup(picker);
    for (const GitToolTabEntry &entry : gitToolTabs) {
        auto *segment = new QPushButton(QLatin1String(entry.title), picker);
        ThemedTints::symbol(*segment, QLatin1String(entry.symbol), QPalette::ButtonText);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        // The id is the tab's value, which the click handler casts back to GitToolTab.
        group->addButton(segment, int(entry.tab));
        row->addWidget(segment, 1);
        m_tabButtons.append(segment);
    }
    m_tabButtons.at(int(m_selectedTab))->setChecked(true);
    // idClicked comes from clicks and not from setChecked(), so setSelectedTab() can check the
    // button without calling itself again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTab(GitToolTab(id)); });
    return picker;
}

QPushButton *GitToolsView::tabButton(GitToolTab tab) const
{
    return m_tabButtons.at(int(tab));
}

QMessageBox *GitToolsView::alert() const
{
    return m_alert;
}

QMessageBox *GitToolsView::confirmation() const
{
    return m_confirmation;
}

GitCloneSheet *GitToolsView::cloneSheet() const
{
    return m_cloneSheet;
}

// Serves both clicks and callers in code: the group is exclusive, so checking this button unchecks
// the previous one, and tabPage() builds the page on its first visit.
void GitToolsView::setSelectedTab(GitToolTab tab)
{
    m_selectedTab = tab;
    m_tabButtons.at(int(tab))->setChecked(true);
    m_tabs->setCurrentWidget(tabPage(tab));
}

bool GitToolsView::showsRepository() const
{
    return m_content->currentWidget() == m_repositoryView;
}

// The one Close button moves between the header and the corner of the no-repository state.
void GitToolsView::showContent()
{
    const bool hasSnapshot = m_model->snapshot().has_value();
    // Reloads may signal without changing the page, and then nothing needs to move. The parent
    // test is for the first call: the stack starts on the no-repository page, so without a
    // snapshot both sides are false and equal, yet the button still hangs on the window and has to
    // be placed.
    if (hasSnapshot == showsRepository() && m_close->parentWidget() != this)
        return;
    if (QLayout *holder = m_close->parentWidget()->layout())
        holder->removeWidget(m_close);
    if (hasSnapshot) {
        m_header->closeSlot()->addWidget(m_close);
        m_content->setCurrentWidget(m_repositoryView);
    } else {
        m_closeCorner->layout()->addWidget(m_close);
        m_content->setCurrentWidget(m_noRepositoryPage);
    }
    // Qt hides a widget when its parent changes, so the button must be shown again after each
    // move.
    m_close->show();
}

void GitToolsView::confirm(GitConfirmation confirmation)
{
    // One question at a time: a request made while another is open is dropped, not queued.
    if (m_confirmation)
        return;
    const GitConfirmationEntry &entry = confirmationEntry(confirmation);
    QString message = *entry.message ? tr(entry.message) : QString();
    if (confirmation == GitConfirmation::dropStash) {
        // Positions shift as stashes come and go: the question names the one it drops.
        const std::optional<GitStash> stash = m_model->selectedStash();
        if (!stash)
            return;
        // The two-argument arg() fills both places in one pass, so a subject that itself contains
        // “%1” appears as written.
        message = tr("This deletes %1, “%2”.").arg(stash->reference, stash->subject);
    }
    // Return answers the question that changes nothing: even a new repository is one the user
    // may not have wanted.
    m_confirmation = AlertBox::open(this, tr(entry.title), message,
        { { tr(entry.confirmTitle), entry.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole },
            { tr("Cancel"), QMessageBox::RejectRole } },
        { .defaultButton = 1, .escapeButton = 1 });
    QPointer<GitToolsModel> model(m_model);
    // The box is captured as a plain pointer because the member is cleared before the answer is
    // read. Clearing it first lets whatever the operation triggers open a new question. An answer
    // other than 0 runs nothing.
    connect(m_confirmation, &QMessageBox::finished, this, [this, box = m_confirmation.data(), model, run = entry.run] {
        m_confirmation.clear();
        if (AlertBox::answer(box) == 0 && model)
            (model->*run)();
    });
}

void GitToolsView::showCloneSheet()
{
    if (m_cloneSheet)
        return;
    // The sheet's callback holds the model weakly and a copy of the location, so it does not
    // depend on the window still being there.
    QPointer<GitToolsModel> model(m_model);
    const QUrl location = m_model->location();
    m_cloneSheet
        = GitCloneSheet::present(this, location, [model, location](const QString &source, const QString &destination) {
              if (model)
                  model->clone(source, cloneDestinationPath(location, destination));
          });
    connect(m_cloneSheet, &QDialog::finished, this, [this] { m_cloneSheet.clear(); });
}

void GitToolsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window also sends a show event. hideEvent() leaves the flag set for a
    // minimize, so such a show stops here and reloads nothing.
    if (m_onScreen)
        return;
    m_onScreen = true;
    // Reads and clears the flag in one step: the first showing uses the load begun in the
    // constructor, and the second and later ones reach refresh().
    if (std::exchange(m_loadedForFirstShow, false))
        return;
    m_model->refresh();
}

void GitToolsView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system, as when minimizing, and do not count as
    // leaving the screen. For other hides the callback runs once per showing, whether or not
    // anything in the repository changed.
    if (!m_onScreen || event->spontaneous())
        return;
    m_onScreen = false;
    if (m_onRepositoryChanged)
        m_onRepositoryChanged();
}

// Shown while the model holds a message, even an empty one; however it is dismissed, the
// message goes with it.
void GitToolsView::showError()
{
    const std::optional<QString> &message = m_model->errorMessage();
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // A new failure while the alert is open replaces its text, so alerts do not pile up.
    if (m_alert) {
        AlertBox::setMessage(m_alert, *message);
        return;
    }
    m_alert = AlertBox::open(this, tr("Git"), *message, { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    QPointer<GitToolsModel> model(m_model);
    connect(m_alert, &QDialog::finished, this, [this, model] {
        // Must come before clearErrorMessage(): the change signal leads back into showError(),
        // which would otherwise find the alert still set and close it a second time.
        m_alert.clear();
        if (model)
            model->clearErrorMessage();
    });
}

#include "moc_GitToolsView.cpp"
