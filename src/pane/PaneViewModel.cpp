#include "pane/PaneViewModel.h"

#include "core/StoredLocation.h"
#include "git/PaneGitStatus.h"
#include "pane/LocalFolderListing.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The location a session text stands for: a remote location as written, a local path only while
// it is an existing folder.
std::optional<QUrl> restoredLocation(const QString &text)
{
    const QUrl location = StoredLocation::fromText(text);
    if (location.isEmpty() || (location.isLocalFile() && !QFileInfo(location.toLocalFile()).isDir()))
        return std::nullopt;
    return location;
}

QList<QUrl> restoredLocations(const QStringList &texts)
{
    QList<QUrl> locations;
    for (const QString &text : texts) {
        if (const auto location = restoredLocation(text))
            locations.append(*location);
    }
    return locations;
}

QSet<QString> locationsOf(const QList<FileItem> &items)
{
    QSet<QString> locations;
    locations.reserve(items.size());
    for (const FileItem &item : items)
        locations.insert(item.location());
    return locations;
}

QSet<QString> locationsOf(const QSet<QUrl> &urls)
{
    QSet<QString> locations;
    locations.reserve(urls.size());
    for (const QUrl &url : urls)
        locations.insert(FileItem::locationOf(url));
    return locations;
}

} // namespace

struct PaneViewModel::LoadRequest {
    qint64 token = 0;
    QString folder;
    bool showHidden = false;
    SortOrder sortOrder;
    QSet<QUrl> urlsToSelect;
};

struct PaneViewModel::LocalLoadResult {
    LocalFolderListing listing;
    QList<FileItem> sorted;
};

PaneViewModel::PaneViewModel(
    const std::optional<PaneSessionSnapshot> &snapshot, QObject *parent, SFTPConnectionManager *connections)
    : QObject(parent)
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
    , m_gitStatus(new PaneGitStatus(
          [this] {
              return PaneGitStatus::Location { m_currentURL, isRemoteLocation(), m_showingThisPC };
          },
          &GitRepositorySnapshot::load, this))
{
    connect(m_gitStatus, &PaneGitStatus::gitSnapshotChanged, this, &PaneViewModel::gitSnapshotChanged);
    m_currentURL = QUrl::fromLocalFile(QDir::homePath());
    if (snapshot) {
        if (const auto restored = restoredLocation(snapshot->path))
            m_currentURL = *restored;
        m_showHidden = snapshot->showHidden;
        m_showInfoPanel = snapshot->showInfoPanel;
        m_showingThisPC = snapshot->showingThisPC;
        m_viewMode = snapshot->viewMode;
        m_backStack = restoredLocations(snapshot->backPaths);
        m_forwardStack = restoredLocations(snapshot->forwardPaths);
    }
    reload();
}

PaneViewModel::~PaneViewModel()
{
    // Reads still running see they are stale and stop early.
    m_currentLoad->store(-1);
}

