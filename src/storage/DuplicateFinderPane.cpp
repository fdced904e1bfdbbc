/*
 * Shows the duplicate finder's folder, totals and groups, and rebuilds them from the model's
 * signals. Choosing a folder or pressing the scan button only calls the model; the list changes
 * when the model reports new groups. showGroups builds a heading for each group with its files as
 * child rows, has tintRows colour them and lets showState choose between the list and the two
 * empty pages. A click on a file row ends in the `reveal` callback given to the constructor.
 */
#include "storage/DuplicateFinderPane.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/PlainToolTip.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/StorageViewParts.h"
#include "views/common/FileChooser.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int duplicateFileColumn = 0;
constexpr int duplicateRevealColumn = 1;
// Holds a file row's URL. Headings are given none, which is how activate tells the two apart.
constexpr int duplicateUrlRole = Qt::UserRole + 1;
// Space above each group but the first, so the groups read apart.
constexpr int duplicateGroupGap = 14;
// The list's inset: the summary's, above it.
constexpr int duplicateListInset = 16;

// The folder's path on one line, cut in the middle when it does not fit, and selectable.
class DuplicateFolderLabel : public QLabel {
public:
    explicit DuplicateFolderLabel(QWidget *parent)
        : QLabel(parent)
    {
        // A path may contain characters that look like markup; plain text shows them as they are.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The text's own width is ignored, so a long path cannot widen the window, and cutting the
        // text does not change the width it was cut for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Keeps the full path beside the label's text, which may be the cut form. Each fit starts from
    // the full path, so widening the label brings the hidden part back.
    void setPath(const QString &path)
    {
        m_path = path;
        setToolTip(plainToolTip(path));
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // The width is kept at 1 or more, since a label without room yet could otherwise pass zero or
    // less.
    void fit() { setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(contentsRect().width(), 1))); }

    QString m_path;
};

} // namespace

DuplicateFinderPane::DuplicateFinderPane(
    DuplicateFinderModel &model, std::function<void(const QUrl &)> reveal, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_reveal(std::move(reveal))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());

    auto *summary = new QWidget(this);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 10, 16, 10);
    m_groupSummary = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, false, summary);
    summaryRow->addWidget(m_groupSummary);
    summaryRow->addStretch(1);
    m_reclaimable = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, false, summary);
    ThemedTints::text(*m_reclaimable, ColorPalette::amber);
    summaryRow->addWidget(m_reclaimable);
    layout->addWidget(summary);
    layout->addWidget(SheetParts::divider(this));

    m_states = new QStackedWidget(this);
    m_notScanned = new StorageEmptyState(tr("No Duplicate Scan Yet"), QStringLiteral("square.on.square"),
        tr("Files are grouped by size, then verified with a SHA-256 checksum."), this);
    m_noneFound = new StorageEmptyState(tr("No Duplicates Found"), QStringLiteral("checkmark.circle.fill"),
        tr("No two files in this folder have the same content."), this);
    m_results = new QTreeWidget(this);
    m_results->setColumnCount(2);
    m_results->setHeaderHidden(true);
    m_results->setRootIsDecorated(false);
    // Keeps the user from folding a group away; expandAll in showGroups still works, as it is
    // called from code.
    m_results->setItemsExpandable(false);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setAutoFillBackground(false);
    m_results->viewport()->setAutoFillBackground(false);
    m_results->setTextElideMode(Qt::ElideMiddle);
    m_results->header()->setStretchLastSection(false);
    m_results->header()->setSectionResizeMode(duplicateFileColumn, QHeaderView::Stretch);
    m_results->header()->setSectionResizeMode(duplicateRevealColumn, QHeaderView::ResizeToContents);
    m_results->setCursor(Qt::PointingHandCursor);
    connect(m_results, &QTreeWidget::itemClicked, this, &DuplicateFinderPane::activate);
    connect(m_results, &QTreeWidget::itemActivated, this, &DuplicateFinderPane::activate);
    // The rows store finished colours and icons that do not follow the palette by themselves, so
    // they are tinted again when it changes.
    followPalette(*m_results, "rows", [this] { tintRows(); });
    m_states->addWidget(m_notScanned);
    m_states->addWidget(m_noneFound);
    // The page in the stack is the wrapper around the list, not the list, so showState has to
    // select `m_results->parentWidget()`.
    m_states->addWidget(StorageViewParts::insetSideways(m_results, duplicateListInset));
    layout->addWidget(m_states, 1);

    connect(&m_model, &DuplicateFinderModel::folderURLChanged, this, &DuplicateFinderPane::showFolder);
    connect(&m_model, &DuplicateFinderModel::isScanningChanged, this, &DuplicateFinderPane::showState);
    connect(&m_model, &DuplicateFinderModel::groupsChanged, this, &DuplicateFinderPane::showGroups);
    // showGroups ends in showState, so these two calls fill everything the three signals would.
    showFolder();
    showGroups();
}

