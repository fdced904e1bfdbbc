#include "app/BackgroundManager.h"

#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

namespace {

const QString modeKey = QStringLiteral("backgroundMode");
const QString dimmingKey = QStringLiteral("backgroundDimming");
const QString transparencyKey = QStringLiteral("backgroundSidebarTransparency");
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

// A stored location stands for a bookmark: it resolves while something of the right kind is there.
std::optional<QString> resolveStoredPath(const QString &key, bool folder)
{
    const QString path = Settings::open().value(key).toString();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (folder ? !info.isDir() : !info.isFile())
        return std::nullopt;
    return path;
}

std::optional<double> storedNumber(const QString &key)
{
    const QVariant value = Settings::open().value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

} // namespace

// Built outside the coroutine (see DetachedTask.h on GCC 12).
struct BackgroundImageLoad {
    static std::function<QImage()> work(const QString &path)
    {
        return [path] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            return reader.read();
        };
    }

    static QCoro::Task<> run(QPointer<BackgroundManager> manager, quint64 token, QString path)
    {
        auto read = work(path);
        QImage image = co_await awaitDetached(std::move(read));
        if (manager)
            manager->applyLoadedImage(token, image);
    }
};

BackgroundManager::BackgroundManager(QObject *parent)
    : QObject(parent)
{
    QSettings settings = Settings::open();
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

void BackgroundManager::restoreSelection()
{
    if (const std::optional<QString> folder = resolveStoredPath(folderBookmarkKey, true)) {
        setFolderURL(QUrl::fromLocalFile(*folder));
        refreshFolderImages();
    }
    const QString storedPath = Settings::open().value(selectedPathKey).toString();
    if (!storedPath.isEmpty()) {
        const QUrl stored = QUrl::fromLocalFile(storedPath);
        if (isInsideChosenFolder(stored) && isRegularFile(storedPath)) {
            setSelectedImageURL(stored);
            return;
        }
    }
    if (const std::optional<QString> image = resolveStoredPath(imageBookmarkKey, false)) {
        setSelectedImageURL(QUrl::fromLocalFile(*image));
        return;
    }
    if (!storedPath.isEmpty() && isRegularFile(storedPath)) {
        setSelectedImageURL(QUrl::fromLocalFile(storedPath));
        return;
    }
    if (m_mode == CorvalentBackgroundMode::CustomImage)
        setMode(CorvalentBackgroundMode::Aurora);
}

void BackgroundManager::setSelectedImageURL(const std::optional<QUrl> &url)
{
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
    const quint64 token = ++m_loadToken;
    if (!m_selectedImageURL) {
        applyLoadedImage(token, QImage());
        return;
    }
    // Until the new picture is decoded the previous one stays on screen.
    BackgroundImageLoad::run(this, token, m_selectedImageURL->toLocalFile());
}

void BackgroundManager::applyLoadedImage(quint64 token, const QImage &image)
{
    if (token != m_loadToken)
        return;
    m_selectedImage = image;
    Q_EMIT selectedImageChanged();
}

void BackgroundManager::chooseImage(QWidget *parent)
{
    QFileDialog dialog(parent, tr("Choose Background Image"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, tr("Use Image"));
    QStringList patterns;
    for (const QString &extension : imageExtensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    dialog.setNameFilter(tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    useImage(dialog.selectedFiles().constFirst());
}

void BackgroundManager::chooseFolder(QWidget *parent)
{
    QFileDialog dialog(parent, tr("Choose Background Folder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, tr("Use Folder"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    useFolder(dialog.selectedFiles().constFirst());
}

void BackgroundManager::useImage(const QString &path)
{
    selectImage(QUrl::fromLocalFile(path));
    Settings::open().setValue(imageBookmarkKey, path);
}

void BackgroundManager::useFolder(const QString &path)
{
    setFolderURL(QUrl::fromLocalFile(path));
    Settings::open().setValue(folderBookmarkKey, path);
    refreshFolderImages();
    if (!m_folderImages.isEmpty())
        selectImage(m_folderImages.constFirst());
}

void BackgroundManager::refreshFolderImages()
{
    m_folderImages = m_folderURL ? imagesInFolder(m_folderURL->toLocalFile()) : QList<QUrl>();
    Q_EMIT folderChanged();
}

void BackgroundManager::selectImage(const QUrl &url)
{
    setSelectedImageURL(url);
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
    struct Candidate {
        QCollatorSortKey key;
        QString name;
        QUrl url;
    };
    std::vector<Candidate> images;
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || !imageExtensions.contains(entry.suffix().toLower()))
            continue;
        images.push_back({ LocalizedOrder::sortKey(entry.fileName()), entry.fileName(),
            QUrl::fromLocalFile(entry.absoluteFilePath()) });
    }
    std::stable_sort(images.begin(), images.end(), [](const Candidate &a, const Candidate &b) {
        const int order = a.key.compare(b.key);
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
    if (!m_folderURL)
        return false;
    const QString folder = QDir::cleanPath(m_folderURL->toLocalFile());
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

#include "moc_BackgroundManager.cpp"
