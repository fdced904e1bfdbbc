/*
 * Lays out a column of details for the selected items and fills in slower values as background
 * reads finish. setItems is the way in: when the single selected URL changes, it drops what was
 * known of the old item and starts new reads, then rebuild discards the widgets and lays them out
 * again from the members. Each read runs as a coroutine that hands its result to a take method,
 * which stores it and rebuilds once more. Anything the face should keep showing therefore belongs
 * in a member that the build methods read, since a change made to a widget is lost at the next
 * rebuild.
 */
#include "views/pane/previews/FileInfoPanel.h"

#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "core/BrowsedArchives.h"
#include "core/FileTag.h"
#include "core/FileTagStore.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/gallery/GalleryImages.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "views/pane/previews/InlineFilePreview.h"
#include "views/window/TextStyle.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

constexpr int faceSpacing = 12;
constexpr int faceInset = 14;
constexpr int largeSymbolSize = 34;
const QString emDash = QStringLiteral("\u2014");

QString dateText(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

// The folder a measure walks: a link's target, else the item itself, as a clean path.
QString measuredFolder(const FileItem &item)
{
    // An empty target path selects the item's own path. cleanPath works on the text alone:
    // "/data/a/../b/" becomes "/data/b".
    const QString target = item.symlinkTargetPath();
    return QDir::cleanPath(target.isEmpty() ? item.path() : target);
}

QColor levelColor(SuspiciousFileRiskLevel level)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // level added later. High leaves the switch and takes the colour returned at the end.
    switch (level) {
    case SuspiciousFileRiskLevel::caution:
        return ColorPalette::amber;
    case SuspiciousFileRiskLevel::elevated:
        return ColorPalette::rose;
    case SuspiciousFileRiskLevel::high:
        break;
    }
    return QColor(255, 59, 48); // the desktop's alert red
}

// Built outside the coroutines: GCC 12 destroys a coroutine parameter captured by copy twice.
std::function<std::optional<QDateTime>()> birthTimeReader(const QString &path)
{
    return [path] { return FolderMeasure::birthTime(path); };
}

std::function<FolderSummary()> folderMeasurer(const QString &path, std::shared_ptr<std::atomic<bool>> stop)
{
    // The closure shares ownership of the flag, so the worker can still read it after the panel
    // has let go of its own pointer or is gone. Relaxed order is enough because the flag guards no
    // other data: seeing it late only means walking a little longer.
    return [path, stop] {
        return FolderMeasure::measureFolder(path, [&stop] { return stop->load(std::memory_order_relaxed); });
    };
}

// The URL is taken by value because the coroutine's frame must still hold it after the wait, when
// the caller's item may have been replaced. It is handed back with the result so that the receiver
// can compare it with the current selection.
QCoro::Task<> deliverPhotoMetadata(QPointer<FileInfoPanel> panel, QUrl url,
    std::function<void(FileInfoPanel &, const QUrl &, const std::optional<PhotoMetadata> &)> deliver)
{
    const std::optional<PhotoMetadata> metadata = co_await loadPhotoMetadata(url);
    // The panel may have been destroyed during the wait. QPointer is then null, and the result is
    // dropped without touching the panel.
    if (panel)
        deliver(*panel, url, metadata);
}

// Value has to be named at the call, as a lambda passed for either std::function gives the
// compiler nothing to deduce it from. The callers let go of the returned task; a QCoro task has
// already started by then and runs on to its end without it.
template<typename Value>
QCoro::Task<> deliverWhenRead(QPointer<FileInfoPanel> panel, std::function<Value()> read,
    std::function<void(FileInfoPanel &, const Value &)> deliver)
{
    const Value value = co_await awaitDetached(std::move(read));
    if (panel)
        deliver(*panel, value);
}

} // namespace

