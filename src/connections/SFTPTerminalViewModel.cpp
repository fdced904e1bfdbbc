/*
 * Runs one interactive SSH shell at a time and turns its output into a bounded list of lines.
 * start() launches a detached coroutine; what the shell prints goes through a shared,
 * mutex-guarded inbox to the model's thread, where drainInbox() strips control sequences and
 * appendOutput() extends the transcript. Input travels the other way, from runCommand() and
 * sendInterrupt() through send() to the input object shared with the session. Sessions are
 * numbered so that the late end of a stopped one cannot disturb its successor.
 */
#include "connections/SFTPTerminalViewModel.h"

#include "core/SFTPAddress.h"
#include "platform/ShellQuote.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SSHChannels.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The user-perceived characters of `text`, in order.
QStringList graphemes(const QString &text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // The first boundary reported can be the start itself, so empty spans are skipped.
        if (end > start)
            clusters << text.mid(start, end - start);
        start = end;
    }
    return clusters;
}

// The last `count` user-perceived characters of `text`, or all of it when it has no more.
QString lastGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    // Steps back from the end one boundary at a time. For "abcde" and a count of 2 the finder
    // stops at 4, then 3, and "de" is returned; reaching 0 means the whole text fits.
    for (int i = 0; i < count; ++i) {
        if (finder.toPreviousBoundary() <= 0)
            return text;
    }
    return text.mid(finder.position());
}

// Built outside the coroutine (see platform/DetachedTask.h on lambda captures).
std::function<void(const QString &)> outputHandler(std::shared_ptr<TerminalInbox> inbox)
{
    // The handler shares ownership of the inbox, so a chunk that arrives after the model is gone
    // still has a valid place to land.
    return [inbox](const QString &chunk) { inbox->append(chunk); };
}

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// references would dangle once it suspends.
QCoro::Task<> runSession(QPointer<SFTPTerminalViewModel> model, SFTPConnectionManager *connections, quint64 session,
    QUrl location, std::shared_ptr<SSHTerminalInput> input, std::function<void(const QString &)> onOutput,
    std::function<void(quint64, QString)> ended)
{
    QString endText;
    // An error becomes a transcript message instead of leaving the coroutine, so both outcomes
    // reach the same `ended` call.
    try {
        QCoro::Task<void> running = connections->runTerminalSession(location, input, onOutput);
        co_await std::move(running);
        endText = QLatin1Char('\n') + SFTPTerminalViewModel::tr("[SSH session ended]") + QLatin1Char('\n');
    } catch (...) {
        endText = QLatin1Char('\n')
            + SFTPTerminalViewModel::tr("[SSH error: %1]").arg(errorDescription(std::current_exception()))
            + QLatin1Char('\n');
    }
    // The model may have been destroyed while the session was awaited.
    if (model)
        ended(session, endText);
}

} // namespace

void TerminalInbox::append(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_pending += text;
    // Posted under the lock, so never to a model that has detached (and may be gone).
    if (m_model)
        QMetaObject::invokeMethod(m_model, "drainInbox", Qt::QueuedConnection);
}

QString TerminalInbox::takeAll()
{
    std::lock_guard lock(m_mutex);
    // Empties the buffer in the same step. If three chunks post three drains before the event loop
    // runs, the first takes all the text and the other two find nothing.
    return std::exchange(m_pending, QString());
}

void TerminalInbox::attach(QObject *model)
{
    std::lock_guard lock(m_mutex);
    m_model = model;
}

void TerminalInbox::detach()
{
    std::lock_guard lock(m_mutex);
    // Once this returns no further drain can be posted, since append() checks the pointer under
    // the same lock.
    m_model = nullptr;
}

SFTPTerminalViewModel::SFTPTerminalViewModel(SFTPConnectionManager *connections, QObject *parent)
    : QObject(parent)
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
{
    m_inbox->attach(this);
}

SFTPTerminalViewModel::~SFTPTerminalViewModel()
{
    // The output handler can keep the inbox alive longer than the model, so the pointer back to
    // the model must be cleared here.
    m_inbox->detach();
}

void SFTPTerminalViewModel::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    Q_EMIT inputChanged();
}

void SFTPTerminalViewModel::setOmitsInputFromHistory(bool omits)
{
    if (m_omitsInputFromHistory == omits)
        return;
    m_omitsInputFromHistory = omits;
    Q_EMIT omitsInputFromHistoryChanged();
}

void SFTPTerminalViewModel::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged();
}

void SFTPTerminalViewModel::send(const QString &text)
{
    // Without a session the text is dropped, not kept for the next one.
    if (m_continuation)
        m_continuation->write(text);
}