void PaneViewModel::setSelection(const QSet<QUrl> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void PaneViewModel::setSortOrder(const SortOrder &order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged();
    resortItems();
}

void PaneViewModel::setErrorMessage(const std::optional<QString> &message)
{
    m_errorFromListing = false;
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void PaneViewModel::setListingError(const std::optional<QString> &error)
{
    if (!error && !m_errorFromListing)
        return;
    setErrorMessage(error);
    m_errorFromListing = error.has_value();
}

void PaneViewModel::setShowHidden(bool show)
{
    if (show != m_showHidden) {
        m_showHidden = show;
        Q_EMIT showHiddenChanged();
        reload();
    }
    Q_EMIT sessionSaveRequested();
}

void PaneViewModel::setShowInfoPanel(bool show)
{
    if (show != m_showInfoPanel) {
        m_showInfoPanel = show;
        Q_EMIT showInfoPanelChanged();
    }
    Q_EMIT sessionSaveRequested();
}

void PaneViewModel::setViewMode(ViewMode mode)
{
    if (mode != m_viewMode) {
        m_viewMode = mode;
        Q_EMIT viewModeChanged();
    }
    Q_EMIT sessionSaveRequested();
}

void PaneViewModel::setShowingThisPC(bool showing)
{
    if (showing != m_showingThisPC) {
        m_showingThisPC = showing;
        Q_EMIT showingThisPCChanged();
    }
    Q_EMIT sessionSaveRequested();
}

void PaneViewModel::setCurrentURL(const QUrl &url)
{
    m_currentURL = url;
    Q_EMIT currentURLChanged();
    Q_EMIT sessionSaveRequested();
    Q_EMIT locationVisited(url);
}

PaneSessionSnapshot PaneViewModel::sessionSnapshot() const
{
    PaneSessionSnapshot snapshot;
    snapshot.path = StoredLocation::toText(m_currentURL);
    snapshot.showHidden = m_showHidden;
    snapshot.showInfoPanel = m_showInfoPanel;
    snapshot.showingThisPC = m_showingThisPC;
    snapshot.viewMode = m_viewMode;
    for (const QUrl &url : m_backStack)
        snapshot.backPaths.append(StoredLocation::toText(url));
    for (const QUrl &url : m_forwardStack)
        snapshot.forwardPaths.append(StoredLocation::toText(url));
    return snapshot;
}

void PaneViewModel::navigate(const QUrl &url)
{
    setShowingThisPC(false);
    const QUrl target = StoredLocation::standardized(url);
    if (!target.isEmpty() && target != m_currentURL) {
        m_backStack.append(m_currentURL);
        m_forwardStack.clear();
        Q_EMIT historyChanged();
        setCurrentURL(target);
        setSelection({});
    }
    reload();
}

void PaneViewModel::goBack()
{
    stepHistory(m_backStack, m_forwardStack);
}

void PaneViewModel::goForward()
{
    stepHistory(m_forwardStack, m_backStack);
}

void PaneViewModel::stepHistory(QList<QUrl> &from, QList<QUrl> &to)
{
    if (from.isEmpty())
        return;
    const QUrl target = from.takeLast();
    setShowingThisPC(false);
    to.append(m_currentURL);
    Q_EMIT historyChanged();
    setCurrentURL(target);
    setSelection({});
    reload();
}

bool PaneViewModel::canGoUp() const
{
    const QString path = m_currentURL.path();
    return !path.isEmpty() && path != QLatin1String("/");
}

void PaneViewModel::goUp()
{
    if (!canGoUp())
        return;
    QUrl parent = m_currentURL;
    parent.setPath(PathNames::parent(m_currentURL.path()));
    navigate(parent);
}

void PaneViewModel::showThisPC()
{
    setSelection({});
    setShowingThisPC(true);
}

void PaneViewModel::returnToLocalFiles()
{
    if (!isRemoteLocation())
        return;
    QList<QUrl> localBack;
    for (const QUrl &url : std::as_const(m_backStack)) {
        if (!SFTPConnectionManager::isSFTPURL(url))
            localBack.append(url);
    }
    const QUrl target = localBack.isEmpty() ? QUrl::fromLocalFile(QDir::homePath()) : localBack.takeLast();
    m_backStack = localBack;
    m_forwardStack.removeIf([](const QUrl &url) { return SFTPConnectionManager::isSFTPURL(url); });
    Q_EMIT historyChanged();
    setCurrentURL(target);
    setShowingThisPC(false);
    setSelection({});
    reload();
}

bool PaneViewModel::isRemoteLocation() const
{
    return SFTPConnectionManager::isSFTPURL(m_currentURL);
}

QList<FileItem> PaneViewModel::selectedItems() const
{
    QList<FileItem> selected;
    if (m_selection.isEmpty())
        return selected;
    const QSet<QString> wanted = locationsOf(m_selection);
    for (const FileItem &item : m_items) {
        if (wanted.contains(item.location()))
            selected.append(item);
    }
    return selected;
}

bool PaneViewModel::isApplicationFile(const FileItem &item)
{
    return !item.isDirectory && !item.isSymbolicLink
        && item.pathExtension().compare(QLatin1String("AppImage"), Qt::CaseInsensitive) == 0;
}

bool PaneViewModel::canUninstallSelection() const
{
    if (isRemoteLocation() || isArchiveWorkspace())
        return false;
    const QList<FileItem> selected = selectedItems();
    return !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), isApplicationFile);
}

void PaneViewModel::selectAll()
{
    QSet<QUrl> all;
    all.reserve(m_items.size());
    for (const FileItem &item : std::as_const(m_items))
        all.insert(item.url());
    setSelection(all);
}

void PaneViewModel::reportErrors(const QStringList &lines)
{
    if (!lines.isEmpty())
        setErrorMessage(lines.join(QLatin1Char('\n')));
}

