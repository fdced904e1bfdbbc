#pragma once

#include <QDialog>
#include <QUrl>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SFTPConnectionManager;
class SFTPTerminalViewModel;

// The SSH terminal sheet: a window-modal dialog over its own SFTPTerminalViewModel, with a header
// (target, connection state, Close), the transcript, and a command bar (field, history toggle and
// menu, Ctrl-C, Clear, Run). The shell starts when the sheet is shown and is ended when it closes
// in any way; output that arrives afterwards goes nowhere.
class SFTPRemoteTerminalSheet : public QDialog {
    Q_OBJECT

public:
    explicit SFTPRemoteTerminalSheet(
        const QUrl &location, QWidget *parent = nullptr, SFTPConnectionManager *connections = nullptr);
    ~SFTPRemoteTerminalSheet() override;

    // Opens a sheet on `window` that deletes itself when it closes.
    static SFTPRemoteTerminalSheet *present(
        QWidget *window, const QUrl &location, SFTPConnectionManager *connections = nullptr);
    // Takes the window's terminal slot: the command palette offers it and the window presents it,
    // one sheet at a time, in the folder of the active pane. Called once at start.
    static void registerWithWindow();
    // "user@host:port  /path": the port only when the location names one.
    static QString targetText(const QUrl &location);

    SFTPTerminalViewModel &terminal() { return *m_terminal; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void refreshTranscript();
    void showWholeTranscript();
    void refreshState();
    void refreshHistoryMenu();

    QUrl m_location;
    SFTPTerminalViewModel *m_terminal;
    bool m_started = false;
    QLabel *m_stateDot;
    QLabel *m_stateText;
    QPlainTextEdit *m_transcript;
    // The lines the transcript holds: the ids of its first and last, and the last one's text.
    struct ShownLines {
        int firstID;
        int lastID;
        QString lastText;
    };
    std::optional<ShownLines> m_shown;
    QLineEdit *m_command;
    QToolButton *m_omitToggle;
    QToolButton *m_historyButton;
    QPushButton *m_interrupt;
    QPushButton *m_run;
};
