/*
 * Fills a pane's menus from the command table. Each fill function clears its menu, takes one
 * CommandContext from the view and appends entries through addCommand and insertCommand, which
 * read title and enabled state at that moment and bind the command to its own copy of the context.
 * Entries that differ only in a value, such as a tag, a sort field or a destination, share one
 * command and carry the value as the context's argument. Two lists come from work awaited in
 * coroutines, the applications for Open With and the quick move folders, so those rows can appear
 * after the fill function has returned.
 */
#include "views/pane/PaneMenus.h"

#include "app/AppTheme.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "commands/Commands.h"
#include "core/FavoritesStore.h"
#include "core/FileTag.h"
#include "core/RecentLocationsStore.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/ExplorerTab.h"
#include "pane/ItemOrder.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/DetachedTask.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/MoveDestinations.h"
#include "views/pane/NewFileTemplate.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace {

// Gives the free functions here a tr() whose translation context is "PaneMenus"; changing that
// name would detach the existing translations.
struct PaneMenusText {
    Q_DECLARE_TR_FUNCTIONS(PaneMenus)
};

// Taken from the menu's own palette, so symbols have the colour of the text beside them.
QColor symbolColor(const QMenu &menu)
{
    return menu.palette().color(QPalette::WindowText);
}

// Takes the context by value: the caller's copy keeps its old argument, so one context can serve a
// whole loop of entries.
CommandContext withArgument(CommandContext context, const QVariant &argument)
{
    context.argument = argument;
    return context;
}

// An entry running `id` in `context` before `before` (last without), enabled as the command says;
// titled `title` when given, else with the command's title.
QAction *insertCommand(QMenu &menu, QAction *before, CommandID id, const CommandContext &context,
    const QString &title = {}, const QString &symbol = {}, const QColor &symbolTint = {})
{
    // No mnemonics: an "&" in a title ("Compare, Sync & More…") is part of it.
    auto *action = new QAction(
        QString(title.isEmpty() ? Commands::title(id) : title).replace(QLatin1Char('&'), QStringLiteral("&&")), &menu);
    // Without a symbol the entry has no icon, and an invalid tint falls back to the menu's text
    // colour.
    if (!symbol.isEmpty())
        action->setIcon(Symbols::icon(symbol, symbolTint.isValid() ? symbolTint : symbolColor(menu)));
    // Read once, while filling: an entry does not follow later changes until the menu is filled
    // again.
    action->setEnabled(Commands::isEnabled(id, context));
    // The context is captured by value because the fill function's local one is gone by the time
    // the entry is triggered.
    QObject::connect(action, &QAction::triggered, &menu, [id, context] { Commands::run(id, context); });
    menu.insertAction(before, action);
    return action;
}

// Appends: QWidget::insertAction with a null `before` puts the action at the end.
QAction *addCommand(QMenu &menu, CommandID id, const CommandContext &context, const QString &title = {},
    const QString &symbol = {}, const QColor &symbolTint = {})
{
    return insertCommand(menu, nullptr, id, context, title, symbol, symbolTint);
}

// The applications that can open `item`, the default first: read off the GUI thread, they fill
// the submenu when they arrive (a submenu replaced meanwhile is left alone).
QCoro::Task<> fillOpenWithMenu(QPointer<QMenu> submenu, CommandContext context, FileItem item)
{
    // The parameters are values and a QPointer, not references, because the caller returns at this
    // suspension and its locals end while the coroutine goes on.
    const QList<DesktopApplication> applications = co_await PaneViewModel::openWithApplications(item);
    if (!submenu)
        co_return;
    for (const DesktopApplication &application : applications) {
        // The application's id travels as the argument; the name is only shown, and the id stands
        // in for it when the name is empty.
        QAction *entry = addCommand(*submenu, CommandID::openWith, withArgument(context, application.id),
            application.name.isEmpty() ? application.id : application.name);
        if (!application.iconName.isEmpty())
            entry->setIcon(QIcon::fromTheme(application.iconName));
    }
}

// The argument is the template's position in allCases(), not the template itself, so the number
// has a meaning only against that same list in the same order.
void addNewFileEntries(QMenu &menu, const CommandContext &context)
{
    const QList<NewFileTemplate> &kinds = NewFileTemplates::allCases();
    for (qsizetype index = 0; index < kinds.size(); ++index) {
        addCommand(menu, CommandID::beginNewFile, withArgument(context, int(index)),
            NewFileTemplates::title(kinds.at(index)), NewFileTemplates::systemImage(kinds.at(index)));
    }
}

