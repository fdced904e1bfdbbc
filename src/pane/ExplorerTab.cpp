#include "pane/ExplorerTab.h"

#include "core/LocationVisits.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "pane/PaneViewModel.h"
#include "platform/PathNames.h"

#include <QPointer>

ExplorerTab::ExplorerTab(const std::optional<TabSessionSnapshot> &snapshot, RecoveryManager &recovery,
    RecentLocationsStore &recents, QObject *parent, bool shown)
    : QObject(parent)
    , m_recovery(recovery)
    , m_recents(recents)
    , m_id(snapshot ? snapshot->id : QUuid::createUuid())
    , m_dualPane(snapshot ? snapshot->dualPane : true)
    , m_activePane(snapshot && snapshot->activePane > 0 ? 1 : 0)
    , m_shown(shown)
{
    // The right pane keeps its place while the tab shows one pane; it lists once it shows.
    m_leftPane = makePane(snapshot ? std::optional(snapshot->left) : std::nullopt, shown);
    m_rightPane = makePane(snapshot ? std::optional(snapshot->right) : std::nullopt, shown && m_dualPane);
}

void ExplorerTab::show()
{
    m_shown = true;
    m_leftPane->listIfDeferred();
    if (m_dualPane)
        m_rightPane->listIfDeferred();
}

PaneViewModel *ExplorerTab::makePane(const std::optional<PaneSessionSnapshot> &snapshot, bool listed)
{
    auto *pane = new PaneViewModel(
        snapshot, this, nullptr, listed ? PaneViewModel::FirstListing::now : PaneViewModel::FirstListing::whenShown);
    connect(pane, &PaneViewModel::sessionSaveRequested, &m_recovery, &RecoveryManager::scheduleSessionSave);
    connect(pane, &PaneViewModel::locationVisited, &m_recents, &RecentLocationsStore::recordVisit);
    // A saved server profile remembers the last folder a pane showed on it.
    connect(pane, &PaneViewModel::locationVisited, &LocationVisits::shared(), &LocationVisits::visited);
    // The starting folder counts as a visit; the pane announced none while it was being made.
    m_recents.recordVisit(pane->currentURL());
    return pane;
}

void ExplorerTab::setDualPane(bool dualPane)
{
    m_dualPane = dualPane;
    if (m_shown)
        show();
    didChange();
}

void ExplorerTab::setActivePane(int side)
{
    m_activePane = side;
    didChange();
}

PaneViewModel *ExplorerTab::commandPane() const
{
    return m_dualPane && m_activePane == 1 ? m_rightPane : m_leftPane;
}

void ExplorerTab::swapPanes()
{
    if (!m_dualPane)
        return;
    std::swap(m_leftPane, m_rightPane);
    didChange();
    didChange();
    setActivePane(m_activePane == 0 ? 1 : 0);
}

PaneViewModel *ExplorerTab::otherPane(const PaneViewModel &pane) const
{
    if (!m_dualPane)
        return nullptr;
    if (m_leftPane == &pane)
        return m_rightPane;
    if (m_rightPane == &pane)
        return m_leftPane;
    return nullptr;
}

std::optional<QUrl> ExplorerTab::otherPaneDestination(const PaneViewModel &pane) const
{
    const PaneViewModel *other = otherPane(pane);
    if (!other || other->showingThisPC())
        return std::nullopt;
    const QUrl &folder = other->currentURL();
    if (SFTPAddress::isSFTPURL(folder)) {
        if (folder == pane.currentURL())
            return std::nullopt;
        return folder;
    }
    // The other pane's own listing tells whether its folder is there: asking the disk here, at
    // every selection change, would hold the window on a stalled mount.
    if (!folder.isLocalFile() || other->listingFailed())
        return std::nullopt;
    if (StoredLocation::standardized(folder) == StoredLocation::standardized(pane.currentURL()))
        return std::nullopt;
    return folder;
}

void ExplorerTab::copyAcross(PaneViewModel &pane)
{
    const std::optional<QUrl> destination = otherPaneDestination(pane);
    if (!destination)
        return;
    QPointer<PaneViewModel> other(otherPane(pane));
    // A local job has every pane showing its destination list it again already: a second reload
    // would only drop the first one's reading.
    const bool remote = pane.isRemoteLocation() || SFTPAddress::isSFTPURL(*destination);
    pane.copySelectionTo(*destination, [other, remote](bool) {
        if (other && remote)
            other->reload({});
    });
}

void ExplorerTab::moveAcross(PaneViewModel &pane)
{
    const std::optional<QUrl> destination = otherPaneDestination(pane);
    QPointer<PaneViewModel> other(otherPane(pane));
    if (!destination || !other)
        return;
    // Where the moved items will be, so the other pane can select them once they are there.
    QSet<QUrl> moved;
    const bool remote = SFTPAddress::isSFTPURL(*destination);
    for (const FileItem &item : pane.selectedItems()) {
        const QUrl target = SFTPAddress::childLocation(*destination, PathNames::lastComponent(item.path()));
        moved.insert(remote ? target : StoredLocation::standardized(target));
    }
    pane.moveItemsTo(*destination, [other, moved](bool succeeded) {
        if (succeeded && other)
            other->reload(moved);
    });
}

TabSessionSnapshot ExplorerTab::sessionSnapshot() const
{
    TabSessionSnapshot snapshot;
    snapshot.id = m_id;
    snapshot.left = m_leftPane->sessionSnapshot();
    snapshot.right = m_rightPane->sessionSnapshot();
    snapshot.dualPane = m_dualPane;
    snapshot.activePane = m_activePane;
    return snapshot;
}

void ExplorerTab::didChange()
{
    Q_EMIT changed();
    m_recovery.scheduleSessionSave();
}

double tabAccentHue(const QUuid &id)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : SessionFormat::uuidText(id).toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return double(hash & 0xFFFFFFULL) / double(0xFFFFFF);
}

#include "moc_ExplorerTab.cpp"
