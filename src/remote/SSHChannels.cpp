/*
 * Runs commands and interactive shells on channels of a signed-in SSH session. The connection's
 * worker calls `service` again and again: the first call opens the channel, later ones move
 * whatever is ready, until the work reports `ended` or the worker passes an exception to `fail`.
 * Either way the channel is closed and the promise finished, once. Terminal input crosses from
 * other threads through a mutex-guarded buffer that the shell's `service` empties, with a wake
 * call so that the worker does not sleep over it.
 */
#include "remote/SSHChannels.h"

#include "platform/NativeNames.h"

#include <QCoreApplication>

#include <libssh/libssh.h>

namespace {

QString channelText(const char *text)
{
    return QCoreApplication::translate("SSHConnection", text);
}

} // namespace

SSHChannelWork::~SSHChannelWork() = default;

// Standard output is drained first and standard error gets what is left of `room`. If standard
// output uses up all of it, standard error is not looked at until a later call.
bool SSHChannelWork::readAvailable(
    ssh_channel channel, QByteArray &into, qsizetype room, const SSHChannelContext &context)
{
    char buffer[64 * 1024];
    // Kept for this call only: a stream at its end reports SSH_EOF again on the next call, so
    // nothing has to be remembered.
    bool atEnd[2] = { false, false };
    for (int isStderr = 0; isStderr < 2; ++isStderr) {
        while (room > 0) {
            const int read = ssh_channel_read_nonblocking(
                channel, buffer, uint32_t(qMin<qsizetype>(room, qsizetype(sizeof buffer))), isStderr);
            // SSH_EOF is itself negative, so it must be tested before the error check below.
            if (read == SSH_EOF) {
                atEnd[isStderr] = true;
                break;
            }
            if (read < 0)
                context.fail(channelText("The connection to the server was lost."));
            if (read == 0)
                break;
            into.append(buffer, read);
            room -= read;
        }
    }
    // A channel the server closed without an end of file has ended as well.
    return (atEnd[0] && atEnd[1]) || ssh_channel_is_closed(channel);
}

// Clears the caller's pointer through the reference, so a second call, such as the destructor's
// after `service` or `fail`, does nothing instead of freeing twice.
void SSHChannelWork::closeChannel(ssh_channel &channel)
{
    if (!channel)
        return;
    if (!ssh_channel_is_closed(channel))
        ssh_channel_close(channel);
    ssh_channel_free(channel);
    channel = nullptr;
}

SSHCommandRun::SSHCommandRun(QByteArray command, qsizetype limit, QByteArray input)
    : m_command(std::move(command))
    , m_input(std::move(input))
    , m_limit(limit)
{
    m_promise.start();
}

SSHCommandRun::~SSHCommandRun()
{
    closeChannel(m_channel);
}

SSHChannelWork::Progress SSHCommandRun::service(const SSHChannelContext &context)
{
    // A throw in this block leaves a half-opened channel in m_channel; the worker then calls
    // `fail`, which closes it.
    if (!m_channel) {
        m_channel = ssh_channel_new(context.session);
        if (!m_channel)
            context.fail(channelText("The command channel could not be opened."));
        if (ssh_channel_open_session(m_channel) != SSH_OK)
            context.fail(channelText("The command channel could not be opened."));
        if (ssh_channel_request_exec(m_channel, m_command.constData()) != SSH_OK)
            context.fail(channelText("The server did not run the command."));
        // Secrets reach the command here, never in its text, which the server's users can read.
        for (qsizetype sent = 0; sent < m_input.size();) {
            // A write may take less than it is offered, so `sent` advances by the returned count.
            // With full writes, 70000 bytes go as 32768, 32768 and 4464.
            const int written = ssh_channel_write(
                m_channel, m_input.constData() + sent, uint32_t(qMin<qsizetype>(m_input.size() - sent, 32768)));
            if (written < 0)
                context.fail(channelText("The connection to the server was lost."));
            sent += written;
        }
        // Nothing more is typed into a command: a tool that asks a question reads the end at once
        // instead of waiting for ever.
        ssh_channel_send_eof(m_channel);
        return Progress::moved;
    }
    const qsizetype before = m_output.size();
    // Keeps the output from ever passing the limit: with a limit of 600 KiB, full slices read 256,
    // 256 and then 88 KiB.
    const qsizetype room = qMin(m_limit - before, sshChannelSliceBytes);
    const bool ended = readAvailable(m_channel, m_output, room, context);
    if (ended || m_output.size() >= m_limit) {
        // At the limit the channel closes: the command's next write fails and it ends.
        closeChannel(m_channel);
        // The exit status is not read, and output cut at the limit arrives as an ordinary result.
        m_promise.addResult(m_output);
        m_promise.finish();
        return Progress::ended;
    }
    return m_output.size() > before ? Progress::moved : Progress::idle;
}

