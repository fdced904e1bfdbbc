/*
 * Shows the analyzer model as a header with options above one of three pages: progress, empty or
 * results. User actions go to the model, and its signals come back to showFolder, showState and
 * showResult, which read the model afresh. showResult rebuilds the overview and both full lists,
 * with a StorageItemRow per file or folder that acts through the StorageItemActions callbacks. A
 * rescan keeps the old results on screen under a small busy bar in the corner. The model is used
 * by reference and has to outlive the pane.
 */
#include "storage/StorageAnalyzerPane.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "platform/PathNames.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageViewParts.h"
#include "views/common/FileChooser.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int overviewRows = 8;
constexpr int overviewCategories = 12;
constexpr int rowSymbolSize = 16;

// Bars against a total below 2 are drawn against 1, so a result of nothing draws empty bars.
QProgressBar *bar(qint64 value, qint64 total, const QColor &tint, QWidget *parent)
{
    auto *line = new QProgressBar(parent);
    // Scaled to a thousandth: QProgressBar counts in int.
    const double fraction = double(std::max<qint64>(value, 0)) / double(total < 2 ? 1 : total);
    // The scale is fixed at 1000: 250 of 1000 bytes sets 250, and a value above the total stops at
    // 1000. showResult relies on this range when it sets the volume bar directly.
    line->setRange(0, 1000);
    line->setValue(int(std::clamp(fraction, 0.0, 1.0) * 1000));
    line->setTextVisible(false);
    line->setFixedHeight(6);
    QPalette colors = line->palette();
    colors.setColor(QPalette::Highlight, tint);
    line->setPalette(colors);
    return line;
}

