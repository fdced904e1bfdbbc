#pragma once

#include "settings/ShortcutAction.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// One command the palette offers: an assignable action, or one of the four SFTP tools.
struct CommandPaletteCommand {
    enum class Kind { shortcut, sftpUpload, sftpSync, phpPasswordHash, remoteTerminal };

    Kind kind = Kind::shortcut;
    ShortcutAction action = ShortcutAction::copy; // for `shortcut` only

    static CommandPaletteCommand shortcut(ShortcutAction action) { return { Kind::shortcut, action }; }
    static CommandPaletteCommand tool(Kind kind) { return { kind }; }

    // Stable and unique: "shortcut-" and the action's raw value, or the tool's own.
    QString id() const;
    // Translated.
    QString title() const;
    QString subtitle() const;
    QString systemImage() const;
    // What the filter searches: an action's raw value alone, or the tool's words; never shown.
    QString keywords() const;

    bool operator==(const CommandPaletteCommand &other) const
    {
        return kind == other.kind && (kind != Kind::shortcut || action == other.action);
    }
};

// The command palette sheet: a search field over the commands, narrowed as the user types. Return
// chooses the first match, a click chooses its row; the palette hands the choice to `onSelect` and
// does nothing more: the host closes it and runs the command. Escape and the close button close it
// without a choice.
class CommandPaletteView : public QDialog {
    Q_OBJECT
public:
    using Command = CommandPaletteCommand;

    // The 21 actions in their case order; on an SFTP pane the SFTP tools whose sheets exist
    // (`toolExists`) come first, in the order upload, sync, PHP hash, terminal.
    static QList<Command> commands(bool isSFTP, const std::function<bool(Command::Kind)> &toolExists);
    // Lower case, every whitespace character dropped.
    static QString normalized(const QString &text);
    // The commands whose normalised keywords hold the normalised query; all of them for a query
    // that normalises to nothing. List order is kept.
    static QList<Command> filtered(const QList<Command> &commands, const QString &query);

    CommandPaletteView(
        QList<Command> commands, std::function<void(const Command &)> onSelect, QWidget *parent = nullptr);

    // Puts "Command Palette" on the main window's toolbar; call once at start.
    static void registerToolbarButton();

    QLineEdit *searchField() const { return m_search; }
    QToolButton *closeButton() const { return m_close; }
    // The commands listed now, in order, and the button of each.
    QList<Command> shownCommands() const;
    QAbstractButton *rowButton(const Command &command) const;
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void queryChanged();
    void submit();

    QList<Command> m_commands;
    std::function<void(const Command &)> m_onSelect;
    QLineEdit *m_search;
    QToolButton *m_close;
    QWidget *m_scroll;
    QWidget *m_list;
    QWidget *m_emptyState;
    QList<QAbstractButton *> m_rows; // one per command, in the same order
};