void SFTPTerminalViewModel::start(const QUrl &location)
{
    if (m_session)
        return;
    m_continuation = std::make_shared<SSHTerminalInput>();
    const QString user = location.userName().isEmpty() ? QStringLiteral("user") : location.userName();
    const QString host = location.host().isEmpty() ? QStringLiteral("server") : location.host();
    appendOutput(tr("Connecting to %1@%2…").arg(user, host) + QLatin1Char('\n'));
    // Numbers are not reused: if session 1 is stopped and session 2 started, the late end of 1 no
    // longer matches m_session.
    m_session = ++m_lastSession;
    QPointer<SFTPTerminalViewModel> self(this);
    runSession(self, m_connections, m_session, location, m_continuation, outputHandler(m_inbox),
        [self](quint64 session, const QString &text) {
            if (self)
                self->sessionEnded(session, text);
        });
    setConnected(true);
    // For the folder /srv/www the shell receives cd -- '/srv/www' and a line feed. The quoting
    // keeps spaces and shell characters in the name literal, and "--" ends the options.
    const QString path = SFTPAddress::serverPath(location);
    if (!path.isEmpty() && path != QLatin1String("/"))
        send(QStringLiteral("cd -- ") + shellQuote(path) + QLatin1Char('\n'));
}

void SFTPTerminalViewModel::sessionEnded(quint64 session, const QString &text)
{
    // The closing message is shown even for a stopped session; only the state changes below depend
    // on the number.
    appendOutput(text);
    // The session that ended may be one stopped and replaced since: the newer one stays.
    if (session != m_session)
        return;
    setConnected(false);
    m_session = 0;
    m_continuation.reset();
}

void SFTPTerminalViewModel::runCommand()
{
    if (!m_isConnected || m_input.isEmpty())
        return;
    const QString command = m_input;
    if (!m_omitsInputFromHistory) {
        // Removing before prepending keeps each command once, newest first: with "ls", "pwd"
        // stored, running "pwd" gives "pwd", "ls".
        m_history.removeAll(command);
        m_history.prepend(command);
        while (m_history.size() > maximumHistory)
            m_history.removeLast();
        Q_EMIT historyChanged();
    }
    send(command + QLatin1Char('\n'));
    setInput(QString());
    // The omission holds for one command, so the flag falls back after each run.
    setOmitsInputFromHistory(false);
}

void SFTPTerminalViewModel::sendInterrupt()
{
    send(QString(QChar(0x03)));
}

void SFTPTerminalViewModel::clear()
{
    // m_nextLineID is left alone, so lines added later cannot be mistaken for the ones removed
    // here.
    m_lines.clear();
    ++m_revision;
    Q_EMIT transcriptChanged();
}

void SFTPTerminalViewModel::stop()
{
    if (m_continuation) {
        // The input is finished before it is cancelled, so the shell is told to exit before it is
        // hung up.
        m_continuation->finish();
        m_continuation->cancel();
    }
    m_continuation.reset();
    // With the number at 0, the session's own end later adds only its message, and start() can
    // open a new shell at once.
    m_session = 0;
    setConnected(false);
}

void SFTPTerminalViewModel::appendOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    // With "ab" open, the text "c\nd" completes "abc" and opens "d". A text that ends in a line
    // feed leaves an empty open line.
    const QStringList pieces = text.split(QLatin1Char('\n'));
    if (m_lines.isEmpty())
        m_lines.append({ m_nextLineID++, QString() });
    m_lines.last().text += pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        m_lines.append({ m_nextLineID++, pieces.at(i) });
    // Taken after the appends, which may move the list's storage and invalidate an earlier
    // reference.
    QString &open = m_lines.last().text;
    // Cheap test first: a line of at most 4000 UTF-16 units has at most 4000 characters.
    if (open.size() > maximumOpenLineCharacters && graphemes(open).size() > maximumOpenLineCharacters)
        open = lastGraphemes(open, maximumOpenLineCharacters);
    // The oldest lines go first: at 2003 lines the first 3 are removed.
    if (m_lines.size() > maximumLines)
        m_lines.remove(0, m_lines.size() - maximumLines);
    ++m_revision;
    Q_EMIT transcriptChanged();
}

QString SFTPTerminalViewModel::cleanTerminalOutput(const QString &text)
{
    static const QRegularExpression operatingSystemCommand(QStringLiteral("\\x1B\\][^\\x07]*(?:\\x07|\\x1B\\\\)"));
    // Matches, for example, ESC [ 3 1 m: the parameters "31", then the final letter.
    static const QRegularExpression controlSequence(QStringLiteral("\\x1B\\[[0-?]*[ -/]*[@-~]"));
    QString cleaned = text;
    // This must come before the split into characters, where CR LF counts as a single one and
    // would be kept with its carriage return.
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cleaned.remove(operatingSystemCommand);
    cleaned.remove(controlSequence);
    QStringList kept;
    for (const QString &character : graphemes(cleaned)) {
        // "lx", backspace, "s" becomes "ls". Whole user-perceived characters are removed, so a
        // letter goes together with its combining accent; a backspace with nothing before it is
        // ignored.
        if (character == QLatin1String("\b") || character == QString(QChar(0x7F))) {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (character != QLatin1String("\r")) {
            kept << character;
        }
    }
    return kept.join(QString());
}

void SFTPTerminalViewModel::enqueueOutput(const QString &chunk)
{
    m_inbox->append(chunk);
}

void SFTPTerminalViewModel::drainInbox()
{
    // All waiting chunks are cleaned as one text, so a backspace can delete a character that came
    // in an earlier chunk of the same drain.
    const QString pending = m_inbox->takeAll();
    if (!pending.isEmpty())
        appendOutput(cleanTerminalOutput(pending));
}