// Empties a layout whose items hold widgets, leaving the layout itself for reuse. takeAt hands the
// item to the caller, and deleting a layout item does not delete its widget, so both go by hand.
// On an empty layout takeAt gives null and the loop ends.
void clearLayout(QVBoxLayout &layout)
{
    while (QLayoutItem *item = layout.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Returns the inner layout that takes the rows, not the card's own, so clearLayout can empty it
// without losing the heading. The card is made without a parent; adding it to the grid gives it to
// the grid's widget.
QVBoxLayout *addGroup(QGridLayout &grid, int row, int column, const QString &title, const QString &symbol)
{
    auto *group = new RoundedPanel(13);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(StorageViewParts::symbol(symbol, rowSymbolSize, ColorPalette::indigo, group));
    QLabel *text = SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, group);
    ThemedTints::text(*text, ColorPalette::indigo);
    heading->addWidget(text, 1);
    layout->addLayout(heading);
    auto *content = new QVBoxLayout;
    content->setSpacing(6);
    layout->addLayout(content);
    // As high as its rows need: a fixed minimum height would squeeze them instead.
    layout->addStretch(1);
    grid.addWidget(group, row, column);
    return content;
}

// Each row has a layout of its own, so the fixed widths of name, size and count are what line the
// columns up from row to row; the bar takes the rest. categoryNames finds the name label by its
// object name.
QWidget *categoryRow(const StorageCategory &category, qint64 total, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    QLabel *name = SheetParts::label(category.name, TextStyle::body, QFont::Medium, false, row);
    name->setObjectName(QStringLiteral("categoryName"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setWeight(QFont::Medium);
    name->setFont(mono);
    name->setFixedWidth(72);
    layout->addWidget(name);
    layout->addWidget(bar(category.bytes, total, ColorPalette::teal, row), 1);
    QLabel *size
        = SheetParts::label(StorageViewParts::bytes(category.bytes), TextStyle::caption, QFont::Normal, true, row);
    size->setFixedWidth(82);
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(size);
    QLabel *files
        = SheetParts::label(QString::number(category.fileCount), TextStyle::caption2, QFont::Normal, true, row);
    files->setFixedWidth(44);
    files->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(files);
    return row;
}

// Made without a parent, as the layout it is added to adopts it. Being a plain QLabel, it is
// passed over when rows() collects the item rows.
QLabel *emptyNote(const QString &text)
{
    QLabel *note = SheetParts::label(text, TextStyle::caption, QFont::Normal, true, nullptr);
    note->setObjectName(QStringLiteral("emptyNote"));
    note->setWordWrap(true);
    return note;
}

// A scrolling column for row widgets. Selection is off, and the rows handle double clicks and
// context menus themselves.
QListWidget *itemList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

} // namespace

// Shows one item with its share of the whole scan: the bar sets the item's effective bytes, the
// figure also written as text, against totalBytes. root only shortens the path under the name; the
// tool tip carries the full one.
StorageItemRow::StorageItemRow(const StorageScanItem &item, const QUrl &root, qint64 totalBytes,
    const StorageItemActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_actions(actions)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(10);
    layout->addWidget(
        StorageViewParts::symbol(item.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
            rowSymbolSize, item.isDirectory ? ColorPalette::gold : ColorPalette::blue, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString path = item.url.toLocalFile();
    QLabel *name = SheetParts::label(PathNames::lastComponent(path), TextStyle::body, QFont::Normal, false, this);
    name->setObjectName(QStringLiteral("name"));
    texts->addWidget(name);
    QLabel *relative = SheetParts::label(relativePath(item.url, root), TextStyle::caption2, QFont::Normal, true, this);
    relative->setObjectName(QStringLiteral("relativePath"));
    texts->addWidget(relative);
    // An explicit minimum overrides the width a label asks for by its text, so a long name or path
    // cannot force the row wider.
    for (QLabel *label : { name, relative })
        label->setMinimumWidth(40);
    layout->addLayout(texts, 1);
    QProgressBar *share
        = bar(item.effectiveBytes(), totalBytes, item.isDirectory ? ColorPalette::amber : ColorPalette::blue, this);
    share->setFixedWidth(80);
    layout->addWidget(share);
    QLabel *size = SheetParts::label(
        StorageViewParts::bytes(item.effectiveBytes()), TextStyle::caption, QFont::Normal, false, this);
    size->setObjectName(QStringLiteral("size"));
    size->setFixedWidth(86);
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(size);
    setToolTip(plainToolTip(path));
    // Never squeezed below its two lines: a long overview scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Strips the root and its slash from a path below it. With root "/home/a", "/home/a/b/c.txt" gives
// "b/c.txt", while "/home/ab/x" lacks the prefix "/home/a/" and comes back whole. Root "/" already
// ends in a slash, so "/etc/hosts" gives "etc/hosts". The root itself also comes back whole, where
// cutting "/" would leave nothing.
QString StorageItemRow::relativePath(const QUrl &item, const QUrl &root)
{
    const QString rootPath = root.toLocalFile();
    const QString path = item.toLocalFile();
    const QString prefix = rootPath == QLatin1String("/") ? rootPath : rootPath + QLatin1Char('/');
    if (path != rootPath && path.startsWith(prefix))
        return path.mid(prefix.size());
    return path;
}

void StorageItemRow::showInFileManager()
{
    if (m_actions.reveal)
        m_actions.reveal(m_item.url);
}

// An unset callback means nothing happens. The braces tie the else to the outer test; without them
// a folder lacking showFolder would be passed to openFile.
void StorageItemRow::open()
{
    if (m_item.isDirectory) {
        if (m_actions.showFolder)
            m_actions.showFolder(m_item.url);
    } else if (m_actions.openFile)
        m_actions.openFile(m_item.url);
}

void StorageItemRow::copyPath()
{
    QGuiApplication::clipboard()->setText(m_item.url.toLocalFile());
}

// A double click never opens a file: it shows it.
void StorageItemRow::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_item.isDirectory)
        open();
    else
        showInFileManager();
}

// Files and folders get the same three entries. Open tells the kinds apart itself, so here, unlike
// on a double click, a file goes to openFile.
void StorageItemRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(tr("Show in File Manager"), this, &StorageItemRow::showInFileManager);
    menu.addAction(tr("Open"), this, &StorageItemRow::open);
    menu.addAction(tr("Copy Path"), this, &StorageItemRow::copyPath);
    menu.exec(event->globalPos());
}

// Builds the widgets first, then connects the model, and last fills them from its current state,
// since a model that already has a result sends no signal for it. showResult includes showState,
// so the two final calls cover folder, page and figures.
StorageAnalyzerPane::StorageAnalyzerPane(StorageAnalyzerModel &model, StorageItemActions actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(SheetParts::divider(this));
    m_states = new QStackedWidget(this);
    auto *progress = new StorageProgressState(
        tr("Scanning folder…"), tr("Allocated disk usage is calculated in the background."), tr("Cancel Scan"), this);
    connect(progress->button(), &QPushButton::clicked, &m_model, &StorageAnalyzerModel::cancelScan);
    m_progress = progress;
    m_empty = new StorageEmptyState(tr("Choose a Folder"), QStringLiteral("folder.badge.questionmark"),
        tr("Select a local folder to find what is occupying disk space."), this);
    m_results = buildResults();
    for (QWidget *page : { m_progress, m_empty, m_results })
        m_states->addWidget(page);
    layout->addWidget(m_states, 1);

    connect(&m_model, &StorageAnalyzerModel::folderURLChanged, this, &StorageAnalyzerPane::showFolder);
    connect(&m_model, &StorageAnalyzerModel::isScanningChanged, this, &StorageAnalyzerPane::showState);
    connect(&m_model, &StorageAnalyzerModel::resultChanged, this, &StorageAnalyzerPane::showResult);
    // The other half of the binding begun in buildHeader: a toggle sets the model, and the model's
    // change sets the box. It stops there, as neither setChecked nor the model's setter signals an
    // unchanged value.
    connect(&m_model, &StorageAnalyzerModel::includeHiddenFilesChanged, this,
        [this] { m_hidden->setChecked(m_model.includeHiddenFiles()); });
    connect(&m_model, &StorageAnalyzerModel::stayOnCurrentVolumeChanged, this,
        [this] { m_volume->setChecked(m_model.stayOnCurrentVolume()); });
    showFolder();
    showResult();
}

QWidget *StorageAnalyzerPane::buildHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(10);
    folderRow->addWidget(StorageViewParts::symbol(QStringLiteral("folder.fill"), 22, ColorPalette::gold, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = SheetParts::label(QString(), TextStyle::headline, QFont::DemiBold, false, header);
    m_path = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, header);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_title);
    texts->addWidget(m_path);
    folderRow->addLayout(texts, 1);
    m_chooseButton = new QPushButton(tr("Choose Folder…"), header);
    connect(m_chooseButton, &QPushButton::clicked, this, &StorageAnalyzerPane::chooseFolder);
    folderRow->addWidget(m_chooseButton);
    m_scanButton = new QPushButton(header);
    m_scanButton->setDefault(true);
    // The state is read at the click, so one button both starts and cancels; showState keeps its
    // label in step.
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        if (m_model.isScanning())
            m_model.cancelScan();
        else
            m_model.startScan();
    });
    folderRow->addWidget(m_scanButton);
    layout->addLayout(folderRow);

    auto *options = new QHBoxLayout;
    options->setSpacing(18);
    m_hidden = new QCheckBox(tr("Include hidden files"), header);
    m_hidden->setChecked(m_model.includeHiddenFiles());
    connect(m_hidden, &QCheckBox::toggled, &m_model, &StorageAnalyzerModel::setIncludeHiddenFiles);
    m_volume = new QCheckBox(tr("Stay on this volume"), header);
    m_volume->setChecked(m_model.stayOnCurrentVolume());
    connect(m_volume, &QCheckBox::toggled, &m_model, &StorageAnalyzerModel::setStayOnCurrentVolume);
    for (QCheckBox *toggle : { m_hidden, m_volume }) {
        toggle->setFont(TextStyles::font(TextStyle::caption));
        options->addWidget(toggle);
    }
    options->addStretch(1);
    options->addWidget(SheetParts::label(tr("Symlinks are skipped"), TextStyle::caption, QFont::Normal, true, header));
    layout->addLayout(options);
    return header;
}

