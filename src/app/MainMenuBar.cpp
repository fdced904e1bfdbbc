/*
 * Assembles the menu bar from actions that already exist in the window's `CommandActions`, plus
 * two pickers bound to the shared theme and language managers. `create` builds the menus from left
 * to right, and `addCommands` fills each one and has the actions refreshed before it opens. The
 * pickers bypass the command actions: they call the manager's setter directly and take their check
 * marks from its signal.
 */
#include "app/MainMenuBar.h"

#include "app/LanguageManager.h"
#include "app/ThemeManager.h"
#include "commands/CommandActions.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// Gives the free functions here a `tr` with the context "MainMenuBar", under which translations of
// the menu titles are looked up.
struct MenuText {
    Q_DECLARE_TR_FUNCTIONS(MainMenuBar)
};

// Adds the window's actions of `ids` in order; a null entry is a separator. The menu rereads
// which commands are available before it opens.
void addCommands(QMenu *menu, CommandActions &actions, std::initializer_list<std::optional<CommandID>> ids)
{
    for (const std::optional<CommandID> &id : ids) {
        if (id)
            menu->addAction(actions.action(*id));
        else
            menu->addSeparator();
    }
    // The application menu is filled by two calls; the unique connection keeps the second from
    // causing another refresh at each opening.
    QObject::connect(menu, &QMenu::aboutToShow, &actions, &CommandActions::refresh, Qt::UniqueConnection);
}

// A submenu of exclusive choices that reads and writes one setting of a shared manager and
// follows its changes from elsewhere.
template<typename Value, std::size_t N, typename Manager>
void addPicker(QMenu *menu, const QString &title, const std::array<Value, N> &cases, QString (*rowTitle)(Value),
    QString (*rawValue)(Value), Manager &manager, Value (Manager::*current)() const, void (Manager::*choose)(Value),
    void (Manager::*changed)(Value))
{
    QMenu *picker = menu->addMenu(title);
    // Exclusive by default: checking one row unchecks the one checked before.
    auto *group = new QActionGroup(picker);
    for (Value value : cases) {
        QAction *action = picker->addAction(rowTitle(value));
        action->setCheckable(true);
        action->setChecked((manager.*current)() == value);
        action->setData(rawValue(value));
        group->addAction(action);
        // `triggered` follows a user's choice but not `setChecked`, so the update below doesn't
        // write the setting back. The manager is captured by reference and has to outlive the
        // menu, as the shared ones passed here are expected to.
        QObject::connect(action, &QAction::triggered, picker, [&manager, choose, value] { (manager.*choose)(value); });
        // Picking the `Ms` row calls `setLanguage(Ms)`; its signal then checks that row and
        // unchecks `System` and `En`, in the pickers of other windows too. With the action as
        // context, the connection ends when the menu is destroyed, while the manager lives on.
        QObject::connect(&manager, changed, action, [action, value](Value now) { action->setChecked(now == value); });
    }
}

QMenu *applicationMenu(QMenuBar *bar, CommandActions &actions)
{
    using enum CommandID;
    QMenu *menu = bar->addMenu(MenuText::tr("Corvalent"));
    // The closing separator here and the opening one in the second call set the two pickers apart
    // from the commands around them.
    addCommands(menu, actions, { about, checkForUpdates, std::nullopt, openSettings, sendFeedback, std::nullopt });
    addPicker(menu, MenuText::tr("Theme"), AppThemes::allCases, &AppThemes::displayName, &AppThemes::rawValue,
        ThemeManager::shared(), &ThemeManager::theme, &ThemeManager::setTheme, &ThemeManager::themeChanged);
    addPicker(menu, MenuText::tr("Language"), AppLanguages::allCases, &AppLanguages::pickerTitle,
        &AppLanguages::rawValue, LanguageManager::shared(), &LanguageManager::language, &LanguageManager::setLanguage,
        &LanguageManager::languageChanged);
    // Once the access item is hidden, two separators stand next to each other; `QMenu` collapses
    // such a run into one by default.
    addCommands(menu, actions, { std::nullopt, grantFileSystemAccess, std::nullopt, quit });
    // Linux has no such privacy setting: the item stays, hidden, for the commands that share it.
    actions.action(grantFileSystemAccess)->setVisible(false);
    return menu;
}

} // namespace

namespace MainMenuBar {

QMenuBar *create(CommandActions &actions, QWidget *parent)
{
    using enum CommandID;
    constexpr std::nullopt_t separator = std::nullopt;
    auto *bar = new QMenuBar(parent);
    applicationMenu(bar, actions);
    addCommands(bar->addMenu(MenuText::tr("File")), actions, { newTab, closeTab, separator, newFolder });
    // The text commands have ids of their own, apart from `cut`, `copy` and `paste` for files in
    // the next menu, so the two sets are separate actions.
    addCommands(bar->addMenu(MenuText::tr("Edit")), actions,
        { undoFileOperation, redoFileOperation, separator, cutText, copyText, pasteText, selectAllText, separator,
            search });
    addCommands(bar->addMenu(MenuText::tr("File Ops")), actions,
        { copy, cut, paste, separator, delete_, quarantine, secureDelete, copyPath, separator, compress, extractArchive,
            separator, toggleHiddenFiles, toggleInfoPanel });
    addCommands(bar->addMenu(MenuText::tr("Go")), actions,
        { back, forward, up, separator, openSelection, openInTerminal, showInFileManager, refresh, separator,
            quickLook });
    addCommands(bar->addMenu(MenuText::tr("Server")), actions,
        { connectToServer, separator, downloadToFolder, downloadAsZip, uploadToSFTP, separator, extractOnServer,
            extractOnServerReplacing, separator, openSFTPTerminal });
    return bar;
}

} // namespace MainMenuBar