// The first listed item whose URL is in `targets`.
std::optional<FileItem> firstListed(const PaneViewModel &pane, const QSet<QUrl> &targets)
{
    for (const FileItem &item : pane.items()) {
        if (targets.contains(item.url()))
            return item;
    }
    return std::nullopt;
}

// A link is judged by its target alone: one to an existing file qualifies, one to a folder or to
// nothing does not. Anything else qualifies unless it is a directory.
bool isOpenableWithAnotherApplication(const FileItem &item)
{
    if (item.isSymbolicLink)
        return item.symlinkTargetExists && !item.symlinkTargetIsDirectory;
    return !item.isDirectory;
}

// Each tag entry passes the tag's raw value to the same command; "Remove Tag" passes an empty
// string in its place.
void addTagMenu(QMenu &menu, const CommandContext &context)
{
    QMenu *tags = menu.addMenu(PaneMenusText::tr("Tag"));
    for (FileTag tag : FileTags::allCases()) {
        addCommand(*tags, CommandID::tag, withArgument(context, FileTags::rawValue(tag)), FileTags::title(tag),
            QStringLiteral("circle.fill"), FileTags::color(tag));
    }
    tags->addSeparator();
    addCommand(*tags, CommandID::tag, withArgument(context, QString()), PaneMenusText::tr("Remove Tag"));
}

// Every row goes directly in front of the same `before`, so the rows keep the order of
// `destinations`: for A and B the menu reads section, A, B, `before`. An empty list returns first,
// which avoids a heading with nothing under it.
void insertMoveRows(QMenu &menu, QAction *before, const CommandContext &context, const QString &section,
    const QList<QUrl> &destinations, const QString &symbol)
{
    if (destinations.isEmpty())
        return;
    menu.insertSection(before, section);
    // Inserted once: an entry moved within a menu loses what its triggering was connected to.
    for (const QUrl &destination : destinations) {
        insertCommand(menu, before, CommandID::moveTo, withArgument(context, destination),
            MoveDestinations::locationTitle(destination), symbol);
    }
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<QSet<QString>()> folderLookup(QList<QUrl> candidates)
{
    // The lambda holds its own copy of the list, as it is run later by awaitDetached, after this
    // function has returned.
    return [candidates] { return MoveDestinations::existingFolders(candidates); };
}

// The favourites and recent folders join the Move menu above `before` once the disk has said
// which of them are folders: one of them may sit on a stalled mount. A menu filled again
// meanwhile has lost `before` and is left alone.
QCoro::Task<> insertQuickMoveRows(QPointer<QMenu> menu, QPointer<QAction> before, CommandContext context,
    QList<QUrl> favorites, QList<QUrl> recents, QUrl current)
{
    // One lookup covers both lists, and its result then filters each of them separately. Neither
    // pointer may be used after this line without the check below, since the menu can be cleared
    // or destroyed during the wait.
    const QSet<QString> folders = co_await awaitDetached(folderLookup(favorites + recents));
    if (!menu || !before)
        co_return;
    // Favourites first: both calls insert in front of the same action, so the later group ends up
    // below the earlier one.
    insertMoveRows(*menu, before, context, PaneMenusText::tr("Favorites"),
        MoveDestinations::quickMoveDestinations(favorites, current, folders), QStringLiteral("star.fill"));
    insertMoveRows(*menu, before, context, PaneMenusText::tr("Recent folders"),
        MoveDestinations::quickMoveDestinations(recents, current, folders), QStringLiteral("clock.arrow.circlepath"));
}

} // namespace