// Output collected so far is dropped; the future carries only the error. Must not follow a
// `service` that returned `ended`, since the promise is finished by then.
void SSHCommandRun::fail(std::exception_ptr error)
{
    closeChannel(m_channel);
    m_promise.setException(error);
    m_promise.finish();
}

void SSHTerminalInput::write(const QString &text)
{
    {
        // The lock ends with this block because `wake` takes the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        if (m_finished || m_cancelled)
            return;
        // A folder name that is not UTF-8 reaches the shell as its own bytes.
        m_pending += NativeNames::encode(text);
    }
    wake();
}

void SSHTerminalInput::finish()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished || m_cancelled)
            return;
        // Set under the same lock as the append, so no other thread's text can land behind the
        // exit line.
        m_finished = true;
        m_pending += QByteArrayLiteral("exit\n");
    }
    wake();
}

void SSHTerminalInput::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // Pending bytes stay, so the next `take` returns them together with the cancellation.
        m_cancelled = true;
    }
    wake();
}

SSHTerminalInput::Taken SSHTerminalInput::take()
{
    std::lock_guard lock(m_mutex);
    // The bytes are handed out once, while the cancelled flag stays set for later calls.
    Taken taken { std::exchange(m_pending, {}), m_cancelled };
    return taken;
}

void SSHTerminalInput::setWake(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

void SSHTerminalInput::wake()
{
    std::function<void()> waking;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock and called outside it, so the callback may use this object without
        // deadlock. Before `setWake` there is nothing to call, and the input simply waits in
        // m_pending.
        waking = m_wake;
    }
    if (waking)
        waking();
}

SSHShellRun::SSHShellRun(QByteArray terminalType, int columns, int rows, std::shared_ptr<SSHTerminalInput> input,
    std::function<void(const QString &)> onOutput)
    : m_terminalType(std::move(terminalType))
    , m_columns(columns)
    , m_rows(rows)
    , m_input(std::move(input))
    , m_onOutput(std::move(onOutput))
{
    m_promise.start();
}

SSHShellRun::~SSHShellRun()
{
    closeChannel(m_channel);
}

void SSHShellRun::open(const SSHChannelContext &context)
{
    m_channel = ssh_channel_new(context.session);
    if (!m_channel)
        context.fail(channelText("The terminal channel could not be opened."));
    if (ssh_channel_open_session(m_channel) != SSH_OK)
        context.fail(channelText("The terminal channel could not be opened."));
    // The terminal has to be requested before the shell, which is started on it.
    if (ssh_channel_request_pty_size(m_channel, m_terminalType.constData(), m_columns, m_rows) != SSH_OK)
        context.fail(channelText("The server refused the terminal."));
    if (ssh_channel_request_shell(m_channel) != SSH_OK)
        context.fail(channelText("The server refused to start a shell."));
}

SSHChannelWork::Progress SSHShellRun::service(const SSHChannelContext &context)
{
    const SSHTerminalInput::Taken typed = m_input->take();
    // Cancelled before the channel was opened: nothing is sent to the server, and the typed bytes
    // are dropped.
    if (typed.cancelled && !m_channel) {
        m_promise.addResult(true);
        m_promise.finish();
        return Progress::ended;
    }
    bool moved = false;
    if (!m_channel) {
        open(context);
        moved = true;
    }
    // Once typing has ended, later input is still taken from the buffer but discarded.
    if (!typed.bytes.isEmpty() && !m_typingEnded) {
        // A failed write ends only the typing; the output goes on until the shell's ends.
        if (ssh_channel_write(m_channel, typed.bytes.constData(), uint32_t(typed.bytes.size())) == SSH_ERROR)
            m_typingEnded = true;
        moved = true;
    }
    if (typed.cancelled) {
        // What was typed before (the "exit" of a finished input) goes first.
        closeChannel(m_channel);
        m_promise.addResult(true);
        m_promise.finish();
        return Progress::ended;
    }
    QByteArray output;
    const bool ended = readAvailable(m_channel, output, sshChannelSliceBytes, context);
    if (!output.isEmpty()) {
        // The decoder keeps an incomplete character between calls: if C3 ends one piece and A9
        // starts the next, the "é" comes out with the second.
        const QString text = m_decoder.decode(output);
        if (!text.isEmpty())
            m_onOutput(text);
        // Counts as movement even when the decoder gave no text yet, because bytes were read and
        // more may be waiting.
        moved = true;
    }
    // Checked after the output was passed on, so the last text reaches the callback before the
    // future finishes.
    if (ended) {
        closeChannel(m_channel);
        m_promise.addResult(true);
        m_promise.finish();
        return Progress::ended;
    }
    // When all channels are idle and no call was run, the worker waits in poll instead of
    // spinning.
    return moved ? Progress::moved : Progress::idle;
}

void SSHShellRun::fail(std::exception_ptr error)
{
    closeChannel(m_channel);
    m_promise.setException(error);
    m_promise.finish();
}
