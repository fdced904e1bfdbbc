/*
 * Streams a web reply's body into a partial file and, once the body is whole, renames that file
 * after the reply's header or the address. The coroutine awaits its file steps on the pool in
 * turn: create the partial file, receive, then rename it or remove its folder. Receiving carries
 * the open file, its path and the first write error through all of this. It has no lock because
 * the pool steps and the reply's signals take turns: the request starts after the file is open,
 * and the rename starts after the reply has finished.
 */
#include "operations/WebDownload.h"

#include "operations/PasteFiles.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <QCoroSignal>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden, and never a name downloadFileName gives for a real suggestion alone.
const QString partialName = QStringLiteral(".corvalent-download-partial");

// Held through a shared_ptr because the pool steps and the readyRead connection keep it as well as
// the coroutine.
struct Receiving {
    UniqueFd file;
    QString path;
    int error = 0; // errno of the first failed write
};

// Writes out what the reply has buffered. One write may take fewer bytes than asked: if 4096 of
// 10000 go through, the loop comes back for the other 5904. Once an error is recorded, nothing
// more is written.
void drainInto(QNetworkReply &reply, Receiving &state)
{
    // The coroutine drains once more after the reply has finished, and an aborted reply may be
    // closed by then.
    if (!reply.isOpen())
        return;
    const QByteArray chunk = reply.readAll();
    const char *data = chunk.constData();
    qsizetype left = chunk.size();
    while (left > 0 && state.error == 0) {
        const ssize_t written = ::write(state.file.get(), data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 sets no errno, so EIO is recorded; an error of 0 would count
            // as success. It is recorded before the abort, because abort can emit finished at once
            // and the coroutine must then find the reason.
            state.error = written < 0 ? errno : EIO;
            reply.abort();
            return;
        }
        data += written;
        left -= written;
    }
}

// Built outside the coroutine: GCC 12 mishandles lambdas that capture a coroutine's locals.
void receiveAsItArrives(QNetworkReply *reply, std::shared_ptr<Receiving> state)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] { drainInto(*reply, *state); });
}

QString failureText(QNetworkReply &reply, const Receiving &state)
{
    // Tested first: the abort after a failed write also leaves OperationCanceledError on the
    // reply, and a full disk would be reported as a silent server.
    if (state.error != 0)
        return QCoreApplication::translate("WebDownload", "The download could not be saved: %1")
            .arg(systemErrorText(state.error));
    // Nothing here aborts a reply but a write failure, so a cancelled reply ran out of time.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return QCoreApplication::translate("WebDownload", "The server stopped sending data.");
    return reply.errorString();
}

void removeFolderOf(const QString &file)
{
    removeTemporaryPasteFolder(QUrl::fromLocalFile(file));
}

// The file steps run on the pool, built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<void()> openPartialFile(std::shared_ptr<Receiving> state)
{
    return [state] {
        // The path is stored before the file is created, so the handler below can find the new
        // folder when creation fails.
        state->path = PathNames::child(makeTemporaryPasteFolder(), partialName);
        try {
            state->file = FileAccess::createExclusive(state->path);
        } catch (const AppError &) {
            removeFolderOf(state->path);
            throw;
        }
    };
}

// The whole body gets the user's usual file mode, reaches the disk and then its name.
std::function<void()> keepPartialAs(std::shared_ptr<Receiving> state, QString file)
{
    return [state, file] {
        try {
            if (::fchmod(state->file.get(), FileAccess::userFileMode()) != 0)
                throw AppError(systemErrorText(errno));
            FileAccess::syncFile(state->file, state->path);
            state->file.reset();
            // When the chosen name is the partial name itself, the file is already in place, and a
            // rename that refuses to replace would find its own target taken.
            if (file != state->path
                && renameNoReplace(NativeNames::encode(state->path).constData(), NativeNames::encode(file).constData())
                    != 0)
                throw AppError(systemErrorText(errno));
        } catch (const AppError &) {
            removeFolderOf(state->path);
            throw;
        }
    };
}

std::function<void()> removeFolderStep(QString file)
{
    return [file] { removeFolderOf(file); };
}

} // namespace

// Tries the extended form, then the quoted one, then a bare word. The bare pattern has to come
// last: on filename="my file.txt" it would match too, and give the opening quote and "my".
std::optional<QString> suggestedFileName(const QByteArray &contentDisposition)
{
    // Latin-1 turns each byte into one character, so toLatin1 below gives back the exact header
    // bytes to decode as UTF-8.
    const QString value = QString::fromLatin1(contentDisposition);
    static const QRegularExpression extended(
        QStringLiteral("filename\\*\\s*=\\s*([^']*)'[^']*'([^;\\s]+)"), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = extended.match(value); match.hasMatch()) {
        // For filename*=UTF-8''na%C3%AFve.txt the percent codes become the bytes C3 AF, which read
        // as "naïve.txt". With any other charset label the bytes are read as Latin-1.
        const QByteArray bytes = QByteArray::fromPercentEncoding(match.captured(2).toLatin1());
        return match.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ? QString::fromUtf8(bytes)
                                                                                           : QString::fromLatin1(bytes);
    }
    // A backslash and the character after it are taken as a pair, so an escaped quote does not end
    // the name; the replacement below then drops the backslash, and a\"b.txt becomes a"b.txt.
    static const QRegularExpression quoted(
        QStringLiteral("filename\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\""), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = quoted.match(value); match.hasMatch()) {
        QString name = match.captured(1);
        static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
        // Header bytes are UTF-8 in practice, whatever the old rules said.
        return QString::fromUtf8(name.replace(escape, QStringLiteral("\\1")).toLatin1());
    }
    static const QRegularExpression token(
        QStringLiteral("filename\\s*=\\s*([^;\\s]+)"), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = token.match(value); match.hasMatch())
        return QString::fromUtf8(match.captured(1).toLatin1());
    return std::nullopt;
}

QCoro::Task<QUrl> downloadToPasteFolder(
    QNetworkAccessManager &network, QUrl address, std::chrono::milliseconds idleLimit)
{
    auto state = std::make_shared<Receiving>();
    co_await awaitDetached(openPartialFile(state));

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(idleLimit.count()));
    // The coroutine may resume inside the reply's own finished signal, where deleting the reply
    // directly would pull it from under its caller; deleteLater waits for the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    receiveAsItArrives(reply.get(), state);
    co_await qCoro(reply.get(), &QNetworkReply::finished);
    // Takes whatever is still buffered at the end. This write can fail too, so the test below
    // looks at state->error even when the reply reports no error.
    drainInto(*reply, *state);

    if (reply->error() != QNetworkReply::NoError || state->error != 0) {
        const QString message = failureText(*reply, *state);
        co_await awaitDetached(removeFolderStep(state->path));
        throw AppError(message);
    }
    // An empty suggestion still counts as one: the address is used only when the header names no
    // file. It is the address asked for, not the one a redirect led to.
    const QString suggested
        = suggestedFileName(reply->rawHeader("Content-Disposition")).value_or(address.fileName(QUrl::FullyDecoded));
    const QString file
        = PathNames::child(PathNames::parent(state->path), downloadFileName(suggested, QStringLiteral("Download")));
    co_await awaitDetached(keepPartialAs(state, file));
    co_return QUrl::fromLocalFile(file);
}
