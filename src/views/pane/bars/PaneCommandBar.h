#pragma once

#include "commands/Commands.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class CommandButton;
class FilePaneView;
class PaneViewModel;
class QMenu;
class QToolButton;
class TabsModel;

// The row of labelled commands at the top of a pane, wrapped by a flow layout (10 px between
// items, 6 px between rows). Its buttons run the command table's commands on the pane that owns
// the bar (the New menu's prompts open in the pane's view); the bar keeps no state. A button is
// shown while its command is available and enabled as the command says; both are recomputed
// whenever the selection, the location, the tabs or the other pane's folder change.
class PaneCommandBar : public QWidget {
    Q_OBJECT
public:
    PaneCommandBar(FilePaneView &view, TabsModel &tabs, QWidget *parent = nullptr);

    CommandButton *newButton() const { return m_new; }
    QMenu *newMenu() const { return m_newMenu; }
    CommandButton *cutButton() const { return m_cut; }
    CommandButton *copyButton() const { return m_copy; }
    CommandButton *pasteButton() const { return m_paste; }
    CommandButton *renameButton() const { return m_rename; }
    CommandButton *uninstallButton() const { return m_uninstall; }
    CommandButton *deleteButton() const { return m_delete; }
    CommandButton *copyAcrossButton() const { return m_copyAcross; }
    CommandButton *moveAcrossButton() const { return m_moveAcross; }
    // Shown on a server folder only.
    CommandButton *uploadButton() const { return m_upload; }
    CommandButton *terminalButton() const { return m_terminal; }
    CommandButton *sftpButton() const { return m_sftp; }
    CommandButton *moveButton() const { return m_move; }
    // The tools that look at the pane's folder; disabled on a server folder.
    CommandButton *utilitiesButton() const { return m_utilities; }
    // Opens the git window on the pane's folder; not on This PC or a server folder.
    CommandButton *gitButton() const { return m_git; }
    CommandButton *moreButton() const { return m_more; }
    CommandButton *shareButton() const { return m_share; }
    // The symbol button that shows or hides the pane's details column.
    QToolButton *detailsToggle() const { return m_details; }

    // Recomputes what is shown and enabled.
    void refresh();

private:
    // Titled as its command unless `title` is given.
    CommandButton *addCommandButton(CommandID id, const QColor &color, const QString &help, const QString &title = {});
    CommandContext commandContext() const;
    CommandButton *addButton(
        const QString &title, const QString &systemImage, const QColor &color, const QString &help);
    // A menu of the bar, filled by `fill` each time it opens.
    CommandButton *addMenu(const QString &title, const QString &systemImage, const QColor &color, const QString &help,
        void (*fill)(QMenu &, FilePaneView &));
    void addSeparator();
    void followOtherPane();
    void addDetailsToggle();
    void showDetailsState();

    FilePaneView &m_view;
    TabsModel &m_tabs;
    CommandButton *m_new = nullptr;
    QMenu *m_newMenu = nullptr;
    CommandButton *m_cut = nullptr;
    CommandButton *m_copy = nullptr;
    CommandButton *m_paste = nullptr;
    CommandButton *m_rename = nullptr;
    CommandButton *m_uninstall = nullptr;
    CommandButton *m_delete = nullptr;
    CommandButton *m_copyAcross = nullptr;
    CommandButton *m_moveAcross = nullptr;
    CommandButton *m_upload = nullptr;
    CommandButton *m_terminal = nullptr;
    CommandButton *m_sftp = nullptr;
    CommandButton *m_move = nullptr;
    CommandButton *m_utilities = nullptr;
    CommandButton *m_git = nullptr;
    CommandButton *m_more = nullptr;
    CommandButton *m_share = nullptr;
    QToolButton *m_details = nullptr;
    QList<std::pair<CommandID, CommandButton *>> m_commandButtons;
    QPointer<PaneViewModel> m_followedPane;
    QList<QMetaObject::Connection> m_otherPaneConnections;
};