void PaneViewModel::reload(const QSet<QUrl> &urlsToSelect)
{
    m_gitStatus->clearSnapshot();
    const qint64 token = ++m_loadToken;
    m_currentLoad->store(token);
    if (isRemoteLocation()) {
        LoadRequest request { token, QString(), m_showHidden, m_sortOrder, urlsToSelect };
        loadRemoteFolder(this, std::move(request), m_currentURL);
        return;
    }
    LoadRequest request { token, m_currentURL.toLocalFile(), m_showHidden, m_sortOrder, urlsToSelect };
    loadLocalFolder(this, std::move(request));
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<PaneViewModel::LocalLoadResult()> PaneViewModel::readAndSortWork(
    std::shared_ptr<std::atomic<qint64>> currentLoad, const LoadRequest &request)
{
    return [currentLoad = std::move(currentLoad), request] {
        const auto superseded = [&] { return currentLoad->load() != request.token; };
        LocalLoadResult loaded;
        loaded.listing = LocalFolderListing::read(request.folder, request.showHidden, superseded);
        if (!superseded())
            loaded.sorted = ItemOrder::sorted(loaded.listing.items, request.sortOrder);
        return loaded;
    };
}

QCoro::Task<> PaneViewModel::loadLocalFolder(QPointer<PaneViewModel> pane, LoadRequest request)
{
    auto work = readAndSortWork(pane->m_currentLoad, request);
    LocalLoadResult result = co_await awaitDetached(std::move(work));
    if (!pane || pane->m_loadToken != request.token)
        co_return;
    pane->applyLocalListing(std::move(result), request);
}

void PaneViewModel::applyLocalListing(LocalLoadResult &&result, const LoadRequest &request)
{
    m_allItems = std::move(result.listing.items);
    setListingError(result.listing.errorText);
    ++m_contentsRevision;
    Q_EMIT contentsRevisionChanged();
    // The background sort is only good while the order it used is still the pane's.
    if (request.sortOrder == m_sortOrder)
        publishItems(result.sorted);
    else
        applyFilters();
    selectListedURLs(request.urlsToSelect);
    refreshGitStatus();
}

const std::optional<GitRepositorySnapshot> &PaneViewModel::gitSnapshot() const
{
    return m_gitStatus->gitSnapshot();
}

std::optional<GitFileChange> PaneViewModel::gitChange(const FileItem &item) const
{
    return m_gitStatus->gitChange(item.url());
}

void PaneViewModel::refreshGitStatus()
{
    m_gitStatus->refreshGitStatus();
}

QCoro::Task<> PaneViewModel::loadRemoteFolder(QPointer<PaneViewModel> pane, LoadRequest request, QUrl folder)
{
    std::optional<QList<FileItem>> items;
    QString failure;
    try {
        QCoro::Task<QList<SFTPRemoteItem>> listing = pane->m_connections->listDirectory(folder, request.showHidden);
        const QList<SFTPRemoteItem> entries = co_await std::move(listing);
        QList<FileItem> converted;
        converted.reserve(entries.size());
        for (const SFTPRemoteItem &entry : entries)
            converted.append(FileItem::remote(entry.url, entry.name, entry.isDirectory, entry.isSymbolicLink,
                entry.size, entry.modificationDate, entry.permissions));
        items = std::move(converted);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!pane || pane->m_loadToken != request.token)
        co_return;
    pane->applyRemoteListing(items, failure, request);
}

void PaneViewModel::applyRemoteListing(
    const std::optional<QList<FileItem>> &items, const QString &failure, const LoadRequest &request)
{
    if (items) {
        m_allItems = *items;
        setListingError(std::nullopt);
        ++m_contentsRevision;
        Q_EMIT contentsRevisionChanged();
        applyFilters();
        selectListedURLs(request.urlsToSelect);
        return;
    }
    // The pane stays on the location with nothing listed and the reason shown; a later reload
    // tries again.
    m_allItems.clear();
    publishItems({});
    setListingError(failure);
    ++m_contentsRevision;
    Q_EMIT contentsRevisionChanged();
}

void PaneViewModel::applyFilters()
{
    publishItems(sortedItems(m_allItems));
}

QList<FileItem> PaneViewModel::sortedItems(const QList<FileItem> &items) const
{
    return ItemOrder::sorted(items, m_sortOrder);
}

bool PaneViewModel::itemPrecedes(const FileItem &a, const FileItem &b) const
{
    return ItemOrder::precedes(a, b, m_sortOrder);
}

void PaneViewModel::publishItems(const QList<FileItem> &items)
{
    if (items != m_items) {
        m_items = items;
        Q_EMIT itemsChanged();
    }
    if (m_selection.isEmpty())
        return;
    const QSet<QString> listed = locationsOf(m_items);
    QSet<QUrl> kept;
    for (const QUrl &url : std::as_const(m_selection)) {
        if (listed.contains(FileItem::locationOf(url)))
            kept.insert(url);
    }
    setSelection(kept);
}

void PaneViewModel::selectListedURLs(const QSet<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QSet<QString> listed = locationsOf(m_items);
    QSet<QUrl> shown;
    for (const QUrl &url : urls) {
        if (listed.contains(FileItem::locationOf(url)))
            shown.insert(url);
    }
    if (!shown.isEmpty())
        setSelection(shown);
}

void PaneViewModel::resortItems()
{
    publishItems(sortedItems(m_allItems));
}

#include "moc_PaneViewModel.cpp"
