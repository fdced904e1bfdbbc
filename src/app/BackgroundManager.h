#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

// The backdrop of the main window: the aurora, or a chosen picture over it.
enum class CorvalentBackgroundMode { Aurora, CustomImage };

// The one owner of the window background settings: the mode, the chosen image (a single file, or
// one image of a chosen folder), how much that image is dimmed and how transparent the surfaces
// over it are. Mode, dimming and transparency are stored as assigned ("backgroundMode",
// "backgroundDimming", "backgroundSidebarTransparency"); the chosen image and folder are stored as
// plain paths ("backgroundSelectedPath", "backgroundImageBookmark", "backgroundFolderBookmark")
// and rebuilt at every start, falling back to the aurora (stored) when no image is left.
// The stored choice is resolved, the folder listed and the image read and decoded on the thread
// pool, so a folder on a stalled mount never holds the window; a newer choice drops an older
// result. GUI thread only.
class BackgroundManager : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultDimming = 0.34;
    static constexpr double defaultSidebarTransparency = 0.38;

    explicit BackgroundManager(QObject *parent = nullptr);
    ~BackgroundManager() override;
    static BackgroundManager &shared();

    static QString rawValue(CorvalentBackgroundMode mode);
    static std::optional<CorvalentBackgroundMode> modeFromRawValue(const QString &text);

    CorvalentBackgroundMode mode() const { return m_mode; }
    void setMode(CorvalentBackgroundMode mode);
    double dimming() const { return m_dimming; }
    void setDimming(double dimming);
    double sidebarTransparency() const { return m_sidebarTransparency; }
    void setSidebarTransparency(double transparency);

    const std::optional<QUrl> &selectedImageURL() const { return m_selectedImageURL; }
    // The decoded picture of `selectedImageURL`, upright, HEIF too, scaled down to just cover the
    // largest screen; null while loading, unreadable or none chosen.
    const QImage &selectedImage() const { return m_selectedImage; }
    const std::optional<QUrl> &folderURL() const { return m_folderURL; }
    const QList<QUrl> &folderImages() const { return m_folderImages; }

    // The names of the files a background may be: "*.jpg", "*.JPG" and so on.
    static QStringList imageNamePatterns();
    // What a chosen image file or folder does: the image becomes the background; the folder is
    // listed and, unless another image is chosen meanwhile, its first image by name becomes the
    // background once the listing is in (none: nothing else changes).
    void useImage(const QString &path);
    void useFolder(const QString &path);
    // Lists the chosen folder again; `folderChanged` tells when the images are in.
    void refreshFolderImages();
    void selectImage(const QUrl &url);
    // Opens the chosen folder with the desktop's default application for folders.
    void openFolder() const;

    // The regular files directly in `folder` with an image extension (any letter case), hidden
    // files left out, in the file browsers' name order. A folder that cannot be read has none.
    static QList<QUrl> imagesInFolder(const QString &folder);
    bool isInsideChosenFolder(const QUrl &url) const;

Q_SIGNALS:
    void modeChanged();
    void dimmingChanged();
    void sidebarTransparencyChanged();
    void selectedImageURLChanged();
    void selectedImageChanged();
    void folderChanged();

private:
    // The stored paths, and what they resolve to on disk.
    struct StoredChoice {
        QString folder;
        QString selectedPath;
        QString imageBookmark;
    };
    struct RestoredChoice {
        std::optional<QString> folder;
        QList<QUrl> folderImages;
        std::optional<QString> image;
    };
    static RestoredChoice resolveStoredChoice(const StoredChoice &stored);
    void restoreSelection();
    void applyRestoredChoice(quint64 token, quint64 generation, const RestoredChoice &choice);
    void listFolder(bool selectFirst);
    void applyFolderImages(quint64 token, const QList<QUrl> &images, std::optional<quint64> selectingFor);
    void setSelectedImageURL(const std::optional<QUrl> &url);
    void setFolderURL(const std::optional<QUrl> &url);
    void startImageLoad();
    void applyLoadedImage(quint64 token, const QImage &image);
    friend struct BackgroundImageLoad;
    friend struct BackgroundFolderRead;

    CorvalentBackgroundMode m_mode = CorvalentBackgroundMode::Aurora;
    double m_dimming = defaultDimming;
    double m_sidebarTransparency = defaultSidebarTransparency;
    std::optional<QUrl> m_selectedImageURL;
    QImage m_selectedImage;
    std::optional<QUrl> m_folderURL;
    QList<QUrl> m_folderImages;
    quint64 m_loadToken = 0;
    quint64 m_folderToken = 0; // the newest folder listing or restore
    quint64 m_selectionGeneration = 0; // counts the choices of image
};