namespace PaneMenus {

// With no targets the function still runs to the end. `first` is then empty, which leaves out Open
// With, and the commands decide from the context which of the entries stay enabled.
void fillItemMenu(QMenu &menu, FilePaneView &view, const QSet<QUrl> &targets)
{
    menu.clear();
    PaneViewModel &pane = view.vm();
    const CommandContext context = view.commandContext(targets);
    const bool remote = pane.isRemoteLocation();
    // First in the order of the listing; a QSet has no order of its own to go by.
    const std::optional<FileItem> first = firstListed(pane, targets);
    // Both conditions are needed: a single target that is no longer listed has no FileItem to
    // read, and `*first` below relies on there being one.
    const bool single = targets.size() == 1 && first.has_value();

    // Open and inspect.
    addCommand(menu, CommandID::openSelection, context, PaneMenusText::tr("Open"));
    // isAvailable decides whether the entry exists at all, while isEnabled in insertCommand only
    // greys it out.
    if (Commands::isAvailable(CommandID::uninstallApps, context)) {
        addCommand(menu, CommandID::uninstallApps, context, PaneMenusText::tr("Uninstall App…"),
            QStringLiteral("app.badge.minus"));
    }
    addCommand(menu, CommandID::quickLook, context, PaneMenusText::tr("Quick Look"));
    addCommand(menu, CommandID::calculateChecksums, context);
    addCommand(menu, CommandID::openInHexEditor, context);
    addCommand(menu, CommandID::compareFiles, context, PaneMenusText::tr("Compare with Other Pane…"));
    // The cheap tests come first, so the assessment runs only for local items among the targets,
    // and the scan stops at the first one flagged. With no targets nothing matches and the
    // quarantine entry is left out.
    const bool hasFlaggedLocalItem = std::any_of(pane.items().cbegin(), pane.items().cend(), [&](const FileItem &item) {
        return targets.contains(item.url()) && item.isLocal() && suspiciousFileAssessment(item).has_value();
    });
    if (hasFlaggedLocalItem)
        addCommand(menu, CommandID::quarantine, context);
    addCommand(menu, CommandID::share, context);
    addCommand(menu, CommandID::print, context);

    // Edit.
    if (single && isOpenableWithAnotherApplication(*first))
        fillOpenWithMenu(menu.addMenu(PaneMenusText::tr("Open With")), context, *first);
    menu.addSeparator();
    addCommand(menu, CommandID::cut, context, PaneMenusText::tr("Cut"));
    addCommand(menu, CommandID::copy, context, PaneMenusText::tr("Copy"));
    addCommand(menu, CommandID::paste, context, PaneMenusText::tr("Paste"));
    addCommand(menu, CommandID::move, context, PaneMenusText::tr("Move to…"));
    menu.addSeparator();
    addCommand(menu, CommandID::rename, context, PaneMenusText::tr("Rename"));
    addCommand(menu, CommandID::batchRename, context);
    addCommand(menu, CommandID::delete_, context, PaneMenusText::tr("Delete"));

    // Tools.
    addCommand(menu, CommandID::secureDelete, context, PaneMenusText::tr("Secure Delete…"));
    addCommand(menu, CommandID::copyPath, context, PaneMenusText::tr("Copy Path"));
    addTagMenu(menu, context);
    if (remote) {
        menu.addSeparator();
        QMenu *download = menu.addMenu(PaneMenusText::tr("Download"));
        // Both entries act on the targets, so with none the submenu cannot be opened.
        download->setEnabled(!targets.isEmpty());
        addCommand(*download, CommandID::downloadToFolder, context);
        // A ZIP is for several items; one is downloaded as it is.
        QAction *zip = addCommand(*download, CommandID::downloadAsZip, context);
        // This can only narrow the command's own state: with one target the entry is disabled
        // whatever the command says, with two it stays as insertCommand set it.
        zip->setEnabled(zip->isEnabled() && targets.size() >= 2);
        addCommand(menu, CommandID::remotePermissions, context);
        addCommand(menu, CommandID::openSFTPTerminal, context, PaneMenusText::tr("Open SSH Terminal…"));
        addCommand(menu, CommandID::uploadToSFTP, context, PaneMenusText::tr("Upload Files or Folders…"));
        addCommand(menu, CommandID::sftpFolderSync, context);
        addCommand(menu, CommandID::generatePHPPasswordHash, context);
    }
    if (Commands::isAvailable(CommandID::toggleFavorite, context)) {
        const bool favorite = FavoritesStore::shared().contains(first->url());
        addCommand(menu, CommandID::toggleFavorite, context,
            favorite ? PaneMenusText::tr("Remove from Favorites") : PaneMenusText::tr("Add to Favorites"));
    }
    addCommand(menu, CommandID::getInfo, context);

    // Archives.
    menu.addSeparator();
    addCommand(menu, CommandID::compress, context);
    if (remote) {
        QMenu *extract = menu.addMenu(PaneMenusText::tr("Extract Archive on Server"));
        // The submenu takes the state of the plain extraction, so while that is disabled the
        // replacing variant cannot be reached either.
        extract->setEnabled(Commands::isEnabled(CommandID::extractOnServer, context));
        addCommand(*extract, CommandID::extractOnServer, context);
        addCommand(*extract, CommandID::extractOnServerReplacing, context);
    } else {
        addCommand(menu, CommandID::extractArchive, context);
        addCommand(menu, CommandID::analyzeFolderSpace, context);
        addCommand(menu, CommandID::inspectArchive, context, PaneMenusText::tr("Inspect Archive Contents…"));
    }

    // The current folder.
    menu.addSeparator();
    // These entries are added for local and server folders alike, and also when there are no
    // targets.
    addCommand(menu, CommandID::beginNewFolder, context, PaneMenusText::tr("New folder"));
    addNewFileEntries(*menu.addMenu(PaneMenusText::tr("New file")), context);
    addCommand(menu, CommandID::openInTerminal, context);
    addCommand(menu, CommandID::showInFileManager, context);
}

// Everything but the quick rows is in place when this returns; insertQuickMoveRows adds those
// above the separator later.
void fillMoveMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    PaneViewModel &pane = view.vm();
    const CommandContext context = view.commandContext();
    const ExplorerTab *tab = view.tabs().tabOf(pane);
    // No tab for the pane, or no destination from the tab, gives an empty optional, and the
    // section with its move and copy entries is left out.
    if (const std::optional<QUrl> other = tab ? tab->otherPaneDestination(pane) : std::nullopt) {
        menu.addSection(MoveDestinations::locationTitle(*other));
        addCommand(menu, CommandID::moveAcross, context, PaneMenusText::tr("Move to the other pane"),
            QStringLiteral("arrow.right.square"));
        addCommand(menu, CommandID::copyAcross, context, PaneMenusText::tr("Copy to the other pane"),
            QStringLiteral("doc.on.doc"));
    }
    // Kept as the marker for the quick rows: they are inserted in front of it, which places them
    // after the other pane's entries and before "Choose Folder…". Clearing the menu deletes it,
    // and that is how a lookup that finishes late finds out it has nothing to fill.
    QAction *quickRowsEnd = menu.addSeparator();
    addCommand(
        menu, CommandID::move, context, PaneMenusText::tr("Choose Folder…"), QStringLiteral("folder.badge.plus"));
    // The lists and the current folder are passed as they are now; the coroutine does not read the
    // stores or the pane again after its wait.
    insertQuickMoveRows(&menu, quickRowsEnd, context, FavoritesStore::shared().favorites(),
        RecentLocationsStore::shared().locations(), pane.currentURL());
}

