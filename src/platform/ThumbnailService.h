#pragma once

#include "platform/ThumbnailCache.h"
#include "platform/ThumbnailMaker.h"

#include <QCoroTask>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>

// The one source of file thumbnails for the grid, the inline preview, the gallery's filmstrip and
// the preview window: a local file and a pixel size give one picture, whose longer side is at most
// that size, or an error. Work runs on a pool of its own (Qt's painting on the GUI thread hands
// parts of its work to the global pool and waits for them, so decodes there would stall the
// window). Thumbnails up to 1024 pixels are kept in the desktop's shared cache (ThumbnailCache)
// and read back from it while the file is unchanged; a file that failed is not tried again until
// it changes. Remote URLs are refused at once.
//
// Callers own staleness: a result arrives even when its view has moved on, and is applied only
// while the view still shows what it was asked for.
class ThumbnailService {
public:
    struct Options {
        QString cacheRoot = ThumbnailCache::defaultRoot();
        ThumbnailMaker::Tools tools;
    };

    ThumbnailService();
    explicit ThumbnailService(Options options);
    // Answers the requests that have not started with an error at once, and waits for the others.
    ~ThumbnailService();

    static ThumbnailService &shared();

    // Set by a caller that no longer wants its answer (a tile scrolled away): a request that has
    // not started yet is then skipped and answers with an error.
    using Cancel = std::shared_ptr<std::atomic_bool>;

    // The thumbnail of the local file `url`, made or read from the cache on the pool; resumes on
    // the caller's thread.
    QCoro::Task<Thumbnail> thumbnail(const QUrl &url, int pixelSize, Cancel cancel = {});

    // The same for a path, blocking the calling thread: for work already off the GUI thread.
    Thumbnail thumbnailOf(const QString &path, int pixelSize) const;

    bool isClosing() const { return m_closing; }

private:
    void finishWork();

    ThumbnailCache m_cache;
    ThumbnailMaker::Tools m_tools;
    std::atomic_bool m_closing = false;
    mutable QThreadPool m_pool;
};
