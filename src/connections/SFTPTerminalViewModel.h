#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>

class SFTPConnectionManager;
class SSHTerminalInput;

// One row of a terminal transcript; `id` is unique within its model and never reused.
struct TerminalLine {
    int id = 0;
    QString text; // without its line break
    bool operator==(const TerminalLine &) const = default;
};

// Output waiting for the GUI thread. The shell's output arrives on the connection's thread: it is
// appended here under the lock, and each piece posts one drain to the model while it is attached.
class TerminalInbox {
public:
    void append(const QString &text);
    QString takeAll();
    // The model's side: drains are posted to `model` until it detaches (before it is destroyed).
    void attach(QObject *model);
    void detach();

private:
    std::mutex m_mutex;
    QString m_pending;
    QObject *m_model = nullptr;
};

// The model of the SSH terminal sheet: one interactive shell on the server of an SFTP folder, and
// a line transcript of what it prints. Not a terminal emulator: colour and cursor sequences are
// removed, carriage returns dropped, and a backspace deletes the character before it within one
// drain of output. The transcript keeps at most 2000 lines and its open (last) line at most 4000
// characters; the command history at most 30 different commands, newest first, in memory only.
// GUI thread, except the inbox.
class SFTPTerminalViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY transcriptChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool omitsInputFromHistory READ omitsInputFromHistory WRITE setOmitsInputFromHistory NOTIFY
            omitsInputFromHistoryChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)

public:
    static constexpr int maximumLines = 2000;
    static constexpr int maximumOpenLineCharacters = 4000;
    static constexpr int maximumHistory = 30;

    explicit SFTPTerminalViewModel(SFTPConnectionManager *connections = nullptr, QObject *parent = nullptr);
    ~SFTPTerminalViewModel() override;

    const QList<TerminalLine> &lines() const { return m_lines; }
    int revision() const { return m_revision; }
    const QString &input() const { return m_input; }
    void setInput(const QString &input);
    bool isConnected() const { return m_isConnected; }
    bool omitsInputFromHistory() const { return m_omitsInputFromHistory; }
    void setOmitsInputFromHistory(bool omits);
    const QStringList &history() const { return m_history; }

    // Opens a shell on the location's server; its first input is "cd -- '<folder>'" unless the
    // folder is "/" or empty. Does nothing while a session runs.
    void start(const QUrl &location);
    // Sends the command field and a line feed, records it in the history (unless omitted once),
    // and clears the field; nothing while disconnected or with an empty field.
    void runCommand();
    // Sends Ctrl-C (U+0003).
    void sendInterrupt();
    void clear();
    // Ends the input (the shell is sent "exit"), hangs the shell up and shows disconnected.
    void stop();
    // Appends already cleaned text; the open line continues until a line feed.
    void appendOutput(const QString &text);
    // Removes terminal control sequences (see the class comment).
    static QString cleanTerminalOutput(const QString &text);
    // Any thread: hands raw output to the inbox.
    void enqueueOutput(const QString &chunk);
    Q_INVOKABLE void drainInbox();

Q_SIGNALS:
    void transcriptChanged();
    void inputChanged();
    void isConnectedChanged();
    void omitsInputFromHistoryChanged();
    void historyChanged();

private:
    void setConnected(bool connected);
    void send(const QString &text);
    // Ends the session numbered `session`; a newer session that replaced it is left alone.
    void sessionEnded(quint64 session, const QString &text);

    SFTPConnectionManager *m_connections;
    std::shared_ptr<TerminalInbox> m_inbox = std::make_shared<TerminalInbox>();
    QList<TerminalLine> m_lines;
    int m_revision = 0;
    QString m_input;
    bool m_isConnected = false;
    bool m_omitsInputFromHistory = false;
    QStringList m_history;
    int m_nextLineID = 0;
    std::shared_ptr<SSHTerminalInput> m_continuation; // the running shell's input
    quint64 m_session = 0; // the running session's number; 0 while none runs
    quint64 m_lastSession = 0;
};