// The quick look callback must hold something callable: the buttons call it without a test, and an
// empty std::function throws when called.
FileInfoPanel::FileInfoPanel(std::function<void()> onQuickLook, QWidget *parent)
    : QWidget(parent)
    , m_onQuickLook(std::move(onQuickLook))
    , m_tags(FileTagStore::shared())
    , m_background(BackgroundManager::shared())
    , m_theme(ThemeManager::shared())
{
    // As wide as it asks where the pane has room; narrower, down to its least width, where the
    // pane at its least width could not otherwise hold it beside the content.
    setMinimumWidth(leastPanelWidth);
    setMaximumWidth(panelWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long names and paths wrap inside the column.
    // With the horizontal bar switched off, text wider than the column could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_face = new QVBoxLayout(content);
    m_face->setContentsMargins(faceInset, faceInset, faceInset, faceInset);
    m_face->setSpacing(faceSpacing);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    // The preview is created once and reused by each single-item face, unlike the other widgets of
    // the face. It stays hidden while it is outside the layout, or it would be drawn at a stale
    // position over the content.
    m_preview = new InlineFilePreview(content);
    m_preview->hide();

    // The background settings and the theme only change the colour that paintEvent fills with, so
    // a repaint is enough and the face is not rebuilt.
    for (auto signal : { &BackgroundManager::modeChanged, &BackgroundManager::sidebarTransparencyChanged })
        connect(&m_background, signal, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
    // A changed tag can add, alter or remove the tag row, which takes a new face. The first
    // rebuild below must come after the layout and the preview exist, because it uses both.
    connect(&m_tags, &FileTagStore::valuesChanged, this, &FileInfoPanel::rebuild);
    rebuild();
}

FileInfoPanel::~FileInfoPanel()
{
    // Raises the flag so that a walk still running on a worker can end early instead of measuring
    // a folder for a panel that is gone.
    stopFolderMeasure();
}

QSize FileInfoPanel::sizeHint() const
{
    return { panelWidth, QWidget::sizeHint().height() };
}

std::optional<QUrl> FileInfoPanel::selectedItemURL() const
{
    // Both an empty selection and several items give no URL, so the comparison in setItems treats
    // them alike.
    if (m_items.size() != 1)
        return std::nullopt;
    return m_items.first().url();
}

void FileInfoPanel::setItems(const QList<FileItem> &items)
{
    m_items = items;
    // The reset depends on the URL, not on the records. New records for the same file redraw the
    // face but keep its measured size, dates and scroll position. Going from two selected items to
    // five compares none with none, so nothing is reset there, and the rebuild below still shows
    // the new count.
    if (selectedItemURL() != m_shownURL) {
        m_shownURL = selectedItemURL();
        m_folderSummary.reset();
        stopFolderMeasure();
        m_creationDate.reset();
        loadCreationDate();
        readPhotoMetadata();
        // Another item is read from its top.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    rebuild();
}

void FileInfoPanel::setShowsInlinePreview(bool shows)
{
    if (shows == m_showsInlinePreview)
        return;
    m_showsInlinePreview = shows;
    rebuild();
}

void FileInfoPanel::loadCreationDate()
{
    // The token moves on before the early return. Selecting a remote item or several items thus
    // also invalidates a read still under way for the item before, though no new read starts.
    const quint64 token = ++m_creationToken;
    if (m_items.size() != 1 || !m_items.first().isLocal())
        return;
    deliverWhenRead<std::optional<QDateTime>>(this, birthTimeReader(m_items.first().path()),
        [token](FileInfoPanel &panel, const std::optional<QDateTime> &date) { panel.takeCreationDate(token, date); });
}

void FileInfoPanel::takeCreationDate(quint64 token, const std::optional<QDateTime> &date)
{
    if (token != m_creationToken)
        return; // asked for an earlier item
    // The value may be empty when no birth time could be read; the face then has no such row.
    m_creationDate = date;
    rebuild();
}

bool FileInfoPanel::isPhotoCandidate(const QList<FileItem> &items)
{
    // The extension is lowered before the lookup, so "IMG_1.JPG" is looked up as "jpg". A
    // browsable folder named "album.png" is ruled out by the folder test.
    return items.size() == 1 && !SFTPAddress::isSFTPURL(items.first().url()) && !items.first().isBrowsableFolder()
        && galleryImageExtensions().contains(items.first().pathExtension().toLower());
}

void FileInfoPanel::readPhotoMetadata()
{
    // As with the creation date, the token moves on first, whether or not the new selection is a
    // picture.
    const quint64 token = ++m_photoToken;
    m_photoMetadata.reset();
    // Set before the read begins, so that the rebuild at the end of setItems already shows the
    // busy row.
    m_isLoadingPhotoMetadata = isPhotoCandidate(m_items);
    if (!m_isLoadingPhotoMetadata)
        return;
    deliverPhotoMetadata(this, m_items.first().url(),
        [token](FileInfoPanel &panel, const QUrl &url, const std::optional<PhotoMetadata> &metadata) {
            panel.takePhotoMetadata(token, url, metadata);
        });
}

void FileInfoPanel::takePhotoMetadata(quint64 token, const QUrl &url, const std::optional<PhotoMetadata> &metadata)
{
    // The URL alone would not do. Selecting A, then B, then A again gives tokens 1, 2 and 3, and
    // the first read of A comes back with a matching URL but token 1, so it is dropped in favour
    // of the third.
    if (token != m_photoToken || selectedItemURL() != url)
        return; // asked for an earlier item
    m_photoMetadata = metadata;
    // Cleared also when the read returned nothing, or the busy row would stay for good.
    m_isLoadingPhotoMetadata = false;
    rebuild();
}

void FileInfoPanel::calculateFolderSize(const FileItem &item)
{
    if (m_isCalculatingFolder)
        return;
    m_isCalculatingFolder = true;
    // Each measure gets its own flag, shared by the member, the worker and the delivery below. One
    // flag reused for all measures would have to be lowered for the next one, and a stopped walk
    // could then take itself for wanted again.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_folderMeasureStop = stop;
    deliverWhenRead<FolderSummary>(
        this, folderMeasurer(measuredFolder(item), stop), [stop](FileInfoPanel &panel, const FolderSummary &summary) {
            // A stopped walk may return early with a partial sum. Testing the flag of this very
            // measure drops that sum even if another measure has started meanwhile.
            if (!stop->load())
                panel.takeFolderSummary(summary);
        });
    // Redraws at once, so the button turns into its disabled "Calculating" form while the walk
    // runs.
    rebuild();
}

void FileInfoPanel::stopFolderMeasure()
{
    // Raising the flag comes before letting go of it, since the worker and the delivery hold the
    // same flag and have no other way to learn of the stop. Without a running measure this does
    // nothing harmful and can be called again.
    if (m_folderMeasureStop)
        m_folderMeasureStop->store(true);
    m_folderMeasureStop.reset();
    m_isCalculatingFolder = false;
}

void FileInfoPanel::takeFolderSummary(const FolderSummary &summary)
{
    m_folderSummary = summary;
    // The flag is released without being raised, because the walk it belongs to has finished. The
    // summary stays until the single URL changes.
    m_folderMeasureStop.reset();
    m_isCalculatingFolder = false;
    rebuild();
}

std::optional<QString> FileInfoPanel::rowValue(const QString &title) const
{
    // Rows are found by their translated title, so the caller has to pass the text as shown. Tag
    // and security entries are built without addRow and are not found here, though shownTexts
    // lists them.
    for (const auto &[rowTitle, value] : m_rows) {
        if (rowTitle == title)
            return value->text();
    }
    return std::nullopt;
}

QStringList FileInfoPanel::shownTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_labels)
        texts << label->text();
    return texts;
}

void FileInfoPanel::clearFace()
{
    // These hold plain pointers to widgets about to go, so they are emptied first. Otherwise
    // rowValue or shownTexts could read a deleted label.
    m_rows.clear();
    m_labels.clear();
    m_quickLook = nullptr;
    m_folderSizeButton = nullptr;
    while (QLayoutItem *entry = m_face->takeAt(0)) {
        // The preview is only taken out of the layout, not deleted. The stretch at the end has no
        // widget, so just its layout entry is freed.
        if (QWidget *widget = entry->widget(); widget && widget != m_preview) {
            // Deletion waits for the event loop because a rebuild can start inside a click: the
            // folder size button calls calculateFolderSize, which rebuilds while that button is
            // still emitting its signal. Hiding keeps the old widgets from showing beside the new
            // ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
}

void FileInfoPanel::rebuild()
{
    clearFace();
    if (m_items.size() == 1)
        buildItemFace(m_items.first());
    else {
        m_preview->hide();
        if (m_items.isEmpty())
            buildEmptyFace();
        else
            buildSelectionFace();
    }
    // Takes up the spare height so that the rows stay together at the top. clearFace removes it
    // along with the rest, so stretches do not pile up.
    m_face->addStretch(1);
    Q_EMIT faceChanged();
}

QLabel *FileInfoPanel::addLabel(const QString &text, const QFont &font, bool secondary, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, m_face->parentWidget());
    // A file name may contain markup characters. As plain text, a file called "<b>a</b>" is shown
    // under exactly that name.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    // A palette role rather than a fixed colour lets the dimmed text follow a change of palette
    // without a rebuild.
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    m_face->addWidget(label);
    m_labels << label;
    return label;
}

void FileInfoPanel::addDivider()
{
    auto *line = new QFrame(m_face->parentWidget());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    m_face->addWidget(line);
}

void FileInfoPanel::buildEmptyFace()
{
    auto *symbol = new QLabel(m_face->parentWidget());
    ThemedTints::symbol(*symbol, QStringLiteral("sidebar.right"), largeSymbolSize, QPalette::PlaceholderText);
    symbol->setAlignment(Qt::AlignCenter);
    m_face->addWidget(symbol);
    addLabel(tr("Select a file to preview it"), TextStyles::font(TextStyle::caption), true, Qt::AlignCenter);
}

void FileInfoPanel::buildSelectionFace()
{
    auto *symbol = new QLabel(m_face->parentWidget());
    ThemedTints::symbol(*symbol, QStringLiteral("square.stack.3d.up.fill"), largeSymbolSize, ColorPalette::indigo);
    symbol->setAlignment(Qt::AlignCenter);
    m_face->addWidget(symbol);
    // The count goes through %n so that a translation can choose its plural form: three items read
    // "3 items selected".
    addLabel(tr("%n items selected", nullptr, int(m_items.size())), TextStyles::font(TextStyle::headline), false,
        Qt::AlignCenter);
    addLabel(tr("Use Quick Look to preview the selected files, or choose one item to see detailed information."),
        TextStyles::font(TextStyle::caption), true, Qt::AlignCenter);
    auto *button = new QPushButton(tr("Quick Look Selection"), m_face->parentWidget());
    ThemedTints::symbol(*button, QStringLiteral("eye"), QPalette::ButtonText);
    connect(button, &QPushButton::clicked, this, [this] { m_onQuickLook(); });
    m_face->addWidget(button);
    m_quickLook = button;
}

void FileInfoPanel::buildItemFace(const FileItem &item)
{
    const bool remote = SFTPAddress::isSFTPURL(item.url());
    const std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(item);
    const bool browsable = item.isBrowsableFolder();

    if (m_showsInlinePreview) {
        m_preview->setItem(item);
        m_preview->show();
        m_face->addWidget(m_preview);
    } else
        m_preview->hide();

    QLabel *name = addLabel(item.name, TextStyles::font(TextStyle::headline), false, Qt::AlignCenter);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *quickLook = new QPushButton(tr("Quick Look"), m_face->parentWidget());
    ThemedTints::symbol(*quickLook, QStringLiteral("eye"), QPalette::ButtonText);
    // An assessed file cannot be opened from here, nor can a remote folder. A remote file without
    // an assessment and a local folder keep the button enabled.
    quickLook->setEnabled(!assessment && !(browsable && remote));
    quickLook->setToolTip(
        assessment ? tr("Preview is disabled for potentially risky files") : tr("Preview with Quick Look (Space)"));
    connect(quickLook, &QPushButton::clicked, this, [this] { m_onQuickLook(); });
    m_face->addWidget(quickLook);
    m_quickLook = quickLook;
    addDivider();

    addRow(tr("Kind"), item.kindDescription());
    addRow(tr("Size"), item.sizeText());
    addPhotoSection();
    if (assessment)
        addSecuritySection(item);
    addTagRow(item);
    // The date arrives after the first layout, so this row is missing until takeCreationDate
    // rebuilds the face.
    if (m_creationDate)
        addRow(tr("Created"), dateText(*m_creationDate));
    addRow(tr("Modified"), dateText(item.dateModified));
    if (const std::optional<QString> permissions = item.remotePermissionsText())
        addRow(tr("Permissions"), *permissions);
    // Inside a browsed archive the archive names the place, never its private workspace.
    const QString path = BrowsedArchives::shownPath(item.url());
    addRow(tr("Where"), PathNames::parent(path));
    addRow(tr("Path"), path);
    if (item.isSymbolicLink) {
        const std::optional<QUrl> target = item.symlinkTargetURL();
        addRow(tr("Link Target"), target ? BrowsedArchives::shownPath(*target) : tr("Unavailable"));
        addRow(tr("Link State"), item.symlinkTargetExists ? tr("Available") : tr("Broken"));
    }
    // The measure walks a path on this machine, so a folder on a remote host gets no size section.
    if (browsable && !remote)
        addFolderSection(item);
    // Shown in lower case with its dot, so "Photo.JPG" gives ".jpg". Folders and names without an
    // extension have no such row.
    if (!browsable && !item.pathExtension().isEmpty())
        addRow(tr("Extension"), QLatin1Char('.') + item.pathExtension().toLower());
}

void FileInfoPanel::addRow(const QString &title, const QString &value)
{
    auto *row = new QWidget(m_face->parentWidget());
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setFont(TextStyles::font(TextStyle::caption2));
    titleLabel->setForegroundRole(QPalette::PlaceholderText);
    auto *valueLabel = new QLabel(value, row);
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setFont(TextStyles::font(TextStyle::caption));
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(titleLabel);
    layout->addWidget(valueLabel);
    m_face->addWidget(row);
    // The label itself is recorded, not a copy of its text, so rowValue reports what is really on
    // display.
    m_rows.append({ title, valueLabel });
    m_labels << titleLabel << valueLabel;
}

void FileInfoPanel::addPhotoSection()
{
    // There are three states: metadata present gives the full section, a read under way gives a
    // busy row, and neither gives nothing.
    if (!m_photoMetadata) {
        if (!m_isLoadingPhotoMetadata)
            return; // not a picture, or one whose metadata could not be read
        auto *row = new QWidget(m_face->parentWidget());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(7);
        auto *spinner = new QProgressBar(row);
        // Equal minimum and maximum make a QProgressBar show a busy animation instead of a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 6);
        auto *label = new QLabel(tr("Reading photo metadata…"), row);
        label->setFont(TextStyles::font(TextStyle::caption));
        label->setForegroundRole(QPalette::PlaceholderText);
        layout->addStretch(1);
        layout->addWidget(spinner);
        layout->addWidget(label);
        layout->addStretch(1);
        m_face->addWidget(row);
        m_labels << label;
        return;
    }
    const PhotoMetadata &photo = *m_photoMetadata;
    addDivider();
    auto *header = new QWidget(m_face->parentWidget());
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(5);
    auto *symbol = new QLabel(header);
    ThemedTints::symbol(*symbol, QStringLiteral("camera.aperture"), 13, ColorPalette::indigo);
    auto *title = new QLabel(tr("Photo Metadata"), header);
    title->setFont(TextStyles::font(TextStyle::caption, QFont::DemiBold));
    ThemedTints::text(*title, ColorPalette::indigo);
    headerLayout->addWidget(symbol);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    m_face->addWidget(header);
    m_labels << title;

    addRow(tr("Dimensions"), tr("%1 × %2 px").arg(photo.pixelWidth).arg(photo.pixelHeight));
    if (photo.dateTaken)
        addRow(tr("Date Taken"), dateText(*photo.dateTaken));
    // The table points into m_photoMetadata instead of copying its strings, which holds because
    // nothing replaces the metadata during the loop. In the loop, the first star reaches the
    // optional and the second its text; a field the picture lacks gets no row.
    const std::pair<QString, const std::optional<QString> *> texts[] = {
        { tr("Camera"), &photo.camera },
        { tr("Lens"), &photo.lens },
        { tr("Focal Length"), &photo.focalLength },
        { tr("Aperture"), &photo.aperture },
        { tr("Exposure"), &photo.exposure },
        { tr("ISO"), &photo.iso },
    };
    for (const auto &[rowTitle, value] : texts) {
        if (*value)
            addRow(rowTitle, **value);
    }
}

void FileInfoPanel::addSecuritySection(const FileItem &item)
{
    // The optional is read without a test, so this may be called only for an item that has an
    // assessment, as buildItemFace makes sure of.
    const SuspiciousFileAssessment assessment = *suspiciousFileAssessment(item);
    const SuspiciousFileRiskLevel level = assessment.level();
    const QColor color = levelColor(level);
    auto *section = new QWidget(m_face->parentWidget());
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *symbol = new QLabel(section);
    ThemedTints::symbol(*symbol,
        level == SuspiciousFileRiskLevel::caution ? QStringLiteral("exclamationmark.circle.fill")
                                                  : QStringLiteral("exclamationmark.triangle.fill"),
        14, color);
    auto *title = new QLabel(tr("Security"), section);
    title->setFont(TextStyles::font(TextStyle::caption2));
    title->setForegroundRole(QPalette::PlaceholderText);
    auto *levelTitle = new QLabel(assessment.levelTitle(), section);
    levelTitle->setFont(TextStyles::font(TextStyle::caption, QFont::DemiBold));
    ThemedTints::text(*levelTitle, color);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addWidget(levelTitle);
    header->addStretch(1);
    layout->addLayout(header);
    m_labels << title << levelTitle;
    for (const SuspiciousFileRiskSignal &signal : assessment.riskSignals) {
        auto *signalTitle = new QLabel(signal.title, section);
        signalTitle->setFont(TextStyles::font(TextStyle::caption, QFont::DemiBold));
        signalTitle->setWordWrap(true);
        auto *detail = new QLabel(signal.detail, section);
        detail->setFont(TextStyles::font(TextStyle::caption2));
        detail->setForegroundRole(QPalette::PlaceholderText);
        detail->setWordWrap(true);
        auto *entry = new QVBoxLayout;
        entry->setSpacing(1);
        entry->addWidget(signalTitle);
        entry->addWidget(detail);
        layout->addLayout(entry);
        m_labels << signalTitle << detail;
    }
    auto *note = new QLabel(tr("This is a risk assessment, not a malware verdict."), section);
    note->setFont(TextStyles::font(TextStyle::caption2));
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_labels << note;
    m_face->addWidget(section);
}

void FileInfoPanel::addTagRow(const FileItem &item)
{
    // The tag is looked up in the store at each rebuild, so the row follows the store's change
    // signal without a copy kept here.
    const std::optional<FileTag> tag = m_tags.tag(item.url());
    if (!tag)
        return;
    auto *row = new QWidget(m_face->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *dot = new QLabel(row);
    dot->setPixmap(Symbols::pixmap(QStringLiteral("circle.fill"), 8, FileTags::color(*tag), devicePixelRatioF()));
    auto *title = new QLabel(tr("Tag"), row);
    title->setFont(TextStyles::font(TextStyle::caption2));
    title->setForegroundRole(QPalette::PlaceholderText);
    auto *value = new QLabel(FileTags::title(*tag), row);
    value->setFont(TextStyles::font(TextStyle::caption));
    layout->addWidget(dot);
    layout->addWidget(title);
    layout->addWidget(value);
    layout->addStretch(1);
    m_face->addWidget(row);
    m_labels << title << value;
}

void FileInfoPanel::addFolderSection(const FileItem &item)
{
    // A finished measure replaces the button with two rows. Until then the button is either ready
    // to start one or disabled while one runs.
    if (m_folderSummary) {
        // Not localized: a plain count and the word, as the column has always read.
        addRow(tr("Contains"), QString::number(m_folderSummary->itemCount) + QStringLiteral(" items"));
        addRow(tr("Folder Size"), ByteCount::format(m_folderSummary->totalBytes));
        return;
    }
    auto *button = new QPushButton(m_face->parentWidget());
    if (m_isCalculatingFolder) {
        button->setText(tr("Calculating folder size…"));
        button->setEnabled(false);
    } else {
        button->setText(tr("Calculate Folder Size"));
        ThemedTints::symbol(*button, QStringLiteral("sum"), QPalette::ButtonText);
    }
    // The item is captured by copy: the reference points into m_items, which setItems may replace
    // before the click comes.
    connect(button, &QPushButton::clicked, this, [this, item] { calculateFolderSize(item); });
    m_face->addWidget(button);
    m_folderSizeButton = button;
}

void FileInfoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill;
    // Over a custom image the fill is plain black or white, and its opacity is what the
    // transparency setting leaves: a transparency of 0.25 gives an alpha of 0.75. In the other
    // modes the palette's window colour is laid on at 92 percent.
    if (m_background.mode() == CorvalentBackgroundMode::CustomImage) {
        fill = m_theme.isDark() ? QColor(Qt::black) : QColor(Qt::white);
        fill.setAlphaF(float(1.0 - m_background.sidebarTransparency()));
    } else {
        fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92f);
    }
    painter.fillRect(rect(), fill);
}

#include "moc_FileInfoPanel.cpp"
