#pragma once

#include "core/FileItem.h"
#include "pane/PaneTimeLimits.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

class SFTPConnectionManager;

// The folder one preview lists (a link's target for a link) and whether hidden entries were in it.
struct FolderHoverPreviewCacheKey {
    QUrl url;
    bool showHidden = false;
    bool operator==(const FolderHoverPreviewCacheKey &other) const = default;
};
size_t qHash(const FolderHoverPreviewCacheKey &key, size_t seed = 0) noexcept;

// One finished preview: the first entries the folder gave (at most `entriesPerPreview`, folders
// first, then by name), whether it has more, or that it could not be listed (then neither).
struct FolderHoverPreviewContents {
    QList<FileItem> items;
    bool hasMore = false;
    bool isUnavailable = false;
    bool operator==(const FolderHoverPreviewContents &other) const = default;
};

// The state behind the folder preview card of one view (a pane's list, a columns browser): the
// folder presented, what the card shows for it, and the previews already made.
//
// `beginHover` presents a folder at once: from the cache when it was previewed before (most
// recently used first, `cacheCapacity` folders kept), else loading; the listing starts only after
// `hoverDelay`, so a pointer that moves on to another row before then lists nothing for the first.
// A local folder is read no further than `entriesPerPreview` + 1 entries, whatever its size; a
// remote folder is listed once and cut. Every begin, end and reset raises a request token; a
// listing applies its result only while its token is current and its folder still presented.
// Failed listings show as unavailable and are not cached, so the next hover lists again.
// Lives on the GUI thread; `changed` follows every change of what the card shows.
class FolderHoverPreviewStore : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype entriesPerPreview = 8;
    static constexpr qsizetype cacheCapacity = 32;

    // Remote folders are listed through `connections` (the shared manager when none is given).
    explicit FolderHoverPreviewStore(QObject *parent = nullptr, SFTPConnectionManager *connections = nullptr,
        std::chrono::milliseconds hoverDelay = PaneTimeLimits::folderHoverDelay);

    const std::optional<FileItem> &presentedFolder() const { return m_presentedFolder; }
    // What the card shows for the presented folder; none while loading.
    const std::optional<FolderHoverPreviewContents> &contents() const { return m_contents; }
    bool isLoading() const { return m_isLoading; }

    // Starts the preview of the row's item; nothing when it is not a browsable folder.
    void beginHover(const FileItem &item, bool showHidden);
    // Ends the preview of `item` if it is the one presented; a newer presentation is left alone.
    void endHover(const FileItem &item);
    // Drops the presentation, the pending listing and every cached preview.
    void reset();

    bool isPresenting(const FileItem &item) const;
    std::optional<FolderHoverPreviewContents> contents(const FileItem &item) const;
    // The cached folders, least recently used first.
    const QList<FolderHoverPreviewCacheKey> &cacheOrder() const { return m_cacheOrder; }

Q_SIGNALS:
    void changed();
    // A listing of `folder` begins (after the delay): each is a read of the folder.
    void listingStarted(const QUrl &folder);

private:
    static QCoro::Task<> load(QPointer<FolderHoverPreviewStore> self, FileItem item, FolderHoverPreviewCacheKey key,
        qint64 token, SFTPConnectionManager *connections, std::chrono::milliseconds delay);
    bool isCurrent(const FileItem &item, qint64 token) const;
    void touch(const FolderHoverPreviewCacheKey &key);
    void store(const FolderHoverPreviewContents &contents, const FolderHoverPreviewCacheKey &key);

    SFTPConnectionManager *m_connections;
    std::chrono::milliseconds m_hoverDelay;
    std::optional<FileItem> m_presentedFolder;
    std::optional<FolderHoverPreviewContents> m_contents;
    bool m_isLoading = false;
    QHash<FolderHoverPreviewCacheKey, FolderHoverPreviewContents> m_cache;
    QList<FolderHoverPreviewCacheKey> m_cacheOrder;
    qint64 m_requestToken = 0;
};
