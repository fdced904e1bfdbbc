/*
 * Each preview goes from `beginHover` either straight to the cache or into the coroutine `load`,
 * which sleeps, lists and writes its result back into the store. After each of its two waits
 * `load` checks that the store still exists and that its token is current, so late results are
 * dropped, not applied. The cache is a hash for lookup plus a list for age; `touch` and `store`
 * keep the two holding the same keys.
 */
#include "pane/FolderHoverPreviewStore.h"

#include "core/URLNameOrder.h"
#include "locations/LocationBackend.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoroTimer>

size_t qHash(const FolderHoverPreviewCacheKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.url, key.showHidden);
}

FolderHoverPreviewStore::FolderHoverPreviewStore(
    QObject *parent, SFTPConnectionManager *connections, std::chrono::milliseconds hoverDelay)
    : QObject(parent)
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
    , m_hoverDelay(hoverDelay)
{
}

void FolderHoverPreviewStore::beginHover(const FileItem &item, bool showHidden)
{
    if (!item.isBrowsableFolder())
        return;
    // A link and its target share one cache entry, while the same folder with and without hidden
    // entries has two.
    const FolderHoverPreviewCacheKey key { item.browsableFolderURL().value_or(item.url()), showHidden };
    // Raised for a cache hit too: if A is loading with token 1 and B comes from the cache with
    // token 2, A's load wakes, finds 1 outdated and ends.
    const qint64 token = ++m_requestToken;
    m_presentedFolder = item;
    if (const auto cached = m_cache.constFind(key); cached != m_cache.cend()) {
        touch(key);
        m_contents = *cached;
        m_isLoading = false;
        Q_EMIT changed();
        return;
    }
    m_contents.reset();
    m_isLoading = true;
    Q_EMIT changed();
    load(this, item, key, token, m_connections, m_hoverDelay);
}

void FolderHoverPreviewStore::endHover(const FileItem &item)
{
    if (!isPresenting(item))
        return;
    ++m_requestToken;
    m_presentedFolder.reset();
    m_contents.reset();
    m_isLoading = false;
    Q_EMIT changed();
}

void FolderHoverPreviewStore::reset()
{
    ++m_requestToken;
    m_cache.clear();
    m_cacheOrder.clear();
    // Read before the fields are cleared, so that `changed` is sent only when the card had
    // something to lose.
    const bool wasShowing = m_presentedFolder || m_contents || m_isLoading;
    m_presentedFolder.reset();
    m_contents.reset();
    m_isLoading = false;
    if (wasShowing)
        Q_EMIT changed();
}

bool FolderHoverPreviewStore::isPresenting(const FileItem &item) const
{
    // Compares locations, not whole records, so a newer record of the same folder with another
    // date still matches.
    return m_presentedFolder && m_presentedFolder->location() == item.location();
}

std::optional<FolderHoverPreviewContents> FolderHoverPreviewStore::contents(const FileItem &item) const
{
    return isPresenting(item) ? m_contents : std::nullopt;
}

bool FolderHoverPreviewStore::isCurrent(const FileItem &item, qint64 token) const
{
    return token == m_requestToken && isPresenting(item);
}

// Stopping early is left to the token: a superseded request's delay ends without a listing, and
// a listing already under way reads at most a few entries (a remote one, its folder once).
QCoro::Task<> FolderHoverPreviewStore::load(QPointer<FolderHoverPreviewStore> self, FileItem item,
    FolderHoverPreviewCacheKey key, qint64 token, SFTPConnectionManager *connections, std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    // The store may have been destroyed during the wait, so `self` is tested before any member is
    // used.
    if (!self || !self->isCurrent(item, token))
        co_return;
    Q_EMIT self->listingStarted(key.url);
    const std::shared_ptr<LocationBackend> backend = LocationBackend::forLocation(key.url, *connections);
    LocationListingHead head = co_await backend->listHead(key.url, key.showHidden, entriesPerPreview);
    if (!self || !self->isCurrent(item, token))
        co_return;
    FolderHoverPreviewContents contents;
    if (head.errorText) {
        contents.isUnavailable = true;
    } else {
        contents.items = std::move(head.items);
        sortFileItemsFolderFirst(contents.items);
        contents.hasMore = head.hasMore;
    }
    self->m_isLoading = false;
    self->m_contents = contents;
    // Stored before the signal, so a handler of `changed` that begins a hover on this folder again
    // finds it cached.
    if (!contents.isUnavailable)
        self->store(contents, key);
    Q_EMIT self->changed();
}

void FolderHoverPreviewStore::touch(const FolderHoverPreviewCacheKey &key)
{
    // The end of the list is the most recent place; removing the key first keeps it in the list
    // once.
    m_cacheOrder.removeAll(key);
    m_cacheOrder.append(key);
}

void FolderHoverPreviewStore::store(const FolderHoverPreviewContents &contents, const FolderHoverPreviewCacheKey &key)
{
    m_cache.insert(key, contents);
    touch(key);
    // A 33rd folder pushes out the key at the front, from the list and the hash together.
    while (m_cacheOrder.size() > cacheCapacity)
        m_cache.remove(m_cacheOrder.takeFirst());
}

#include "moc_FolderHoverPreviewStore.cpp"