// The empty title passed with each entry makes insertCommand use the command's own title; it is
// there only to reach the symbol parameter.
void fillUtilitiesMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    const CommandContext context = view.commandContext();
    addCommand(menu, CommandID::analyzeFolderSpace, context, {}, QStringLiteral("internaldrive"));
    addCommand(menu, CommandID::inspectArchive, context, {}, QStringLiteral("doc.zipper"));
    menu.addSeparator();
    addCommand(menu, CommandID::productivityTools, context, {}, QStringLiteral("wand.and.stars"));
    addCommand(menu, CommandID::compareFiles, context, {}, QStringLiteral("rectangle.split.2x1"));
    addCommand(menu, CommandID::openSecureVault, context, {}, QStringLiteral("lock.shield"));
}

// The titles given here for upload and terminal match those of the remote part of fillItemMenu;
// the other entries use the command's title.
void fillSFTPMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    const CommandContext context = view.commandContext();
    addCommand(menu, CommandID::uploadToSFTP, context, PaneMenusText::tr("Upload Files or Folders…"));
    addCommand(menu, CommandID::sftpFolderSync, context);
    menu.addSeparator();
    addCommand(menu, CommandID::generatePHPPasswordHash, context);
    addCommand(menu, CommandID::openSFTPTerminal, context, PaneMenusText::tr("Open SSH Terminal…"));
    addCommand(menu, CommandID::remotePermissions, context);
}

