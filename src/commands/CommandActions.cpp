/*
 * Gives a window one QAction for each command in the table and keeps its enabled state in step
 * with the tabs. Triggering goes through `Commands::run`, which checks availability again, so a
 * stale enabled state cannot run an unavailable command.
 */
#include "commands/CommandActions.h"

#include "pane/ExplorerTab.h"
#include "pane/TabsModel.h"

#include <QAction>
#include <QWidget>

CommandActions::CommandActions(TabsModel &tabs, QWidget &window)
    : QObject(&window)
    , m_tabs(tabs)
{
    for (const Command &command : Commands::all()) {
        // No mnemonics: an "&" in a title is part of it.
        auto *action
            = new QAction(Commands::title(command.id).replace(QLatin1Char('&'), QStringLiteral("&&")), &window);
        action->setObjectName(QString::fromLatin1(command.name));
        QList<QKeySequence> keys;
        // The menu key goes first because QAction treats the first shortcut as its primary one,
        // which menus show. A default key combination means no key.
        for (QKeyCombination key : { command.menuKey, command.desktopKey }) {
            if (key != QKeyCombination())
                keys << QKeySequence(key);
        }
        action->setShortcuts(keys);
        // The context is built when the action fires, so the command acts on the pane active then.
        connect(action, &QAction::triggered, this, [this, id = command.id] { Commands::run(id, { m_tabs }); });
        m_actions.insert(command.id, action);
    }
    connect(&tabs, &TabsModel::selectedIDChanged, this, &CommandActions::refresh);
    connect(&tabs, &TabsModel::tabChanged, this, &CommandActions::refresh);
    refresh();
}

void CommandActions::refresh()
{
    for (auto entry = m_actions.cbegin(); entry != m_actions.cend(); ++entry)
        entry.value()->setEnabled(Commands::isAvailable(entry.key(), { m_tabs }));
}

#include "moc_CommandActions.cpp"
