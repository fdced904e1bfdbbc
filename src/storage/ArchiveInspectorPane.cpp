/*
 * Builds the pane's widgets once, then fills them again from the model whenever it signals a
 * change. Clicks and typing go to the model and do not touch the page directly; the screen follows
 * when the model's signal comes back to one of the show methods. Each show method covers one part
 * of the state and calls on those that depend on it: a new archive or result leads to showState,
 * which picks the visible page, and a result also leads to showFilter, which fills the entry list.
 * The widgets must all exist before the first of these calls.
 */
#include "storage/ArchiveInspectorPane.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "platform/PathNames.h"
#include "storage/ArchiveEntryRows.h"
#include "storage/ArchiveInspectorModel.h"
#include "storage/StorageViewParts.h"
#include "views/common/FileChooser.h"
#include "views/window/SheetParts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int badgeSymbolSize = 24;

// How one integrity value looks in the badge. `symbol` points to a string literal, so nothing owns
// or frees it, and showInspection reads it as Latin-1.
struct Verdict {
    QString title;
    const char *symbol;
    QColor color;
};

// `invalid` leaves the switch for the return below it, so the function has a result on every path
// and a value outside the enumerators also reads as damaged.
Verdict verdictOf(ArchiveIntegrity integrity)
{
    switch (integrity) {
    case ArchiveIntegrity::valid:
        return { ArchiveInspectorPane::tr("Archive Valid"), "checkmark.shield.fill", ColorPalette::green };
    case ArchiveIntegrity::encrypted:
        return { ArchiveInspectorPane::tr("Encrypted"), "lock.fill", ColorPalette::amber };
    case ArchiveIntegrity::invalid:
        break;
    }
    return { ArchiveInspectorPane::tr("Archive Damaged"), "xmark.shield.fill", ColorPalette::rose };
}

} // namespace

ArchiveInspectorPane::ArchiveInspectorPane(ArchiveInspectorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(SheetParts::divider(this));
    m_states = new QStackedWidget(this);
    auto *progress = new StorageProgressState(tr("Reading and testing ZIP…"), QString(), tr("Cancel"), this);
    connect(progress->button(), &QPushButton::clicked, &m_model, &ArchiveInspectorModel::cancelInspection);
    // Held as a plain QWidget; progressCancelButton casts it back, so it has to stay a
    // StorageProgressState.
    m_progress = progress;
    m_empty = new StorageEmptyState(tr("No Archive Selected"), QStringLiteral("doc.zipper"),
        tr("View archive entries and run a non-destructive integrity check."), this);
    m_result = buildResult();
    for (QWidget *page : { m_progress, m_empty, m_result })
        m_states->addWidget(page);
    layout->addWidget(m_states, 1);

    connect(&m_model, &ArchiveInspectorModel::archiveURLChanged, this, &ArchiveInspectorPane::showArchive);
    connect(&m_model, &ArchiveInspectorModel::isInspectingChanged, this, &ArchiveInspectorPane::showState);
    connect(&m_model, &ArchiveInspectorModel::inspectionChanged, this, &ArchiveInspectorPane::showInspection);
    connect(&m_model, &ArchiveInspectorModel::queryChanged, this, &ArchiveInspectorPane::showFilter);
    // The model may already hold an archive or a result, for which no signal would come, so both
    // are shown once by hand. They run last because they write to the widgets built above.
    showArchive();
    showInspection();
}

QWidget *ArchiveInspectorPane::buildToolbar()
{
    auto *toolbar = new QWidget(this);
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(StorageViewParts::symbol(QStringLiteral("doc.zipper"), 26, ColorPalette::amber, toolbar));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = SheetParts::label(QString(), TextStyle::headline, QFont::DemiBold, false, toolbar);
    m_path = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, toolbar);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_title);
    texts->addWidget(m_path);
    layout->addLayout(texts, 1);
    m_choose = new QPushButton(tr("Choose Archive…"), toolbar);
    connect(m_choose, &QPushButton::clicked, this, &ArchiveInspectorPane::chooseArchive);
    layout->addWidget(m_choose);
    m_check = new QPushButton(toolbar);
    m_check->setDefault(true);
    // One button both starts and cancels. It asks the model at the moment of the click instead of
    // trusting its own label.
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_model.isInspecting())
            m_model.cancelInspection();
        else
            m_model.inspect();
    });
    layout->addWidget(m_check);
    return toolbar;
}

