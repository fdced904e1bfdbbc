#include "pane/PaneViewModel.h"

#include "core/BrowsedArchives.h"
#include "core/ProgressCenter.h"
#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "git/PaneGitStatus.h"
#include "locations/ArchiveWorkspaceBackend.h"
#include "locations/ListingProgress.h"
#include "locations/LocationBackend.h"
#include "pane/PaneCommandSequence.h"
#include "pane/PaneTimeLimits.h"
#include "pane/archives/PaneArchives.h"
#include "pane/remote/EditWatch.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// How many entries a large folder shows before it is read whole: more rows than any window shows
// at once, built in two chunks of the reading's work.
constexpr qsizetype entriesSoFarCount = 1024;

// The locations of session texts as written; whether local folders still exist is tested later,
// off the GUI thread.
QList<QUrl> storedLocations(const QStringList &texts)
{
    QList<QUrl> locations;
    for (const QString &text : texts) {
        if (const QUrl location = StoredLocation::fromText(text); !location.isEmpty())
            locations.append(location);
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

// Those of `urls` that some item names: the few URLs are hashed, not the many items.
QSet<QUrl> listedAmong(const QSet<QUrl> &urls, const QList<FileItem> &items)
{
    const QSet<QString> wanted = locationsOf(urls);
    QSet<QString> found;
    for (const FileItem &item : items) {
        if (QString location = item.location(); wanted.contains(location))
            found.insert(std::move(location));
    }
    QSet<QUrl> listed;
    for (const QUrl &url : urls) {
        if (found.contains(FileItem::locationOf(url)))
            listed.insert(url);
    }
    return listed;
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<bool()> supersededTest(std::shared_ptr<std::atomic<qint64>> currentLoad, qint64 token)
{
    return [currentLoad = std::move(currentLoad), token] { return currentLoad->load() != token; };
}

// Sorts the listing in place: a large folder's records are never held twice.
std::function<QList<FileItem>()> sortWork(QList<FileItem> items, SortOrder order)
{
    return [items = std::move(items), order = std::move(order)]() mutable {
        ItemOrder::sort(items, order);
        return std::move(items);
    };
}

std::function<ItemOrder::Reordered()> resortWork(QList<FileItem> items, SortOrder order)
{
    return [items = std::move(items), order = std::move(order)] {
        return ItemOrder::sortedWithPreviousRows(items, order);
    };
}

// The listing `listed` of `folder` after a move: without the items that left or were replaced,
// with those that arrived in it (hidden ones only when shown), in `order`.
std::function<QList<FileItem>()> movedListingWork(QList<FileItem> listed, QList<QUrl> departed, QList<FileItem> arrived,
    QString folderPrefix, bool showHidden, SortOrder order)
{
    return [listed = std::move(listed), departed = std::move(departed), arrived = std::move(arrived),
               folderPrefix = std::move(folderPrefix), showHidden, order = std::move(order)] {
        QSet<QString> leaving;
        leaving.reserve(departed.size() + arrived.size());
        for (const QUrl &url : departed)
            leaving.insert(FileItem::locationOf(url));
        for (const FileItem &item : arrived)
            leaving.insert(item.location());
        QList<FileItem> moved;
        moved.reserve(listed.size() + arrived.size());
        for (const FileItem &item : listed) {
            if (!leaving.contains(item.location()))
                moved.append(item);
        }
        for (const FileItem &item : arrived) {
            const QString &location = item.location();
            const bool inFolder
                = location.startsWith(folderPrefix) && location.indexOf(QLatin1Char('/'), folderPrefix.size()) < 0;
            if (inFolder && (showHidden || !item.nameBytes().startsWith('.')))
                moved.append(item);
        }
        ItemOrder::sort(moved, order);
        return moved;
    };
}

} // namespace

struct PaneViewModel::LoadRequest {
    qint64 token = 0;
    QUrl folder;
    bool showHidden = false;
    SortOrder sortOrder;
    QSet<QUrl> urlsToSelect;
    std::shared_ptr<ListingProgress> progress;
};

PaneViewModel::PaneViewModel(const std::optional<PaneSessionSnapshot> &snapshot, QObject *parent,
    SFTPConnectionManager *connections, FirstListing firstListing)
    : QObject(parent)
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
    , m_commands(std::make_shared<PaneCommandSequence>())
    , m_entriesSoFarDelay(PaneTimeLimits::entriesSoFarDelay)
    , m_gitStatus(new PaneGitStatus(
          [this] {
              return PaneGitStatus::Location { m_currentURL, isRemoteLocation(), m_showingThisPC };
          },
          &GitRepositorySnapshot::load, this))
{
    connect(m_gitStatus, &PaneGitStatus::gitSnapshotChanged, this, &PaneViewModel::gitSnapshotChanged);
    connect(m_connections, &SFTPConnectionManager::serverConnected, this, [this](const QString &sessionKey) {
        if (m_disconnectedServer == sessionKey)
            reload();
    });
    m_currentURL = QUrl::fromLocalFile(QDir::homePath());
    if (snapshot) {
        if (const QUrl restored = StoredLocation::fromText(snapshot->path); !restored.isEmpty())
            m_currentURL = restored;
        m_showHidden = snapshot->showHidden;
        m_showInfoPanel = snapshot->showInfoPanel;
        m_showingThisPC = snapshot->showingThisPC;
        m_viewMode = snapshot->viewMode;
        m_backStack = storedLocations(snapshot->backPaths);
        m_forwardStack = storedLocations(snapshot->forwardPaths);
    }
    m_backend = backendFor(m_currentURL);
    if (firstListing == FirstListing::now)
        reload();
    else
        m_listingDeferred = true;
    if (snapshot)
        dropMissingRestoredLocations(this);
}

void PaneViewModel::listIfDeferred()
{
    if (m_listingDeferred)
        reload();
}

// The pane lists its restored folder meanwhile; if that folder is gone it goes home, unless the
// user has gone elsewhere first. Missing folders leave the history without a session save: the
// next start drops them again.
QCoro::Task<> PaneViewModel::dropMissingRestoredLocations(QPointer<PaneViewModel> pane)
{
    const QUrl restored = pane->m_currentURL;
    QList<QUrl> candidates = QList<QUrl> { restored } + pane->m_backStack + pane->m_forwardStack;
    candidates.removeIf([](const QUrl &url) { return !url.isLocalFile(); });
    SFTPConnectionManager *connections = pane->m_connections;
    QSet<QUrl> missing;
    for (const QUrl &url : std::as_const(candidates)) {
        if (missing.contains(url))
            continue;
        const std::optional<FileItem> item = co_await LocationBackend::forLocation(url, *connections)->lookUp(url);
        if (!pane)
            co_return;
        if (!item || !item->isBrowsableFolder())
            missing.insert(url);
    }
    if (missing.isEmpty())
        co_return;
    const auto isMissing = [&missing](const QUrl &url) { return missing.contains(url); };
    if (pane->m_backStack.removeIf(isMissing) + pane->m_forwardStack.removeIf(isMissing) > 0)
        Q_EMIT pane->historyChanged();
    if (missing.contains(restored) && pane->m_currentURL == restored) {
        pane->setCurrentURL(QUrl::fromLocalFile(QDir::homePath()));
        pane->reload();
    }
}

PaneViewModel::~PaneViewModel()
{
    // Reads still running see they are stale and stop early.
    m_currentLoad->store(-1);
    m_currentSearch->store(-1);
    // Watches outlive the pane; one waiting for an answer hears that none will come, once the
    // pane is gone (it would resume at once, inside this destructor).
    for (const RemoteEditConflictPrompt &prompt : std::as_const(m_remoteEditConflicts)) {
        if (std::shared_ptr<EditWatch> watch = m_remoteEditTasks.value(prompt.localURL))
            QMetaObject::invokeMethod(
                watch.get(), [watch] { watch->answer(std::nullopt); }, Qt::QueuedConnection);
    }
}

const QSet<QUrl> &PaneViewModel::selection() const
{
    if (m_selectsAll && m_selectedURLs.size() != m_items.size()) {
        m_selectedURLs.clear();
        m_selectedURLs.reserve(m_items.size());
        for (const FileItem &item : m_items)
            m_selectedURLs.insert(item.url());
    }
    return m_selectedURLs;
}

const QSet<QString> &PaneViewModel::selectedLocations() const
{
    if (!m_selectedLocations) {
        if (m_selectsAll)
            m_selectedLocations = locationsOf(m_items);
        else
            m_selectedLocations = locationsOf(m_selectedURLs);
    }
    return *m_selectedLocations;
}

void PaneViewModel::setSelection(const QSet<QUrl> &selection)
{
    if (!m_selectsAll && selection == m_selectedURLs)
        return;
    m_selectsAll = false;
    m_selectedURLs = selection;
    forgetSelectionDerivations();
    Q_EMIT selectionChanged();
}

void PaneViewModel::forgetSelectionDerivations()
{
    m_selectedLocations.reset();
    m_selectedRows.reset();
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

void PaneViewModel::setDisconnectedServer(const std::optional<QString> &sessionKey)
{
    if (sessionKey == m_disconnectedServer)
        return;
    m_disconnectedServer = sessionKey;
    Q_EMIT disconnectedServerChanged();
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
    m_backend = backendFor(url);
    // Elsewhere on the same server the pane still waits for it; its next listing tells.
    if (m_disconnectedServer && SFTPAddress::sessionKey(url) != m_disconnectedServer)
        setDisconnectedServer(std::nullopt);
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
        clearSearch();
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
    // Above a browsed archive's root lies the folder that holds the archive, not the private
    // folder of its workspace.
    const std::optional<BrowsedArchives::Place> place = BrowsedArchives::placeOf(m_currentURL);
    const bool atArchiveRoot = place && place->innerPath.isEmpty();
    navigate(LocationBackend::parentLocation(atArchiveRoot ? place->archive : m_currentURL));
}

void PaneViewModel::showThisPC()
{
    setSelection({});
    clearSearch();
    setShowingThisPC(true);
}

void PaneViewModel::returnToLocalFiles()
{
    if (!isRemoteLocation())
        return;
    cancelRemoteEditWatches();
    QList<QUrl> localBack;
    for (const QUrl &url : std::as_const(m_backStack)) {
        if (!LocationBackend::capabilitiesOf(url).remote)
            localBack.append(url);
    }
    const QUrl target = localBack.isEmpty() ? QUrl::fromLocalFile(QDir::homePath()) : localBack.takeLast();
    m_backStack = localBack;
    m_forwardStack.removeIf([](const QUrl &url) { return LocationBackend::capabilitiesOf(url).remote; });
    moveOutTo(target);
}

void PaneViewModel::forgetFolder(const QUrl &folder, const QUrl &refuge)
{
    const auto within = [&folder](const QUrl &url) { return StoredLocation::isWithin(url, folder); };
    const bool dropped = m_backStack.removeIf(within) + m_forwardStack.removeIf(within) > 0;
    if (within(m_currentURL)) {
        const QUrl target = StoredLocation::standardized(refuge);
        moveOutTo(target.isEmpty() || within(target) ? QUrl::fromLocalFile(QDir::homePath()) : target);
    } else if (dropped) {
        Q_EMIT historyChanged();
        Q_EMIT sessionSaveRequested();
    }
}

void PaneViewModel::moveOutTo(const QUrl &target)
{
    Q_EMIT historyChanged();
    setCurrentURL(target);
    setShowingThisPC(false);
    setSelection({});
    clearSearch();
    reload();
}

bool PaneViewModel::isRemoteLocation() const
{
    return m_backend->capabilities().remote;
}

std::shared_ptr<LocationBackend> PaneViewModel::backendFor(const QUrl &location) const
{
    return LocationBackend::forLocation(location, *m_connections);
}

void PaneViewModel::runCommand(std::function<QCoro::Task<>()> command)
{
    m_commands->run(std::move(command));
}

void PaneViewModel::selectAndReload(const QSet<QUrl> &selection)
{
    setSelection(selection);
    reload();
}

void PaneViewModel::registerArchiveEditSession(const ArchiveEditSession &session)
{
    m_archiveEditSessions.insert(session.workspaceURL, session);
}

bool PaneViewModel::isArchiveWorkspace() const
{
    return archiveEditSessionFor(*this, m_currentURL).has_value();
}

QString PaneViewModel::archiveWorkspaceRefusal()
{
    return tr("ZIP contents can only be changed by editing an existing file with Open or Open With.");
}

bool PaneViewModel::refusedInArchiveWorkspace()
{
    return refusedAtReadOnly({ m_currentURL });
}

// A ZIP workspace of this pane has its own text: its files do change, through Open.
bool PaneViewModel::refusedAtReadOnly(const QList<QUrl> &locations)
{
    for (const QUrl &location : locations) {
        if (archiveEditSessionFor(*this, location)) {
            setErrorMessage(archiveWorkspaceRefusal());
            return true;
        }
        if (LocationBackend::capabilitiesOf(location).readOnly) {
            setErrorMessage(ArchiveWorkspaceBackend::refusal());
            return true;
        }
    }
    return false;
}

bool PaneViewModel::refusedWhileOperationRuns()
{
    if (!ProgressCenter::shared().isRunning())
        return false;
    setErrorMessage(tr("Wait for the current file operation to finish."));
    return true;
}

std::function<void(const QString &)> PaneViewModel::errorReporter()
{
    return [pane = QPointer<PaneViewModel>(this)](const QString &message) {
        if (pane)
            pane->setErrorMessage(message);
    };
}

// The command bar and the status bar ask several times per change: the rows are matched once.
const QList<int> &PaneViewModel::selectedRows() const
{
    if (!m_selectedRows) {
        QList<int> rows;
        if (m_selectsAll) {
            rows.resize(m_items.size());
            std::iota(rows.begin(), rows.end(), 0);
        } else if (!m_selectedURLs.isEmpty()) {
            const QSet<QString> &wanted = selectedLocations();
            rows.reserve(qMin(wanted.size(), m_items.size()));
            // A click or a key selects one row: comparing each location with a few texts (length
            // first, then a memory compare) costs a fraction of hashing every location.
            constexpr qsizetype fewSelected = 4;
            const QList<QString> few = wanted.size() <= fewSelected ? wanted.values() : QList<QString>();
            for (int row = 0; row < m_items.size(); ++row) {
                const FileItem &item = m_items.at(row);
                const bool selected = few.isEmpty()
                    ? wanted.contains(item.location())
                    : std::any_of(few.cbegin(), few.cend(), [&item](const QString &one) { return item.isAt(one); });
                if (selected)
                    rows.append(row);
            }
        }
        m_selectedRows = std::move(rows);
    }
    return *m_selectedRows;
}

QList<FileItem> PaneViewModel::selectedItems() const
{
    if (m_selectsAll)
        return m_items;
    QList<FileItem> selected;
    selected.reserve(selectedRows().size());
    for (const int row : selectedRows())
        selected.append(m_items.at(row));
    return selected;
}

std::optional<FileItem> PaneViewModel::firstSelectedItem() const
{
    if (!hasSelection() || m_items.isEmpty())
        return std::nullopt;
    if (m_selectsAll)
        return m_items.first();
    const QList<int> &rows = selectedRows();
    return rows.isEmpty() ? std::nullopt : std::optional<FileItem>(m_items.at(rows.first()));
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

// One fact, not a set of 100,000 URLs: selecting a large folder costs nothing per item.
void PaneViewModel::selectAll()
{
    if (m_items.isEmpty()) {
        setSelection({});
        return;
    }
    if (m_selectsAll)
        return;
    m_selectsAll = true;
    m_selectedURLs.clear();
    forgetSelectionDerivations();
    Q_EMIT selectionChanged();
}

void PaneViewModel::reportErrors(const QStringList &lines)
{
    if (!lines.isEmpty())
        setErrorMessage(lines.join(QLatin1Char('\n')));
}

void PaneViewModel::reload(const QSet<QUrl> &urlsToSelect)
{
    m_listingDeferred = false;
    m_gitStatus->clearSnapshot();
    const qint64 token = ++m_loadToken;
    m_currentLoad->store(token);
    m_loadStarted.start();
    auto progress = std::make_shared<ListingProgress>();
    if (mayShowEntriesSoFar(m_currentURL)) {
        progress->firstCount = entriesSoFarCount;
        // Sorted on the reading thread, shown on this one.
        progress->firstEntries
            = [pane = QPointer<PaneViewModel>(this), token, order = m_sortOrder](QList<FileItem> items) {
                  ItemOrder::sort(items, order);
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [pane, token, order, items = std::move(items)]() mutable {
                          if (pane)
                              pane->showEntriesSoFar(std::move(items), token, order);
                      },
                      Qt::QueuedConnection);
              };
    }
    m_listingProgress = progress;
    loadFolder(this, m_backend,
        LoadRequest { token, m_currentURL, m_showHidden, m_sortOrder, urlsToSelect, std::move(progress) });
}

bool PaneViewModel::mayShowEntriesSoFar(const QUrl &folder) const
{
    return !m_tagFilter && !hasActiveSearch() && (m_items.isEmpty() || folder != m_listedFolder);
}

void PaneViewModel::showEntriesSoFar(QList<FileItem> &&sorted, qint64 token, const SortOrder &order)
{
    if (token != m_loadToken || token == m_shownLoadToken || order != m_sortOrder || !mayShowEntriesSoFar(m_currentURL))
        return;
    if (const qint64 wait = m_entriesSoFarDelay.count() - m_loadStarted.elapsed(); wait > 0) {
        QTimer::singleShot(wait, this, [this, token, order, sorted = std::move(sorted)]() mutable {
            showEntriesSoFar(std::move(sorted), token, order);
        });
        return;
    }
    m_listedFolder = m_currentURL;
    m_allItems = std::move(sorted);
    setShowsEntriesSoFar(true);
    publishWholeListing();
}

void PaneViewModel::setShowsEntriesSoFar(bool shows)
{
    if (shows == m_showsEntriesSoFar)
        return;
    m_showsEntriesSoFar = shows;
    if (!m_entriesSoFarCount) {
        m_entriesSoFarCount = new QTimer(this);
        m_entriesSoFarCount->setInterval(PaneTimeLimits::entriesSoFarCountInterval);
        connect(m_entriesSoFarCount, &QTimer::timeout, this, &PaneViewModel::countEntriesSoFar);
    }
    m_entriesReadSoFar = 0;
    if (shows) {
        m_entriesReadSoFar = qMax(m_allItems.size(), m_listingProgress->entriesRead.load(std::memory_order_relaxed));
        m_entriesSoFarCount->start();
    } else {
        m_entriesSoFarCount->stop();
    }
    Q_EMIT entriesSoFarChanged();
}

void PaneViewModel::countEntriesSoFar()
{
    const qsizetype read = qMax(m_allItems.size(), m_listingProgress->entriesRead.load(std::memory_order_relaxed));
    if (read == m_entriesReadSoFar)
        return;
    m_entriesReadSoFar = read;
    Q_EMIT entriesSoFarChanged();
}

void PaneViewModel::showMovedItems(const QList<QUrl> &departed, const QList<FileItem> &arrived)
{
    const QString folder = m_currentURL.toLocalFile();
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Arrivals in this folder written another way than its listing writes its items would be
    // other rows than a reload gives. They all share one folder.
    bool arrivalsFit = true;
    if (!arrived.isEmpty()) {
        const QString &first = arrived.first().location();
        const bool here = PathNames::parent(QDir::cleanPath(first)) == QDir::cleanPath(folder);
        arrivalsFit = !here || (first.startsWith(prefix) && first.indexOf(QLatin1Char('/'), prefix.size()) < 0);
    }
    if (!m_currentURL.isLocalFile() || showingThisPC() || m_listingFailed || m_shownLoadToken != m_loadToken
        || !arrivalsFit) {
        reload();
        return;
    }
    m_gitStatus->clearSnapshot();
    const qint64 token = ++m_loadToken;
    m_currentLoad->store(token);
    mergeMovedItems(
        this, LoadRequest { token, m_currentURL, m_showHidden, m_sortOrder, {}, {} }, departed, arrived, prefix);
}

QCoro::Task<> PaneViewModel::mergeMovedItems(QPointer<PaneViewModel> pane, LoadRequest request, QList<QUrl> departed,
    QList<FileItem> arrived, QString folderPrefix)
{
    QList<FileItem> moved = co_await awaitDetached(movedListingWork(pane->m_allItems, std::move(departed),
        std::move(arrived), folderPrefix, request.showHidden, request.sortOrder));
    if (!pane || pane->m_loadToken != request.token)
        co_return;
    pane->applyListing(std::move(moved), std::nullopt, request);
}

// The items are sorted on the thread pool too, in the order asked for at the start; a superseded
// request stops reading early and is dropped.
QCoro::Task<> PaneViewModel::loadFolder(
    QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, LoadRequest request)
{
    LocationListing listing;
    {
        // Gone before the sort: the reading's frames would still share the list, and the sort
        // in place would copy it.
        QCoro::Task<LocationListing> reading = backend->list(
            request.folder, request.showHidden, supersededTest(pane->m_currentLoad, request.token), request.progress);
        listing = co_await std::move(reading);
    }
    if (!pane || pane->m_loadToken != request.token)
        co_return;
    if (!listing.items.isEmpty()) {
        listing.items = co_await awaitDetached(sortWork(std::move(listing.items), request.sortOrder));
        if (!pane || pane->m_loadToken != request.token)
            co_return;
    }
    // Set first: the views that follow the items read it as they redraw.
    pane->setDisconnectedServer(
        listing.serverNotConnected ? SFTPAddress::sessionKey(request.folder) : std::optional<QString>());
    pane->applyListing(
        std::move(listing.items), listing.serverNotConnected ? std::nullopt : listing.errorText, request);
}

// A failed listing leaves the pane on its location with nothing listed and the reason shown (none
// while its server is not connected); a later reload tries again.
void PaneViewModel::applyListing(
    QList<FileItem> &&sorted, const std::optional<QString> &errorText, const LoadRequest &request)
{
    const bool unfiltered = !m_tagFilter && !hasActiveSearch();
    m_allItems = std::move(sorted);
    m_shownLoadToken = request.token;
    m_listedFolder = request.folder;
    setShowsEntriesSoFar(false);
    m_listingFailed = errorText.has_value() || m_disconnectedServer.has_value();
    setListingError(errorText);
    ++m_contentsRevision;
    Q_EMIT contentsRevisionChanged();
    if (m_listingFailed) {
        // Nothing is listed; a search still in its pause would otherwise publish the old
        // listing's results over the failure.
        cancelSearch();
        publishItems({});
    } else if (unfiltered) {
        // The background sort is good while the listing is shown as it is; an order chosen since
        // it started is applied by a re-sort of its own, also off this thread.
        endSearch();
        publishWholeListing();
        if (request.sortOrder != m_sortOrder)
            resortItems();
    } else {
        applyFilters();
    }
    selectListedURLs(request.urlsToSelect);
    // A folder that could not be read (perhaps on a stalled mount) is not asked again for git.
    if (!m_listingFailed)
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

void PaneViewModel::applyFilters()
{
    if (hasActiveSearch()) {
        startSearch();
        return;
    }
    endSearch();
    if (m_tagFilter) {
        publishItems(sortedItems(filteredByTag(m_allItems)));
        return;
    }
    m_allItems = sortedItems(m_allItems);
    publishWholeListing();
}

// An unchanged relisting keeps the rows shown, which then stand for the listing too.
void PaneViewModel::publishWholeListing()
{
    publishItems(m_allItems);
    m_allItems = m_items;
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
    // A re-sort still running sorts what was shown before these.
    ++m_sortToken;
    if (items != m_items) {
        // What was selected are the items listed then, not whatever is listed now.
        if (m_selectsAll) {
            selection();
            m_selectsAll = false;
            m_selectedLocations.reset();
        }
        m_items = items;
        m_selectedRows.reset();
        Q_EMIT itemsChanged();
    }
    if (m_selectsAll || m_selectedURLs.isEmpty())
        return;
    setSelection(listedAmong(m_selectedURLs, m_items));
}

void PaneViewModel::selectListedURLs(const QSet<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QSet<QUrl> shown = listedAmong(urls, m_items);
    if (!shown.isEmpty())
        setSelection(shown);
}

// The shown items are already filtered (by tag, or by the search): only their order changes.
void PaneViewModel::resortItems()
{
    sortShownItems(this, m_items, m_sortOrder, ++m_sortToken);
}

QCoro::Task<> PaneViewModel::sortShownItems(
    QPointer<PaneViewModel> pane, QList<FileItem> items, SortOrder order, qint64 token)
{
    ItemOrder::Reordered reordered = co_await awaitDetached(resortWork(std::move(items), std::move(order)));
    if (!pane || pane->m_sortToken != token)
        co_return;
    pane->publishReordered(std::move(reordered));
}

// The same items, so the selection stays as it is, select-all included.
void PaneViewModel::publishReordered(ItemOrder::Reordered &&reordered)
{
    if (std::is_sorted(reordered.previousRows.cbegin(), reordered.previousRows.cend()))
        return;
    if (m_allItems.isSharedWith(m_items))
        m_allItems = reordered.items;
    // Selected rows move with their items: no location is matched again.
    if (m_selectedRows && !m_selectsAll && reordered.previousRows.size() == m_items.size()) {
        std::vector<bool> wasSelected(size_t(m_items.size()), false);
        for (const int row : std::as_const(*m_selectedRows))
            wasSelected[size_t(row)] = true;
        QList<int> rows;
        rows.reserve(m_selectedRows->size());
        for (int row = 0; row < reordered.previousRows.size(); ++row) {
            if (wasSelected[size_t(reordered.previousRows.at(row))])
                rows.append(row);
        }
        m_selectedRows = std::move(rows);
    } else {
        m_selectedRows.reset();
    }
    m_items = std::move(reordered.items);
    m_previousRows = std::move(reordered.previousRows);
    Q_EMIT itemsChanged();
    m_previousRows.clear();
}

#include "moc_PaneViewModel.cpp"
