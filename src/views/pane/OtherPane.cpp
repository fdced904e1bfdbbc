/*
 * Finds the pane opposite a given one and decides whether its folder can receive that pane's
 * items. otherPaneDestination builds on otherPane, so a pane outside the selected tab gets no
 * destination. Nothing is cached, and a local folder costs a stat on the calling thread.
 */
#include "views/pane/OtherPane.h"

#include "core/ExplorerTab.h"
#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"

#include <QFileInfo>

PaneViewModel *otherPane(const TabsModel &tabs, const PaneViewModel &pane)
{
    const ExplorerTab *tab = tabs.selectedTab();
    if (!tab || !tab->dualPane())
        return nullptr;
    if (tab->leftPane() == &pane)
        return tab->rightPane();
    if (tab->rightPane() == &pane)
        return tab->leftPane();
    return nullptr;
}

std::optional<QUrl> otherPaneDestination(const TabsModel &tabs, const PaneViewModel &pane)
{
    const PaneViewModel *other = otherPane(tabs, pane);
    if (!other || other->showingThisPC())
        return std::nullopt;
    const QUrl &folder = other->currentURL();
    if (SFTPAddress::isSFTPURL(folder)) {
        // Remote addresses are compared as they stand, with no check that the folder exists.
        if (folder == pane.currentURL())
            return std::nullopt;
        return folder;
    }
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir())
        return std::nullopt;
    // Standardizing both sides keeps two spellings of one folder from passing as source and
    // destination.
    if (StoredLocation::standardized(folder) == StoredLocation::standardized(pane.currentURL()))
        return std::nullopt;
    return folder;
}