// The sort field, view mode and theme are each passed as the int value of their enum, so the
// commands have to convert back from the same enum.
void fillMoreMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    PaneViewModel &pane = view.vm();
    const CommandContext context = view.commandContext();

    QMenu *sort = menu.addMenu(PaneMenusText::tr("Sort"));
    const std::pair<SortField, QString> sortKeys[] = {
        { SortField::name, PaneMenusText::tr("Name") },
        { SortField::dateModified, PaneMenusText::tr("Date modified") },
        { SortField::kindDescription, PaneMenusText::tr("Type") },
        { SortField::size, PaneMenusText::tr("Size") },
    };
    for (const auto &[field, title] : sortKeys)
        addCommand(*sort, CommandID::sortBy, withArgument(context, int(field)), title);

    // The presentations built so far; the others join the picker when they are.
    QMenu *viewMenu = menu.addMenu(PaneMenusText::tr("View"));
    const std::tuple<ViewMode, QString, const char *> modes[] = {
        { ViewMode::list, PaneMenusText::tr("List"), "list.bullet" },
        { ViewMode::icons, PaneMenusText::tr("Icons"), "square.grid.2x2" },
        { ViewMode::gallery, PaneMenusText::tr("Gallery"), "photo.on.rectangle.angled" },
        { ViewMode::columns, PaneMenusText::tr("Columns"), "rectangle.split.3x1" },
    };
    for (const auto &[mode, title, symbol] : modes) {
        QAction *entry = addCommand(
            *viewMenu, CommandID::setViewMode, withArgument(context, int(mode)), title, QLatin1String(symbol));
        entry->setCheckable(true);
        // Compared with this pane's mode, so in icons mode "Icons" alone is ticked.
        entry->setChecked(pane.viewMode() == mode);
    }
    menu.addSeparator();

    // The title names what a click will do and the symbol shows the present state: while hidden
    // files are shown it reads "Hide hidden files" beside an open eye.
    const bool showsHidden = view.tabs().selectedTabShowsHidden();
    addCommand(menu, CommandID::toggleHiddenFiles, context,
        showsHidden ? PaneMenusText::tr("Hide hidden files") : PaneMenusText::tr("Show hidden files"),
        showsHidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"));
    addCommand(menu, CommandID::openInTerminal, context);
    addCommand(menu, CommandID::showInFileManager, context);
    if (pane.isRemoteLocation()) {
        menu.addSeparator();
        addCommand(menu, CommandID::openSFTPTerminal, context, PaneMenusText::tr("SSH Terminal…"));
        addCommand(menu, CommandID::remotePermissions, context);
    }
    menu.addSeparator();

    QMenu *theme = menu.addMenu(PaneMenusText::tr("Theme"));
    // A QActionGroup is exclusive by default, so ticking one theme unticks the others. The submenu
    // is its parent and deletes it.
    auto *choices = new QActionGroup(theme);
    for (AppTheme kind : { AppTheme::Auto, AppTheme::Light, AppTheme::Dark, AppTheme::Glass }) {
        QAction *entry
            = addCommand(*theme, CommandID::setTheme, withArgument(context, int(kind)), AppThemes::displayName(kind));
        entry->setCheckable(true);
        entry->setChecked(ThemeManager::shared().theme() == kind);
        choices->addAction(entry);
    }
}

// Both entries act on the view's default context, not on a given set of targets as in
// fillItemMenu.
void fillShareMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    const CommandContext context = view.commandContext();
    addCommand(menu, CommandID::share, context);
    addCommand(menu, CommandID::print, context);
}

void fillNewMenu(QMenu &menu, FilePaneView &view)
{
    menu.clear();
    const CommandContext context = view.commandContext();
    // Fetched here because the "File" submenu's icon is made directly and does not pass through
    // insertCommand, which would have supplied this colour itself.
    const QColor tint = symbolColor(menu);
    addCommand(
        menu, CommandID::beginNewFolder, context, PaneMenusText::tr("Folder"), QStringLiteral("folder.fill"), tint);
    QMenu *files = menu.addMenu(Symbols::icon(QStringLiteral("doc"), tint), PaneMenusText::tr("File"));
    addNewFileEntries(*files, context);
    menu.addSeparator();
    addCommand(menu, CommandID::newTab, context, PaneMenusText::tr("Tab"), QStringLiteral("plus"), tint);
}

} // namespace PaneMenus