// Starts the chooser at the analyzed folder; accepting a folder scans it at once. The callback
// holds the model by QPointer, so an answer that comes after the model is gone is dropped.
void StorageAnalyzerPane::chooseFolder()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder,
            .title = tr("Choose a folder to analyze"),
            .acceptLabel = tr("Analyze"),
            .start = m_model.folderURL().toLocalFile() },
        [model = QPointer(&m_model)](const FileChooser::Choice &choice) {
            if (model)
                model->scanFolderAt(choice.url());
        });
}

// Builds the results page without figures, which showResult fills in. It has to run before
// showState and placeCorner, which use the widgets made here.
QWidget *StorageAnalyzerPane::buildResults()
{
    auto *results = new QWidget(this);
    auto *layout = new QVBoxLayout(results);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *cards = new QHBoxLayout;
    cards->setContentsMargins(14, 14, 14, 14);
    cards->setSpacing(12);
    // The order is fixed by showResult, which writes to the cards by index, from 0 for allocated
    // to 4 for unreadable.
    const std::tuple<QString, const char *, QColor> definitions[] = {
        { tr("Allocated"), "internaldrive.fill", ColorPalette::purple },
        { tr("Logical Size"), "doc.on.doc.fill", ColorPalette::blue },
        { tr("Files"), "doc.fill", ColorPalette::teal },
        { tr("Folders"), "folder.fill", ColorPalette::gold },
        { tr("Unreadable"), "exclamationmark.triangle.fill", ColorPalette::green },
    };
    for (int index = 0; index < 5; ++index) {
        const auto &[title, symbol, color] = definitions[index];
        m_cards[index] = new StorageMetricCard(title, QLatin1String(symbol), color, results);
        cards->addWidget(m_cards[index], 1);
    }
    layout->addLayout(cards);

    m_volumeSection = new QWidget(results);
    auto *volume = new QVBoxLayout(m_volumeSection);
    volume->setContentsMargins(16, 0, 16, 12);
    volume->setSpacing(6);
    auto *volumeRow = new QHBoxLayout;
    volumeRow->addWidget(
        SheetParts::label(tr("Volume usage"), TextStyle::caption, QFont::DemiBold, false, m_volumeSection));
    volumeRow->addStretch(1);
    m_volumeText = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, m_volumeSection);
    volumeRow->addWidget(m_volumeText);
    volume->addLayout(volumeRow);
    m_volumeBar = bar(0, 1, ColorPalette::indigo, m_volumeSection);
    volume->addWidget(m_volumeBar);
    layout->addWidget(m_volumeSection);

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(16, 0, 16, 10);
    pickerRow->setSpacing(0);
    m_picker = new QButtonGroup(results);
    const QString titles[] = { tr("Overview"), tr("Largest Folders"), tr("Largest Files") };
    // The button id is the ResultView value and also the page index in m_views, so titles,
    // enumerators and the pages added below keep one order: overview, folders, files.
    for (int index = 0; index < 3; ++index) {
        auto *segment = new QPushButton(titles[index], results);
        segment->setCheckable(true);
        segment->setChecked(index == 0);
        m_picker->addButton(segment, index);
        pickerRow->addWidget(segment);
    }
    pickerRow->addStretch(1);
    connect(m_picker, &QButtonGroup::idClicked, this, [this](int id) { setResultView(ResultView(id)); });
    layout->addLayout(pickerRow);

    m_views = new QStackedWidget(results);
    auto *scroll = new QScrollArea(m_views);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(16, 16, 16, 16);
    gridLayout->setSpacing(14);
    m_overviewFolders = addGroup(*gridLayout, 0, 0, tr("Largest Folders"), QStringLiteral("folder.fill"));
    m_overviewFiles = addGroup(*gridLayout, 0, 1, tr("Largest Files"), QStringLiteral("doc.fill"));
    m_overviewCategories = addGroup(*gridLayout, 1, 0, tr("File Types"), QStringLiteral("chart.bar.fill"));
    // The two columns share the width equally. Row 2 holds no card and takes the spare height, so
    // the cards above are not stretched.
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    gridLayout->setRowStretch(2, 1);
    scroll->setWidget(grid);
    m_views->addWidget(scroll);
    m_folderList = itemList(m_views);
    m_fileList = itemList(m_views);
    m_views->addWidget(m_folderList);
    m_views->addWidget(m_fileList);
    layout->addWidget(m_views, 1);

    // Busy bar for a rescan over results already shown. It is in no layout, so placeCorner
    // positions it by hand; a range of 0 to 0 makes QProgressBar show activity without a
    // percentage.
    m_corner = new QProgressBar(results);
    m_corner->setRange(0, 0);
    m_corner->setTextVisible(false);
    m_corner->setFixedSize(90, 8);
    m_corner->hide();
    return results;
}

