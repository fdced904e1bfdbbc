#pragma once

#include <QImage>
#include <QString>

#include <ctime>
#include <optional>

// The thumbnail cache that the desktop's file managers share (the freedesktop.org thumbnail
// specification): $XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large} for longest sides of
// 128, 256, 512 and 1024 pixels. A thumbnail is a PNG named by the MD5 of the file's URI (as GLib
// writes it), carrying "Thumb::URI", "Thumb::MTime" and "Thumb::Size"; it stands for the file only
// while both still match. Files that could not be thumbnailed get an empty mark under
// "fail/corvalent", so they are not tried again until they change.
//
// Folders are made 0700 and files 0600; a thumbnail is written to a temporary file in its folder
// and renamed into place, so a reader never sees half of one. Nothing here syncs: a cache entry
// lost in a crash is simply made again. Blocking (reads and writes the disk): call it off the GUI
// thread. Safe to use from several threads at once.
class ThumbnailCache {
public:
    // What a cached thumbnail must match to stand for a file.
    struct Source {
        QString path; // absolute
        std::time_t modified = 0; // seconds
        qint64 size = 0;
    };

    // The cache under `root`; by default $XDG_CACHE_HOME/thumbnails.
    explicit ThumbnailCache(QString root = defaultRoot());

    static QString defaultRoot();

    // The longest side of the size folder that serves `pixelSize`; none above the largest (1024).
    static std::optional<int> bucketFor(int pixelSize);

    // The file URI of `path` as GLib writes it (g_filename_to_uri), which names the entry.
    static QString fileURI(const QString &path);

    // Where the thumbnail of `path` for the bucket of `bucketPixels` lives.
    QString thumbnailPath(const QString &path, int bucketPixels) const;
    QString failurePath(const QString &path) const;

    // Whether thumbnails of `path` may be kept at all: never for files inside the cache itself,
    // inside the application's private temporary folder or inside an unlocked vault (the shared
    // cache would show its pictures after the lock).
    bool keepsThumbnailsOf(const QString &path) const;
    // Whether the file `path` leads to lies on a gocryptfs mount (reads the mount table, stats it).
    static bool isInsideUnlockedVault(const QString &path);

    // The cached thumbnail of `source` for `pixelSize`, from its bucket or a larger one (then
    // scaled down to `pixelSize`); none when nothing valid is stored.
    std::optional<QImage> find(const Source &source, int pixelSize) const;
    // Keeps `image` (already no larger than the bucket) as the thumbnail of `source` in the
    // bucket of `bucketPixels`. A failure to write is ignored: the cache is only a cache.
    void store(const Source &source, int bucketPixels, const QImage &image) const;

    bool hasFailureMark(const Source &source) const;
    void markFailed(const Source &source) const;

private:
    std::optional<QImage> readValid(const QString &file, const Source &source) const;
    void write(const QString &file, const Source &source, const QImage &image) const;

    QString m_root;
};
