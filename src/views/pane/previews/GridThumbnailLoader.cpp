#include "views/pane/previews/GridThumbnailLoader.h"

#include "core/FolderCover.h"
#include "core/SFTPAddress.h"
#include "platform/DetachedTask.h"
#include "platform/ThumbnailMaker.h"

#include <QPointer>

#include <algorithm>
#include <vector>

struct GridThumbnailRun {
    // Built outside the coroutine: GCC 12 mis-copies a coroutine's parameters captured by a lambda.
    static std::function<std::optional<QUrl>()> coverLookup(const QUrl &folder)
    {
        return [folder] { return folderCoverImageURL(folder); };
    }

    // Whether a run could find a picture: a local file of a kind that has thumbnails, or a folder
    // off a server while covers are shown. The others are settled without a run, so a page of
    // text files scrolled into view starts none.
    static bool mayFindPicture(const FileItem &item, bool showsCover)
    {
        if (item.isBrowsableFolder())
            return showsCover && !SFTPAddress::isSFTPURL(item.url());
        return item.isLocal() && ThumbnailMaker::hasThumbnailKind(item.path());
    }

    // The picture a run finds: a file's thumbnail, or its folder's cover; null when there is none.
    static QCoro::Task<QImage> load(
        ThumbnailService &service, FileItem item, bool showsCover, int pixels, ThumbnailService::Cancel cancel)
    {
        const bool folder = item.isBrowsableFolder();
        QUrl file = item.url();
        if (folder && showsCover) {
            auto lookup = coverLookup(file);
            const std::optional<QUrl> cover = co_await awaitDetached(std::move(lookup));
            if (!cover || *cancel)
                co_return QImage();
            file = *cover;
        }
        co_return (co_await service.thumbnail(file, pixels, cancel)).image;
    }

    static QCoro::Task<> run(QPointer<GridThumbnailLoader> loader, ThumbnailService &service, FileItem item,
        QString key, bool showsCover, int pixels, ThumbnailService::Cancel cancel)
    {
        const QImage image = co_await load(service, item, showsCover, pixels, cancel);
        if (loader)
            loader->deliver(item.location(), key, image, item.isBrowsableFolder());
    }
};

GridThumbnailLoader::GridThumbnailLoader(ThumbnailService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

GridThumbnailLoader::~GridThumbnailLoader()
{
    for (const Tile &tile : std::as_const(m_tiles))
        if (tile.cancel)
            *tile.cancel = true;
}

// Called for every tile painted: a tile whose key is unchanged costs one lookup, no key text.
GridTileImages GridThumbnailLoader::imagesFor(const GridFileThumbnail &tile, qreal devicePixelRatio)
{
    Tile &entry = m_tiles[tile.item.location()];
    entry.lastUse = ++m_uses;
    if (entry.keyed && entry.revision == tile.contentsRevision && entry.showsCover == tile.showsFolderContentPreview)
        return entry.images;
    if (entry.cancel)
        *entry.cancel = true;
    entry.keyed = true;
    entry.revision = tile.contentsRevision;
    entry.showsCover = tile.showsFolderContentPreview;
    entry.images = {};
    entry.cancel.reset();
    if (!GridThumbnailRun::mayFindPicture(tile.item, tile.showsFolderContentPreview)) {
        entry.key.clear();
        m_wanted.remove(tile.item.location());
        return {};
    }
    entry.key = tile.taskKey();
    entry.cancel = std::make_shared<std::atomic_bool>(false);
    ++m_runsInFlight;
    m_wanted.insert(tile.item.location());
    const int pixels = qMax(1, qRound(2 * tile.size * devicePixelRatio));
    GridThumbnailRun::run(this, m_service, tile.item, entry.key, tile.showsFolderContentPreview, pixels, entry.cancel);
    if (m_tiles.size() > retainedTiles)
        dropOldest();
    return {};
}

void GridThumbnailLoader::deliver(const QString &location, const QString &key, const QImage &image, bool isCover)
{
    --m_runsInFlight;
    const auto found = m_tiles.find(location);
    if (found == m_tiles.end() || found->key != key)
        return;
    m_wanted.remove(location);
    if (image.isNull())
        return;
    (isCover ? found->images.folderCover : found->images.thumbnail) = image;
    Q_EMIT tileChanged(location);
}

void GridThumbnailLoader::withdrawRunsOutside(const QSet<QString> &visibleLocations)
{
    for (auto location = m_wanted.begin(); location != m_wanted.end();) {
        if (visibleLocations.contains(*location)) {
            ++location;
            continue;
        }
        if (const auto tile = m_tiles.find(*location); tile != m_tiles.end())
            withdraw(*tile);
        location = m_wanted.erase(location);
    }
}

// The tile forgets its key too, so that painting it again starts a new run.
void GridThumbnailLoader::withdraw(Tile &tile)
{
    *tile.cancel = true;
    tile.key.clear();
    tile.keyed = false;
}

void GridThumbnailLoader::dropOldest()
{
    // A quarter at a time, so that scrolling through a large folder sorts the uses only now and then.
    std::vector<quint64> uses;
    uses.reserve(size_t(m_tiles.size()));
    for (const Tile &tile : std::as_const(m_tiles))
        uses.push_back(tile.lastUse);
    const auto cut = uses.begin() + qsizetype(uses.size()) / 4;
    std::nth_element(uses.begin(), cut, uses.end());
    const quint64 oldestKept = *cut;
    for (auto tile = m_tiles.begin(); tile != m_tiles.end();) {
        if (tile->lastUse < oldestKept) {
            if (tile->cancel)
                *tile->cancel = true;
            m_wanted.remove(tile.key());
            tile = m_tiles.erase(tile);
        } else {
            ++tile;
        }
    }
}

#include "moc_GridThumbnailLoader.cpp"