StorageAnalyzerPane::Content StorageAnalyzerPane::content() const
{
    if (m_states->currentWidget() == m_progress)
        return Content::progress;
    return m_states->currentWidget() == m_empty ? Content::empty : Content::results;
}

// The constructor puts a StorageProgressState in m_progress, which is what the unchecked cast
// rests on.
QPushButton *StorageAnalyzerPane::cancelScanButton() const
{
    return static_cast<StorageProgressState *>(m_progress)->button();
}

// Serves picker clicks and calls from code alike. Checking a button unchecks the other segments,
// as a QButtonGroup is exclusive by default, and does not emit idClicked, so the call does not
// repeat.
void StorageAnalyzerPane::setResultView(ResultView view)
{
    m_resultView = view;
    m_picker->button(int(view))->setChecked(true);
    m_views->setCurrentIndex(int(view));
}

// Collects the item rows of one view in display order. For the overview that is folders, then
// files, at most 8 of each, without the file types. qobject_cast skips the empty notes there; in
// the two lists showResult gives each entry a StorageItemRow, so a static cast does.
QList<StorageItemRow *> StorageAnalyzerPane::rows(ResultView view) const
{
    QList<StorageItemRow *> found;
    if (view == ResultView::overview) {
        for (QVBoxLayout *group : { m_overviewFolders, m_overviewFiles }) {
            for (int index = 0; index < group->count(); ++index) {
                if (auto *row = qobject_cast<StorageItemRow *>(group->itemAt(index)->widget()))
                    found << row;
            }
        }
        return found;
    }
    QListWidget *list = view == ResultView::folders ? m_folderList : m_fileList;
    for (int index = 0; index < list->count(); ++index)
        found << static_cast<StorageItemRow *>(list->itemWidget(list->item(index)));
    return found;
}