// Opens in the folder of the archive shown; with none, where the dialog was last.
void ArchiveInspectorPane::chooseArchive()
{
    const QUrl &archive = m_model.archiveURL();
    // The callback holds the model through a QPointer and does not capture the pane, so a choice
    // made after the model is gone is dropped.
    FileChooser::open(this,
        { .pick = FileChooser::Pick::file,
            .title = tr("Choose an archive"),
            .acceptLabel = tr("Inspect"),
            .start = archive.isEmpty() ? QString() : PathNames::parent(archive.toLocalFile()) },
        [model = QPointer(&m_model)](const FileChooser::Choice &choice) {
            if (model)
                model->inspectArchiveAt(choice.url());
        });
}

// Lays out the result page without any result data: showInspection later fills the badge, the
// cards and the warning, showFilter the filter bar and the rows. Called once, from the
// constructor, before the model is connected.
QWidget *ArchiveInspectorPane::buildResult()
{
    auto *result = new QWidget(this);
    auto *layout = new QVBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *summary = new QHBoxLayout;
    summary->setContentsMargins(14, 14, 14, 14);
    summary->setSpacing(12);
    m_badge = new RoundedPanel(11, result);
    auto *badge = new QHBoxLayout(m_badge);
    badge->setContentsMargins(11, 11, 11, 11);
    badge->setSpacing(9);
    m_verdictSymbol = new QLabel(m_badge);
    badge->addWidget(m_verdictSymbol);
    auto *verdictTexts = new QVBoxLayout;
    verdictTexts->setSpacing(2);
    verdictTexts->addWidget(SheetParts::label(tr("Integrity"), TextStyle::caption, QFont::Normal, true, m_badge));
    m_verdictTitle = SheetParts::label(QString(), TextStyle::headline, QFont::DemiBold, false, m_badge);
    verdictTexts->addWidget(m_verdictTitle);
    badge->addLayout(verdictTexts, 1);
    summary->addWidget(m_badge, 1);
    // The order fixes the card indexes that showInspection writes to: 0 for entries, 1 for
    // expanded size, 2 for unsafe paths. The length must match both the loop below and `m_cards`.
    const std::tuple<QString, const char *, QColor> definitions[] = {
        { tr("Entries"), "list.bullet", ColorPalette::blue },
        { tr("Expanded Size"), "arrow.up.left.and.arrow.down.right", ColorPalette::purple },
        { tr("Unsafe Paths"), "exclamationmark.shield.fill", ColorPalette::green },
    };
    for (int index = 0; index < 3; ++index) {
        const auto &[title, symbol, color] = definitions[index];
        m_cards[index] = new StorageMetricCard(title, QLatin1String(symbol), color, result);
        summary->addWidget(m_cards[index], 1);
    }
    layout->addLayout(summary);

    m_warning = SheetParts::label(tr("This archive contains paths that may write outside the extraction folder. Review "
                                     "highlighted entries before extracting."),
        TextStyle::caption, QFont::Normal, false, result);
    // Without wrapping, this long text would ask for its full width on one line and push the
    // window wider.
    m_warning->setWordWrap(true);
    ThemedTints::text(*m_warning, ColorPalette::rose);
    m_warning->setContentsMargins(16, 0, 16, 10);
    layout->addWidget(m_warning);

    auto *filterBar = new RoundedPanel(9, result);
    auto *filter = new QHBoxLayout(filterBar);
    filter->setContentsMargins(10, 10, 10, 10);
    filter->addWidget(
        StorageViewParts::symbol(QStringLiteral("magnifyingglass"), 14, QPalette::PlaceholderText, filterBar));
    m_filter = new QLineEdit(filterBar);
    m_filter->setFrame(false);
    m_filter->setPlaceholderText(tr("Filter archive entries"));
    // textEdited fires only for the user's own edits, unlike textChanged, so the setText in
    // showFilter is not sent back to the model as a new query.
    connect(m_filter, &QLineEdit::textEdited, &m_model, &ArchiveInspectorModel::setQuery);
    filter->addWidget(m_filter, 1);
    m_clearFilter = new QToolButton(filterBar);
    m_clearFilter->setAutoRaise(true);
    ThemedTints::symbol(*m_clearFilter, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    m_clearFilter->setToolTip(tr("Clear"));
    // Only the query is cleared here; the field itself is emptied by showFilter when the model
    // reports the change.
    connect(m_clearFilter, &QToolButton::clicked, this, [this] { m_model.setQuery(QString()); });
    filter->addWidget(m_clearFilter);
    m_shown = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, filterBar);
    filter->addWidget(m_shown);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 10);
    filterRow->addWidget(filterBar);
    layout->addLayout(filterRow);

    // Owned by the pane, since setModel does not take ownership of the model it is given.
    m_rows = new ArchiveEntryRows(this);
    m_list = new QTreeView(result);
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderHidden(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that height for the rest, which keeps long lists
    // quick. It holds only as long as the rows really are equally high.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->viewport()->setAutoFillBackground(false);
    // Otherwise the last section would stretch too. Now the name column alone takes what is left:
    // in a view 600 wide with a warning column of 20, it gets 600 - 20 - 90 = 490.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(ArchiveEntryRows::name, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(ArchiveEntryRows::warning, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(ArchiveEntryRows::size, QHeaderView::Fixed);
    m_list->header()->resizeSection(ArchiveEntryRows::size, 90);
    // Inset as the filter above it, so the sizes do not touch the window's edge.
    layout->addWidget(StorageViewParts::insetSideways(m_list, 16), 1);
    return result;
}

