#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <mutex>

struct ssh_session_struct;
struct ssh_channel_struct;

// What a channel needs of the connection that runs it: the session, and a call that throws the
// client's error for a failed request, led by the given text.
struct SSHChannelContext {
    ssh_session_struct *session = nullptr;
    std::function<void(const QString &)> fail; // never returns
};

// A channel of its own beside the SFTP channel (a command, a shell), served by the connection's
// worker thread between its other calls: `service` moves what is ready without waiting for the
// server, so a command that runs for minutes or a shell left open for hours holds up no listing
// and no keep-alive probe. The worker alone touches it, and destroys it (closing its channel).
class SSHChannelWork {
public:
    enum class Progress { idle, moved, ended };

    virtual ~SSHChannelWork();
    // Opens the channel on the first call. Throws the client's error; `ended` once the work has
    // given its result.
    virtual Progress service(const SSHChannelContext &context) = 0;
    // The work ends with `error` (the connection failed or closed, or `service` threw).
    virtual void fail(std::exception_ptr error) = 0;

protected:
    // Reads what the channel holds now from standard output and standard error, at most `room`
    // bytes, appending to `into`. True when both streams are at their end.
    static bool readAvailable(
        ssh_channel_struct *channel, QByteArray &into, qsizetype room, const SSHChannelContext &context);
    static void closeChannel(ssh_channel_struct *&channel);
};

// One command on an exec channel: its standard input gets `input` and then ends, its output
// (standard output and standard error as they arrive) is collected up to `limit` bytes, and the
// channel is closed when the command's output ends or reaches the limit.
class SSHCommandRun : public SSHChannelWork {
public:
    SSHCommandRun(QByteArray command, qsizetype limit, QByteArray input = {});
    ~SSHCommandRun() override;

    QFuture<QByteArray> future() { return m_promise.future(); }
    Progress service(const SSHChannelContext &context) override;
    void fail(std::exception_ptr error) override;

private:
    QByteArray m_command;
    QByteArray m_input;
    qsizetype m_limit;
    QByteArray m_output;
    ssh_channel_struct *m_channel = nullptr;
    QPromise<QByteArray> m_promise;
};

// The typing side of a shell on a pseudo-terminal: any thread writes, the connection's worker
// sends it in the order written. Finishing sends "exit" and a line feed after what was written;
// cancelling closes the channel, which hangs up the shell and what it runs.
class SSHTerminalInput {
public:
    void write(const QString &text); // ignored once finished or cancelled
    void finish();
    void cancel();

    // The worker's side.
    struct Taken {
        QByteArray bytes;
        bool cancelled = false;
    };
    Taken take();
    void setWake(std::function<void()> wake);

private:
    void wake();

    std::mutex m_mutex;
    QByteArray m_pending;
    bool m_finished = false;
    bool m_cancelled = false;
    std::function<void()> m_wake;
};

// An interactive shell on a pseudo-terminal of `terminalType`, `columns` × `rows`, with no
// environment and the client's default terminal modes. Output goes to `onOutput` on the worker
// thread, decoded as UTF-8 (invalid bytes become U+FFFD; a character split between two pieces is
// kept whole). The future ends when the shell's output ends or the input is cancelled, and fails
// with the channel's error.
class SSHShellRun : public SSHChannelWork {
public:
    SSHShellRun(QByteArray terminalType, int columns, int rows, std::shared_ptr<SSHTerminalInput> input,
        std::function<void(const QString &)> onOutput);
    ~SSHShellRun() override;

    QFuture<bool> future() { return m_promise.future(); }
    Progress service(const SSHChannelContext &context) override;
    void fail(std::exception_ptr error) override;

private:
    void open(const SSHChannelContext &context);

    QByteArray m_terminalType;
    int m_columns;
    int m_rows;
    std::shared_ptr<SSHTerminalInput> m_input;
    std::function<void(const QString &)> m_onOutput;
    QStringDecoder m_decoder { QStringDecoder::Utf8 };
    ssh_channel_struct *m_channel = nullptr;
    bool m_typingEnded = false;
    QPromise<bool> m_promise;
};

// How much one service call reads before the worker turns to its other calls.
inline constexpr qsizetype sshChannelSliceBytes = 256 * 1024;