// Rows come from categoryRow, which names one label in each; before the first result the list is
// empty.
QList<QLabel *> StorageAnalyzerPane::categoryNames() const
{
    QList<QLabel *> names;
    for (int index = 0; index < m_overviewCategories->count(); ++index) {
        if (QWidget *row = m_overviewCategories->itemAt(index)->widget())
            names << row->findChild<QLabel *>(QStringLiteral("categoryName"));
    }
    return names;
}

void StorageAnalyzerPane::showFolder()
{
    const QString path = m_model.folderURL().toLocalFile();
    const QString last = PathNames::lastComponent(path);
    // Where the path yields no last component, the full path stands in as the title.
    m_title->setText(last.isEmpty() ? path : last);
    m_path->setText(path);
}

// Picks the page from whether a result exists and whether a scan runs. Without a result, a running
// scan shows the progress page and otherwise the empty page appears, also after a first scan that
// failed or was cancelled. With a result the results page stays, and a rescan shows only in the
// corner bar and the button.
void StorageAnalyzerPane::showState()
{
    const bool scanning = m_model.isScanning();
    m_scanButton->setText(scanning ? tr("Cancel") : tr("Scan"));
    ThemedTints::symbol(*m_scanButton, scanning ? QStringLiteral("stop.fill") : QStringLiteral("arrow.clockwise"),
        QPalette::ButtonText);
    if (!m_model.result())
        m_states->setCurrentWidget(scanning ? m_progress : m_empty);
    else
        m_states->setCurrentWidget(m_results);
    m_corner->setVisible(scanning && m_model.result());
    placeCorner();
}