QWidget *DuplicateFinderPane::buildToolbar()
{
    auto *toolbar = new RoundedPanel(0, this);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(StorageViewParts::symbol(QStringLiteral("folder.fill"), 18, ColorPalette::gold, toolbar));
    m_path = new DuplicateFolderLabel(toolbar);
    row->addWidget(m_path, 1);
    m_choose = new QPushButton(tr("Choose Folder…"), toolbar);
    // In a dialog an auto-default button takes over Enter when it has the focus; this leaves Enter
    // to the scan button, the default one.
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, &DuplicateFinderPane::chooseFolder);
    row->addWidget(m_choose);
    m_scan = new QPushButton(toolbar);
    ThemedTints::symbol(*m_scan, QStringLiteral("magnifyingglass"), QPalette::ButtonText);
    m_scan->setDefault(true);
    connect(m_scan, &QPushButton::clicked, &m_model, &DuplicateFinderModel::startScan);
    row->addWidget(m_scan);
    return toolbar;
}

void DuplicateFinderPane::chooseFolder()
{
    const QUrl &start = m_model.folderURL();
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder,
            .title = tr("Choose a folder to search for duplicates"),
            .acceptLabel = tr("Choose"),
            .start = start.isLocalFile() ? start.toLocalFile() : QString() },
        [model = QPointer(&m_model)](const FileChooser::Choice &choice) {
            if (!model)
                return;
            // The folder goes first because startScan reads it from the model. Picking the same
            // folder again changes nothing in setFolderURL but still starts a new scan.
            model->setFolderURL(choice.url());
            model->startScan();
        });
}

bool DuplicateFinderPane::showsEmptyState() const
{
    return m_states->currentWidget() == m_notScanned || m_states->currentWidget() == m_noneFound;
}

void DuplicateFinderPane::showFolder()
{
    const QUrl &folder = m_model.folderURL();
    // The cast holds because buildToolbar creates `m_path` as a DuplicateFolderLabel.
    static_cast<DuplicateFolderLabel *>(m_path)->setPath(
        folder.isLocalFile() ? folder.toLocalFile() : folder.toDisplayString());
}

// During a scan the groups are empty, yet the list page is shown, so that nobody reads "No
// Duplicates Found" before the scan has ended. With no groups and no scan running, `hasScanned`
// decides: true means none were found, false covers both no scan yet and a failed one.
void DuplicateFinderPane::showState()
{
    m_scan->setText(m_model.isScanning() ? tr("Scanning…") : tr("Find Duplicates"));
    m_scan->setEnabled(!m_model.isScanning());
    if (!m_model.groups().isEmpty() || m_model.isScanning())
        m_states->setCurrentWidget(m_results->parentWidget());
    else
        m_states->setCurrentWidget(m_model.hasScanned() ? m_noneFound : m_notScanned);
}

