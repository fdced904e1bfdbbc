#pragma once

#include <QSet>
#include <QUrl>

class FilePaneView;
class QMenu;

// The contents of a pane's menus: the item context menu (also the menu of the list's empty area,
// with no targets) and the command bar's Move, Utilities, More and Share menus. Every entry runs a
// command of the command table on the pane of `view`; the menus keep no state and are filled
// again each time they open, so enabled states, sections and titles follow the pane, the stores
// and the tabs.
// Entries whose feature is not in this build are left out; those being built elsewhere show
// disabled.
namespace PaneMenus {

// The item context menu for `targets`, in five groups: open and inspect; edit; tools (tags,
// favourites, the server entries on an SFTP folder); archives; the current folder.
void fillItemMenu(QMenu &menu, FilePaneView &view, const QSet<QUrl> &targets);
// The other pane, the favourite and recent folders that can take the selection, and "Choose
// Folder…". The whole menu is disabled by the bar while the selection is empty.
void fillMoveMenu(QMenu &menu, FilePaneView &view);
// The tool windows that look at the pane's folder or selection. The bar disables the whole menu
// on a server folder.
void fillUtilitiesMenu(QMenu &menu, FilePaneView &view);
// Sort, View, hidden files, the folder's desktop commands and Theme.
void fillMoreMenu(QMenu &menu, FilePaneView &view);
// The command bar's menu on a server folder: upload, compare and sync, PHP hash, terminal, permissions.
void fillSFTPMenu(QMenu &menu, FilePaneView &view);
void fillShareMenu(QMenu &menu, FilePaneView &view);
// Folder, the new-file templates, Tab.
void fillNewMenu(QMenu &menu, FilePaneView &view);

} // namespace PaneMenus