// Redraws the results page from the model's result; with none it stops after choosing the page.
// Rows are deleted and made anew, so pointers from rows() or categoryNames() do not outlive the
// next result.
void StorageAnalyzerPane::showResult()
{
    showState();
    const std::optional<StorageScanResult> &result = m_model.result();
    if (!result)
        return;
    m_cards[0]->setValue(StorageViewParts::bytes(result->effectiveBytes()));
    m_cards[1]->setValue(StorageViewParts::bytes(result->logicalBytes));
    m_cards[2]->setValue(StorageViewParts::count(result->fileCount));
    m_cards[3]->setValue(StorageViewParts::count(result->folderCount));
    m_cards[4]->setValue(StorageViewParts::count(result->skippedCount));
    // Nothing unreadable is no warning.
    if (result->skippedCount != 0)
        m_cards[4]->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), ColorPalette::amber);
    else
        m_cards[4]->setSymbol(QStringLiteral("checkmark.circle.fill"), ColorPalette::green);

    // Both volume figures are needed, and a total of at least 1 rules out a division by zero
    // below.
    const bool hasVolume = result->volumeTotalBytes && result->volumeAvailableBytes && *result->volumeTotalBytes >= 1;
    m_volumeSection->setVisible(hasVolume);
    if (hasVolume) {
        const qint64 total = *result->volumeTotalBytes;
        // A total of 1000 with 250 available is 750 used, and the bar is set to 750 of 1000.
        // Should more be available than the total, used stays at 0.
        const qint64 used = std::max<qint64>(total - *result->volumeAvailableBytes, 0);
        m_volumeText->setText(
            tr("%1 used · %2 available")
                .arg(StorageViewParts::bytes(used), StorageViewParts::bytes(*result->volumeAvailableBytes)));
        m_volumeBar->setValue(int(double(used) / double(total) * 1000));
    }

    const qint64 total = result->effectiveBytes();
    // New rows are appended, so the old ones have to go first, an earlier empty note included.
    for (QVBoxLayout *group : { m_overviewFolders, m_overviewFiles, m_overviewCategories })
        clearLayout(*group);
    // mid gives what there is when the list is shorter than 8. The rows are made without a parent;
    // addWidget hands them to the card.
    for (const StorageScanItem &item : result->largestFolders.mid(0, overviewRows))
        m_overviewFolders->addWidget(new StorageItemRow(item, result->rootURL, total, m_actions));
    for (const StorageScanItem &item : result->largestFiles.mid(0, overviewRows))
        m_overviewFiles->addWidget(new StorageItemRow(item, result->rootURL, total, m_actions));
    // An empty card says why rather than look unfinished; the scanned folder itself is never listed.
    if (result->largestFolders.isEmpty())
        m_overviewFolders->addWidget(emptyNote(tr("No folders inside the scanned folder.")));
    if (result->largestFiles.isEmpty())
        m_overviewFiles->addWidget(emptyNote(tr("No files inside the scanned folder.")));
    for (const StorageCategory &category : result->categories.mid(0, overviewCategories))
        m_overviewCategories->addWidget(categoryRow(category, total, nullptr));
    // Unlike the overview, these lists take every item the result holds. The pairs carry pointers,
    // so no item list is copied.
    for (const auto &[list, items] :
        { std::pair { m_folderList, &result->largestFolders }, std::pair { m_fileList, &result->largestFiles } }) {
        list->clear();
        for (const StorageScanItem &item : *items) {
            auto *entry = new QListWidgetItem(list);
            auto *row = new StorageItemRow(item, result->rootURL, total, m_actions);
            // The entry has no text to size it, so it takes the row's size hint; setItemWidget
            // only places the row over the entry.
            entry->setSizeHint(row->sizeHint());
            list->setItemWidget(entry, row);
        }
    }
}

// Puts the busy bar 12 pixels in from the top right of the results page: at a width of 800, x is
// 800 - 90 - 12 = 698. raise keeps it above the siblings it overlaps. As no layout moves it,
// showState and resizeEvent both call this.
void StorageAnalyzerPane::placeCorner()
{
    const int inset = 12;
    m_corner->move(m_results->width() - m_corner->width() - inset, inset);
    m_corner->raise();
}

void StorageAnalyzerPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCorner();
}