// Read from the stack itself, so it cannot disagree with the page on screen. A page that is
// neither progress nor empty counts as the result.
ArchiveInspectorPane::Content ArchiveInspectorPane::content() const
{
    if (m_states->currentWidget() == m_progress)
        return Content::progress;
    return m_states->currentWidget() == m_empty ? Content::empty : Content::result;
}

QPushButton *ArchiveInspectorPane::progressCancelButton() const
{
    return static_cast<StorageProgressState *>(m_progress)->button();
}

// Ends in showState because the check button is enabled only when there is an archive.
void ArchiveInspectorPane::showArchive()
{
    const QUrl &archive = m_model.archiveURL();
    m_title->setText(archive.isEmpty() ? tr("No archive selected") : PathNames::lastComponent(archive.toLocalFile()));
    m_path->setText(
        archive.isEmpty() ? tr("Choose an archive to list and verify its contents.") : archive.toLocalFile());
    showState();
}

// Picks the page and sets up the check button. A result wins over a running check, so during a
// repeated check the result page stays and this button, now reading Cancel, is the way to stop it.
// Without a result, a running check shows the progress page and anything else, a failed first
// check included, the empty page.
void ArchiveInspectorPane::showState()
{
    const bool inspecting = m_model.isInspecting();
    m_check->setText(inspecting ? tr("Cancel") : tr("Check Archive"));
    ThemedTints::symbol(
        *m_check, inspecting ? QStringLiteral("stop.fill") : QStringLiteral("checkmark.shield"), QPalette::ButtonText);
    // Depends on the archive and not on `inspecting`: the button has to stay usable during a check
    // to cancel it.
    m_check->setEnabled(!m_model.archiveURL().isEmpty());
    if (m_model.inspection())
        m_states->setCurrentWidget(m_result);
    else
        m_states->setCurrentWidget(inspecting ? m_progress : m_empty);
}

// Brings the result page in line with the model. Without a result only the rows are emptied; the
// badge and cards keep their old values, but showState has already moved to another page.
void ArchiveInspectorPane::showInspection()
{
    showState();
    const std::optional<ArchiveInspection> &inspection = m_model.inspection();
    if (!inspection) {
        m_rows->setEntries({});
        return;
    }
    const Verdict verdict = verdictOf(inspection->integrity);
    StorageViewParts::setSymbol(*m_verdictSymbol, QLatin1String(verdict.symbol), badgeSymbolSize, verdict.color);
    m_verdictTitle->setText(verdict.title);
    // A copy at a tenth of the opacity, so the badge's background takes the verdict's colour while
    // its symbol keeps the full one.
    QColor wash = verdict.color;
    wash.setAlphaF(0.1f);
    m_badge->setTint(wash);
    // The cards describe the whole archive, whatever the filter says: with 120 entries of which 3
    // match, this card counts 120 while `m_shown` counts 3.
    m_cards[0]->setValue(StorageViewParts::count(inspection->entries.size()));
    m_cards[1]->setValue(StorageViewParts::bytes(inspection->totalUncompressedBytes));
    m_cards[2]->setValue(StorageViewParts::count(inspection->unsafeEntryCount));
    m_cards[2]->setSymbol(QStringLiteral("exclamationmark.shield.fill"),
        inspection->unsafeEntryCount != 0 ? ColorPalette::rose : ColorPalette::green);
    m_warning->setVisible(inspection->unsafeEntryCount >= 1);
    // The entries have changed, so the filter is applied again even though the query is the same.
    showFilter();
}

void ArchiveInspectorPane::showFilter()
{
    // While the user types, the field already holds the query when the signal arrives. Setting the
    // text again would move the cursor to the end, which would disturb an edit in the middle of a
    // word.
    if (m_filter->text() != m_model.query())
        m_filter->setText(m_model.query());
    m_clearFilter->setVisible(!m_model.query().isEmpty());
    // The count and the rows come from this one list, so they agree.
    const QList<ArchiveEntry> shown = m_model.filteredEntries();
    m_shown->setText(tr("%1 shown").arg(shown.size()));
    m_rows->setEntries(shown);
}
