#include "app/MainMenuBar.h"

#include "app/LanguageManager.h"
#include "app/MenuCommands.h"
#include "app/ThemeManager.h"
#include "settings/AutoUpdateManager.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

struct MenuText {
    Q_DECLARE_TR_FUNCTIONS(MainMenuBar)
};

template<typename Slot>
QAction *addItem(QMenu *menu, const QString &title, const QKeySequence &shortcut, Slot slot)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, menu, slot);
    return action;
}

void addPaneItem(QMenu *menu, MenuCommands &commands, const QString &title, const QKeySequence &shortcut,
                 MenuCommands::PaneCommand command)
{
    addItem(menu, title, shortcut, [&commands, command] { commands.perform(command); });
}

// A submenu of exclusive choices that reads and writes one setting of a shared manager and
// follows its changes from elsewhere.
template<typename Value, std::size_t N, typename Manager>
void addPicker(QMenu *menu, const QString &title, const std::array<Value, N> &cases, QString (*rowTitle)(Value),
               QString (*rawValue)(Value), Manager &manager, Value (Manager::*current)() const,
               void (Manager::*choose)(Value), void (Manager::*changed)(Value))
{
    QMenu *picker = menu->addMenu(title);
    auto *group = new QActionGroup(picker);
    for (Value value : cases) {
        QAction *action = picker->addAction(rowTitle(value));
        action->setCheckable(true);
        action->setChecked((manager.*current)() == value);
        action->setData(rawValue(value));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, picker, [&manager, choose, value] { (manager.*choose)(value); });
        QObject::connect(&manager, changed, action, [action, value](Value now) { action->setChecked(now == value); });
    }
}

QMenu *applicationMenu(QMenuBar *bar, MenuCommands &commands)
{
    QMenu *menu = bar->addMenu(MenuText::tr("Corvalent"));
    addItem(menu, MenuText::tr("About Corvalent"), {}, [&commands] { commands.showAbout(); });
    AutoUpdateManager &updates = AutoUpdateManager::shared();
    QAction *check = addItem(menu, MenuText::tr("Check for Updates…"), {}, [&commands] { commands.checkForUpdates(); });
    check->setEnabled(updates.canCheckForUpdates());
    QObject::connect(&updates, &AutoUpdateManager::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    addItem(menu, MenuText::tr("Send Feedback…"), {}, [&commands] { commands.sendFeedback(); });
    menu->addSeparator();
    addPicker(menu, MenuText::tr("Theme"), AppThemes::allCases, &AppThemes::displayName, &AppThemes::rawValue,
              ThemeManager::shared(), &ThemeManager::theme, &ThemeManager::setTheme, &ThemeManager::themeChanged);
    addPicker(menu, MenuText::tr("Language"), AppLanguages::allCases, &AppLanguages::pickerTitle,
              &AppLanguages::rawValue, LanguageManager::shared(), &LanguageManager::language,
              &LanguageManager::setLanguage, &LanguageManager::languageChanged);
    menu->addSeparator();
    // Linux has no such privacy setting: the item stays, hidden, for the commands that share it.
    QAction *fullDiskAccess =
        addItem(menu, MenuText::tr("Grant File System Access…"), {}, [&commands] { commands.openFullDiskAccessSettings(); });
    fullDiskAccess->setVisible(false);
    menu->addSeparator();
    addItem(menu, MenuText::tr("Quit Corvalent"), QKeySequence(Qt::CTRL | Qt::Key_Q), [&commands] { commands.quit(); });
    return menu;
}

} // namespace

namespace MainMenuBar {

QMenuBar *create(MenuCommands &commands, QWidget *parent)
{
    using Pane = MenuCommands::PaneCommand;
    auto *bar = new QMenuBar(parent);
    applicationMenu(bar, commands);

    QMenu *file = bar->addMenu(MenuText::tr("File"));
    addItem(file, MenuText::tr("New Tab"), QKeySequence(Qt::CTRL | Qt::Key_T), [&commands] { commands.newTab(); });
    addItem(file, MenuText::tr("Close Tab"), QKeySequence(Qt::CTRL | Qt::Key_W), [&commands] { commands.closeTab(); });
    file->addSeparator();
    addPaneItem(file, commands, MenuText::tr("New Folder"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N), Pane::NewFolder);

    using TextCommand = MenuCommands::TextCommand;
    QMenu *edit = bar->addMenu(MenuText::tr("Edit"));
    addItem(edit, MenuText::tr("Undo File Operation"), QKeySequence(Qt::CTRL | Qt::Key_Z),
            [&commands] { commands.undoFileOperation(); });
    addItem(edit, MenuText::tr("Redo File Operation"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z),
            [&commands] { commands.redoFileOperation(); });
    edit->addSeparator();
    addItem(edit, MenuText::tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [&commands] { commands.performText(TextCommand::Cut); });
    addItem(edit, MenuText::tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [&commands] { commands.performText(TextCommand::Copy); });
    addItem(edit, MenuText::tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [&commands] { commands.performText(TextCommand::Paste); });
    addItem(edit, MenuText::tr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
            [&commands] { commands.performText(TextCommand::SelectAll); });

    QMenu *fileOps = bar->addMenu(MenuText::tr("File Ops"));
    addPaneItem(fileOps, commands, MenuText::tr("Copy"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C), Pane::Copy);
    addPaneItem(fileOps, commands, MenuText::tr("Cut"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_X), Pane::Cut);
    addPaneItem(fileOps, commands, MenuText::tr("Paste"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V), Pane::Paste);
    fileOps->addSeparator();
    addPaneItem(fileOps, commands, MenuText::tr("Delete"), QKeySequence(Qt::CTRL | Qt::Key_Backspace), Pane::Delete);
    addPaneItem(fileOps, commands, MenuText::tr("Copy Path"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_C), Pane::CopyPath);
    fileOps->addSeparator();
    addPaneItem(fileOps, commands, MenuText::tr("Toggle Hidden Files"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Period),
                Pane::ToggleHiddenFiles);
    addPaneItem(fileOps, commands, MenuText::tr("Toggle Info Panel"), QKeySequence(Qt::CTRL | Qt::Key_I), Pane::ToggleInfoPanel);

    QMenu *go = bar->addMenu(MenuText::tr("Go"));
    addPaneItem(go, commands, MenuText::tr("Back"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), Pane::Back);
    addPaneItem(go, commands, MenuText::tr("Forward"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight), Pane::Forward);
    addPaneItem(go, commands, MenuText::tr("Up"), QKeySequence(Qt::CTRL | Qt::Key_Up), Pane::Up);
    go->addSeparator();
    addPaneItem(go, commands, MenuText::tr("Open Selection"), QKeySequence(Qt::CTRL | Qt::Key_Down), Pane::OpenSelection);
    addPaneItem(go, commands, MenuText::tr("Refresh"), QKeySequence(Qt::CTRL | Qt::Key_R), Pane::Refresh);
    go->addSeparator();
    addPaneItem(go, commands, MenuText::tr("Quick Look"), QKeySequence(Qt::CTRL | Qt::Key_Y), Pane::QuickLook);
    return bar;
}

} // namespace MainMenuBar