// Rebuilds the whole list instead of updating it, so pointers to earlier items are invalid
// afterwards. For groups of 3 and 2 files the summary counts 2 groups and 5 files.
void DuplicateFinderPane::showGroups()
{
    m_groupSummary->setText(
        QStringLiteral("%1 · %2").arg(tr("%n duplicate group(s)", nullptr, int(m_model.groups().size())),
            tr("%n file(s)", nullptr, int(m_model.duplicateFileCount()))));
    m_reclaimable->setText(tr("%1 reclaimable").arg(StorageViewParts::bytes(m_model.reclaimableBytes())));
    m_results->clear();
    QFont headline = TextStyles::font(TextStyle::headline, QFont::DemiBold);
    QFont caption = TextStyles::font(TextStyle::caption);
    const int headlineHeight = QFontMetrics(headline).height() + 8;
    QList<QTreeWidgetItem *> sections;
    for (const DuplicateGroup &group : m_model.groups()) {
        // tr fills in %n with the number of files and picks the plural form; %1 is left for arg,
        // which puts in the size of one file.
        auto *section = new QTreeWidgetItem({ tr("%n identical file(s) · %1 each", nullptr, int(group.files.size()))
                                                  .arg(StorageViewParts::bytes(group.size)) });
        section->setFlags(Qt::ItemIsEnabled);
        section->setFont(duplicateFileColumn, headline);
        if (!sections.isEmpty()) {
            // With a headline font 20 high, headlineHeight is 28 and this heading gets 28 + 14 =
            // 42. Aligning the text to the bottom puts the extra space above it. The first heading
            // skips this and keeps its natural height.
            section->setSizeHint(duplicateFileColumn, QSize(0, headlineHeight + duplicateGroupGap));
            section->setTextAlignment(duplicateFileColumn, Qt::AlignLeft | Qt::AlignBottom);
        }
        for (const QUrl &file : group.files) {
            auto *row = new QTreeWidgetItem(section, { file.toLocalFile(), tr("Reveal") });
            row->setData(duplicateFileColumn, duplicateUrlRole, file);
            row->setFont(duplicateRevealColumn, caption);
            row->setToolTip(duplicateFileColumn, plainToolTip(file.toLocalFile()));
        }
        sections << section;
    }
    m_results->addTopLevelItems(sections);
    // Spanning is a setting of the view and has no effect on an item outside a tree, so it has to
    // wait until the sections are added. The same goes for expandAll.
    for (QTreeWidgetItem *section : sections)
        section->setFirstColumnSpanned(true);
    m_results->expandAll();
    // The new rows have no icon or colours yet.
    tintRows();
    showState();
}

// Colours the file rows for the current palette and leaves the headings alone. The icon and the
// reveal colour are worked out once and shared by the rows. Runs after each rebuild and on a
// palette change, so it must work on an empty list too, where the loops do nothing.
void DuplicateFinderPane::tintRows()
{
    const QPalette palette = m_results->palette();
    const QIcon document = Symbols::icon(
        QStringLiteral("doc"), ReadableColors::onSurfaces(ColorPalette::blue, palette, ReadableColors::symbolContrast));
    const QColor reveal = ReadableColors::onSurfaces(ColorPalette::indigo, palette);
    for (int group = 0; group < m_results->topLevelItemCount(); ++group) {
        QTreeWidgetItem *section = m_results->topLevelItem(group);
        for (int file = 0; file < section->childCount(); ++file) {
            QTreeWidgetItem *row = section->child(file);
            row->setIcon(duplicateFileColumn, document);
            row->setForeground(duplicateFileColumn, palette.color(QPalette::Text));
            row->setForeground(duplicateRevealColumn, reveal);
        }
    }
}

// The column is not looked at, so a click on the path reveals the file just as one on "Reveal"
// does. A heading or a null item gives an empty URL and is ignored, and so is a row when no
// callback was given.
void DuplicateFinderPane::activate(QTreeWidgetItem *item)
{
    const QUrl file = item ? item->data(duplicateFileColumn, duplicateUrlRole).toUrl() : QUrl();
    if (!file.isEmpty() && m_reveal)
        m_reveal(file);
}
