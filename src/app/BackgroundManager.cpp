/*
 * Keeps the window's background choice, stores it, and turns a chosen path into a decoded picture.
 * Slow work follows one pattern: a member function takes a number from a counter, a coroutine runs
 * the file work elsewhere, and an apply function drops the result if the counter has moved on.
 * `m_loadToken` guards the picture, `m_folderToken` the folder listing and the restore, and
 * `m_selectionGeneration` tells whether an image was chosen in the meantime. Choices of image meet
 * in `setSelectedImageURL`, which raises the generation and starts the decoding.
 */
#include "app/BackgroundManager.h"

#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "platform/Settings.h"
#include "platform/ThumbnailMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

const QString modeKey = QStringLiteral("backgroundMode");
const QString dimmingKey = QStringLiteral("backgroundDimming");
const QString transparencyKey = QStringLiteral("backgroundSidebarTransparency");
// Written by `selectImage`, so it holds the latest pick of either kind, while the image bookmark
// changes only in `useImage`. The restore weighs the two against each other.
const QString selectedPathKey = QStringLiteral("backgroundSelectedPath");
const QString imageBookmarkKey = QStringLiteral("backgroundImageBookmark");
const QString folderBookmarkKey = QStringLiteral("backgroundFolderBookmark");

const QStringList imageExtensions = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
    QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("tif"),
    QStringLiteral("webp"), QStringLiteral("gif") };

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Compares text only, without asking the disk or resolving links. The added slash keeps
// "/pics2/a.jpg" from counting as inside "/pics"; the root already ends in one. Items in
// subfolders count as inside.
bool isInside(const QString &folderPath, const QString &itemPath)
{
    const QString folder = QDir::cleanPath(folderPath);
    const QString path = QDir::cleanPath(itemPath);
    return path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

// Text that is no number reads as missing, so the caller's default applies. The range is not
// checked.
std::optional<double> storedNumber(const QString &key)
{
    const QVariant value = Settings::open().value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

// The picture is drawn to fill a window, which grows at most to its screen: it is decoded just
// large enough to cover the largest screen, never whole (a phone's photo holds 12 to 48 megapixels).
QSize backgroundPictureSize()
{
    // Width and height are maximised separately, in device pixels: a 1920 by 1080 screen at ratio
    // 2 and a 1440 by 2560 one at ratio 1 give 3840 by 2560, which covers either.
    QSize largest;
    for (const QScreen *screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->size() * screen->devicePixelRatio());
    // No screen yet (a display not connected): a 4K one's.
    return largest.isEmpty() ? QSize(3840, 2160) : largest;
}

} // namespace

// Built outside the coroutine (see DetachedTask.h on GCC 12).
struct BackgroundImageLoad {
    static std::function<QImage()> work(const QString &path, QSize size)
    {
        // Captures copies, because the work runs on another thread and may outlast the call that
        // asked for it.
        return [path, size] { return ThumbnailMaker::pictureOf(path, { size, Qt::KeepAspectRatioByExpanding }); };
    }

    // The parameters are taken by value so that the coroutine keeps its own copies while it is
    // suspended; references could dangle by then. The `QPointer` turns null if the manager is
    // destroyed during the wait, and the result is then dropped.
    static QCoro::Task<> run(QPointer<BackgroundManager> manager, quint64 token, QString path, QSize size)
    {
        auto read = work(path, size);
        QImage image = co_await awaitDetached(std::move(read));
        if (manager)
            manager->applyLoadedImage(token, image);
    }
};

// The restore's questions to the file system, asked off the GUI thread: a stored location stands
// for a bookmark and resolves while something of the right kind is there.
BackgroundManager::RestoredChoice BackgroundManager::resolveStoredChoice(const StoredChoice &stored)
{
    RestoredChoice choice;
    if (!stored.folder.isEmpty() && QFileInfo(stored.folder).isDir()) {
        choice.folder = stored.folder;
        choice.folderImages = imagesInFolder(stored.folder);
    }
    // The order decides which picture wins. With folder "/pics", selected path "/pics/a.jpg" and
    // bookmark "/home/b.png", a.jpg is restored while it exists; if it or the folder is gone,
    // b.png is next. A selected path outside the folder is tried last.
    if (!stored.selectedPath.isEmpty() && choice.folder && isInside(*choice.folder, stored.selectedPath)
        && isRegularFile(stored.selectedPath))
        choice.image = stored.selectedPath;
    else if (!stored.imageBookmark.isEmpty() && isRegularFile(stored.imageBookmark))
        choice.image = stored.imageBookmark;
    else if (!stored.selectedPath.isEmpty() && isRegularFile(stored.selectedPath))
        choice.image = stored.selectedPath;
    return choice;
}

// Built outside the coroutines (see DetachedTask.h on GCC 12).
struct BackgroundFolderRead {
    static std::function<QList<QUrl>()> listWork(const QString &folder)
    {
        return [folder] { return BackgroundManager::imagesInFolder(folder); };
    }

    static std::function<BackgroundManager::RestoredChoice()> restoreWork(const BackgroundManager::StoredChoice &stored)
    {
        return [stored] { return BackgroundManager::resolveStoredChoice(stored); };
    }

    static QCoro::Task<> list(
        QPointer<BackgroundManager> manager, quint64 token, QString folder, std::optional<quint64> selectingFor)
    {
        auto read = listWork(folder);
        const QList<QUrl> images = co_await awaitDetached(std::move(read));
        if (manager)
            manager->applyFolderImages(token, images, selectingFor);
    }

    static QCoro::Task<> restore(
        QPointer<BackgroundManager> manager, quint64 token, quint64 generation, BackgroundManager::StoredChoice stored)
    {
        auto resolve = restoreWork(stored);
        const BackgroundManager::RestoredChoice choice = co_await awaitDetached(std::move(resolve));
        if (manager)
            manager->applyRestoredChoice(token, generation, choice);
    }
};

BackgroundManager::BackgroundManager(QObject *parent)
    : QObject(parent)
{
    Settings::Handle settings = Settings::open();
    // The mode is read before the restore begins, since applying the restored choice may have to
    // turn it back to the aurora.
    m_mode = modeFromRawValue(settings.value(modeKey).toString()).value_or(CorvalentBackgroundMode::Aurora);
    m_dimming = storedNumber(dimmingKey).value_or(defaultDimming);
    m_sidebarTransparency = storedNumber(transparencyKey).value_or(defaultSidebarTransparency);
    restoreSelection();
}

BackgroundManager::~BackgroundManager() = default;

BackgroundManager &BackgroundManager::shared()
{
    static BackgroundManager *instance = new BackgroundManager;
    return *instance;
}

QString BackgroundManager::rawValue(CorvalentBackgroundMode mode)
{
    return mode == CorvalentBackgroundMode::CustomImage ? QStringLiteral("customImage") : QStringLiteral("aurora");
}

// The match is exact, letter case included. An unset key arrives as empty text, matches neither
// mode and gives none.
std::optional<CorvalentBackgroundMode> BackgroundManager::modeFromRawValue(const QString &text)
{
    for (CorvalentBackgroundMode mode : { CorvalentBackgroundMode::Aurora, CorvalentBackgroundMode::CustomImage }) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

void BackgroundManager::setMode(CorvalentBackgroundMode mode)
{
    m_mode = mode;
    // Stored before the signal, so a slot that reads the settings sees the new mode. Setting the
    // same mode again still writes and signals.
    Settings::open().setValue(modeKey, rawValue(mode));
    Q_EMIT modeChanged();
}

void BackgroundManager::setDimming(double dimming)
{
    m_dimming = dimming;
    Settings::open().setValue(dimmingKey, dimming);
    Q_EMIT dimmingChanged();
}

void BackgroundManager::setSidebarTransparency(double transparency)
{
    m_sidebarTransparency = transparency;
    Settings::open().setValue(transparencyKey, transparency);
    Q_EMIT sidebarTransparencyChanged();
}

// Every file-system question of the restore is asked on the thread pool: a stored folder on a
// stalled mount must not hold the window at start.
void BackgroundManager::restoreSelection()
{
    Settings::Handle settings = Settings::open();
    StoredChoice stored { settings.value(folderBookmarkKey).toString(), settings.value(selectedPathKey).toString(),
        settings.value(imageBookmarkKey).toString() };
    // The restore takes a new folder token, since it also delivers a listing, but only notes the
    // selection generation: it is not itself a choice of image.
    BackgroundFolderRead::restore(this, ++m_folderToken, m_selectionGeneration, std::move(stored));
}

// A folder or an image chosen while the restore ran is newer: it stays.
void BackgroundManager::applyRestoredChoice(quint64 token, quint64 generation, const RestoredChoice &choice)
{
    // Folder and image are judged apart. If an image is picked while the restore runs, the
    // generation moves on but the token does not, so the stored folder still appears and only the
    // stored image is dropped.
    if (token == m_folderToken && choice.folder) {
        m_folderURL = QUrl::fromLocalFile(*choice.folder);
        m_folderImages = choice.folderImages;
        Q_EMIT folderChanged();
    }
    if (generation != m_selectionGeneration)
        return;
    if (choice.image) {
        // Not `selectImage`, which would switch the mode: a user who went back to the aurora keeps
        // it, with the old picture loaded and ready.
        setSelectedImageURL(QUrl::fromLocalFile(*choice.image));
        return;
    }
    // No picture could be found, so the picture mode would have nothing to show. Going through
    // `setMode` also stores the change.
    if (m_mode == CorvalentBackgroundMode::CustomImage)
        setMode(CorvalentBackgroundMode::Aurora);
}

void BackgroundManager::setSelectedImageURL(const std::optional<QUrl> &url)
{
    // Raised before the signal and the load, so that a restore or first-image pick still under way
    // sees that it is out of date.
    ++m_selectionGeneration;
    m_selectedImageURL = url;
    Q_EMIT selectedImageURLChanged();
    startImageLoad();
}

void BackgroundManager::setFolderURL(const std::optional<QUrl> &url)
{
    m_folderURL = url;
    Q_EMIT folderChanged();
}

void BackgroundManager::startImageLoad()
{
    // Taken before the check for an empty choice, so that clearing the image also invalidates a
    // decoding still under way.
    const quint64 token = ++m_loadToken;
    if (!m_selectedImageURL) {
        applyLoadedImage(token, QImage());
        return;
    }
    // Until the new picture is decoded the previous one stays on screen.
    BackgroundImageLoad::run(this, token, m_selectedImageURL->toLocalFile(), backgroundPictureSize());
}

void BackgroundManager::applyLoadedImage(quint64 token, const QImage &image)
{
    // Decodings can finish out of order. If picture 1 is slow and picture 2 was chosen after it,
    // the counter stands at 2 and the late result with token 1 is ignored.
    if (token != m_loadToken)
        return;
    m_selectedImage = image;
    Q_EMIT selectedImageChanged();
}

QStringList BackgroundManager::imageNamePatterns()
{
    QStringList patterns;
    // Each extension goes in twice, in lower and upper case, for filters that tell the two apart.
    for (const QString &extension : imageExtensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return patterns;
}

void BackgroundManager::useImage(const QString &path)
{
    // Shows the image and stores it as the selected path; the bookmark written next lets it be
    // found again after a later pick from a folder no longer exists.
    selectImage(QUrl::fromLocalFile(path));
    Settings::open().setValue(imageBookmarkKey, path);
}

void BackgroundManager::useFolder(const QString &path)
{
    // Must come before `listFolder`, which reads the folder from the member. The old image list
    // stays in place until the new listing arrives, so `folderChanged` fires twice: now and with
    // the images.
    setFolderURL(QUrl::fromLocalFile(path));
    Settings::open().setValue(folderBookmarkKey, path);
    listFolder(true);
}

void BackgroundManager::refreshFolderImages()
{
    listFolder(false);
}

void BackgroundManager::listFolder(bool selectFirst)
{
    const quint64 token = ++m_folderToken;
    if (!m_folderURL) {
        applyFolderImages(token, {}, std::nullopt);
        return;
    }
    // Remembers the generation at the time of asking. If it is 4 now and the user picks an image
    // before the listing is in, it becomes 5, and the first image of the folder is not selected.
    const std::optional<quint64> selectingFor = selectFirst ? std::optional(m_selectionGeneration) : std::nullopt;
    BackgroundFolderRead::list(this, token, m_folderURL->toLocalFile(), selectingFor);
}

// The first image becomes the background only while nothing else was chosen since the folder.
void BackgroundManager::applyFolderImages(quint64 token, const QList<QUrl> &images, std::optional<quint64> selectingFor)
{
    if (token != m_folderToken)
        return;
    m_folderImages = images;
    Q_EMIT folderChanged();
    // An empty `selectingFor`, as a plain refresh passes, never equals a number, so refreshing
    // leaves the background alone.
    if (selectingFor == m_selectionGeneration && !m_folderImages.isEmpty())
        selectImage(m_folderImages.constFirst());
}

void BackgroundManager::selectImage(const QUrl &url)
{
    setSelectedImageURL(url);
    // The image is set before the mode, so a view that reacts to `modeChanged` already finds the
    // new URL; the decoded picture usually follows later.
    setMode(CorvalentBackgroundMode::CustomImage);
    Settings::open().setValue(selectedPathKey, url.toLocalFile());
}

void BackgroundManager::openFolder() const
{
    if (m_folderURL)
        DesktopApplications::openWithDefault(m_folderURL->toLocalFile());
}

QList<QUrl> BackgroundManager::imagesInFolder(const QString &folder)
{
    // Regular files only: a folder named "holiday.jpg" is no picture.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    // Holds the sort key made once per file, so that the comparisons need not build it again.
    struct Candidate {
        QCollatorSortKey key;
        QString name;
        QUrl url;
    };
    std::vector<Candidate> images;
    for (const QFileInfo &entry : entries) {
        // Only the part after the last dot counts, in any letter case: "trip.old.JPG" is taken,
        // "photo.jpg.bak" is not.
        if (!entry.isFile() || !imageExtensions.contains(entry.suffix().toLower()))
            continue;
        images.push_back({ LocalizedOrder::sortKey(entry.fileName()), entry.fileName(),
            QUrl::fromLocalFile(entry.absoluteFilePath()) });
    }
    std::stable_sort(images.begin(), images.end(), [](const Candidate &a, const Candidate &b) {
        const int order = a.key.compare(b.key);
        // Names that the language's order treats as equal are put in plain character order, so the
        // listing, and with it the first image, does not depend on the order the disk returns.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QList<QUrl> urls;
    urls.reserve(qsizetype(images.size()));
    for (const Candidate &image : images)
        urls << image.url;
    return urls;
}

bool BackgroundManager::isInsideChosenFolder(const QUrl &url) const
{
    // False while no folder is chosen. A file in a subfolder is inside here, although
    // `imagesInFolder` does not list it.
    return m_folderURL && isInside(m_folderURL->toLocalFile(), url.toLocalFile());
}

#include "moc_BackgroundManager.cpp"
