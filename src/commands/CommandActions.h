#pragma once

#include "commands/Commands.h"

#include <QHash>
#include <QObject>

class QAction;
class QWidget;

// The commands of one window as QActions: one per command, titled from the table, with its menu
// key, running on the window's tabs. Menus take their items from here, so a command's key works
// wherever its item is. An action is enabled while its command is available; `refresh` rereads
// that (the menus call it before they open).
class CommandActions : public QObject {
    Q_OBJECT
public:
    CommandActions(TabsModel &tabs, QWidget &window);

    QAction *action(CommandID id) const { return m_actions.value(id); }
    TabsModel &tabs() const { return m_tabs; }
    void refresh();

private:
    TabsModel &m_tabs;
    QHash<CommandID, QAction *> m_actions;
};
