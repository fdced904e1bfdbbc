// GLib names a struct member "signals", which Qt defines as a keyword: include GIO first, without it.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/NetworkMount.h"

#include "platform/DetachedTask.h"
#include "platform/GLibPointers.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

#include <chrono>

namespace NetworkMount {
namespace {

    // One running mount. It owns the GIO objects and lives until GIO reports the end of the mount.
    struct MountAttempt {
        QPromise<Result> promise;
        GObjectPtr<GFile> file;
        GObjectPtr<GMountOperation> operation;
        QByteArray user;
        QByteArray password;
        QuestionHandler askQuestion;
        int passwordRequests = 0;
    };

    QString fromUtf8(const char *text)
    {
        return text ? QString::fromUtf8(text) : QString();
    }

    std::optional<QString> localRootOfMount(GFile *file)
    {
        const GObjectPtr<GMount> mount(g_file_find_enclosing_mount(file, nullptr, nullptr));
        if (!mount)
            return std::nullopt;
        const GObjectPtr<GFile> root(g_mount_get_root(mount.get()));
        const GCharPtr path(g_file_get_path(root.get()));
        if (!path)
            return std::nullopt; // no gvfs-fuse folder for this mount
        return QFile::decodeName(path.get());
    }

    void onAskPassword(GMountOperation *operation, gchar *, gchar *, gchar *, GAskPasswordFlags flags, gpointer data)
    {
        auto *attempt = static_cast<MountAttempt *>(data);
        // A second request means the first answer was refused: asking again would only repeat it.
        if (++attempt->passwordRequests > 1) {
            g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        const bool haveCredentials = !attempt->user.isEmpty() || !attempt->password.isEmpty();
        if (!haveCredentials && (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED)) {
            g_mount_operation_set_anonymous(operation, TRUE);
            g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
            return;
        }
        if ((flags & G_ASK_PASSWORD_NEED_PASSWORD) && attempt->password.isEmpty()) {
            g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        if ((flags & G_ASK_PASSWORD_NEED_USERNAME) && !attempt->user.isEmpty())
            g_mount_operation_set_username(operation, attempt->user.constData());
        if (flags & G_ASK_PASSWORD_NEED_PASSWORD)
            g_mount_operation_set_password(operation, attempt->password.constData());
        g_mount_operation_set_password_save(operation, G_PASSWORD_SAVE_NEVER);
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
    }

    void onAskQuestion(GMountOperation *operation, gchar *message, gchar **choices, gpointer data)
    {
        auto *attempt = static_cast<MountAttempt *>(data);
        if (!attempt->askQuestion) {
            g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        QStringList choiceTexts;
        for (gchar **choice = choices; choice && *choice; ++choice)
            choiceTexts << fromUtf8(*choice);
        // The answer may come after the attempt ended; the operation is kept alive until then.
        g_object_ref(operation);
        auto answered = std::make_shared<bool>(false);
        attempt->askQuestion(fromUtf8(message), choiceTexts,
            [operation, answered, count = int(choiceTexts.size())](std::optional<int> choice) {
                if (*answered)
                    return;
                *answered = true;
                if (choice && *choice >= 0 && *choice < count) {
                    g_mount_operation_set_choice(operation, *choice);
                    g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
                } else {
                    g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
                }
                g_object_unref(operation);
            });
    }

    void mountFinished(GObject *source, GAsyncResult *result, gpointer data)
    {
        std::unique_ptr<MountAttempt> attempt(static_cast<MountAttempt *>(data));
        g_signal_handlers_disconnect_by_data(attempt->operation.get(), attempt.get());
        GError *rawError = nullptr;
        g_file_mount_enclosing_volume_finish(G_FILE(source), result, &rawError);
        const GErrorPtr error(rawError);
        Result outcome;
        if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) {
            outcome.status = error->code;
        } else {
            outcome.mountPath = localRootOfMount(attempt->file.get());
        }
        attempt->promise.addResult(outcome);
        attempt->promise.finish();
    }

    // gvfs-fuse serves a new mount a moment after GIO reports it, later still on a busy machine. The
    // folder is handed on once it answers, so what goes there first (the pane's listing, the recent
    // places) finds it; one that never answers is handed on after a while, and its listing says why.
    auto folderAnswers(const QString &path)
    {
        return [path] { return QFileInfo(path).isDir(); };
    }

    QCoro::Task<> untilFolderAnswers(QString path)
    {
        using namespace std::chrono_literals;
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!co_await awaitDetached(folderAnswers(path)) && std::chrono::steady_clock::now() < giveUp)
            co_await QCoro::sleepFor(20ms);
    }

    void unmountFinished(GObject *source, GAsyncResult *result, gpointer data)
    {
        auto promise = std::unique_ptr<QPromise<qint64>>(static_cast<QPromise<qint64> *>(data));
        GError *rawError = nullptr;
        g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &rawError);
        const GErrorPtr error(rawError);
        promise->addResult(error ? qint64(error->code) : 0);
        promise->finish();
    }

} // namespace

QUrl gvfsAddress(const QUrl &address)
{
    QUrl converted = address;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        converted.setScheme(QStringLiteral("davs"));
    else if (scheme == QLatin1String("http"))
        converted.setScheme(QStringLiteral("dav"));
    return converted;
}

QCoro::Task<Result> mount(QUrl address, QString user, QString password, QuestionHandler askQuestion)
{
    QUrl target = gvfsAddress(address);
    target.setPassword(QString());
    auto attempt = std::make_unique<MountAttempt>();
    attempt->file.reset(g_file_new_for_uri(target.toString(QUrl::FullyEncoded).toUtf8().constData()));
    attempt->operation.reset(g_mount_operation_new());
    attempt->user = user.toUtf8();
    attempt->password = password.toUtf8();
    attempt->askQuestion = std::move(askQuestion);
    attempt->promise.start();
    QFuture<Result> future = attempt->promise.future();
    g_signal_connect(attempt->operation.get(), "ask-password", G_CALLBACK(onAskPassword), attempt.get());
    g_signal_connect(attempt->operation.get(), "ask-question", G_CALLBACK(onAskQuestion), attempt.get());
    GFile *file = attempt->file.get();
    GMountOperation *operation = attempt->operation.get();
    g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, operation, nullptr, mountFinished, attempt.release());
    Result outcome = co_await future;
    if (outcome.mountPath)
        co_await untilFolderAnswers(*outcome.mountPath);
    co_return outcome;
}

QCoro::Task<qint64> unmount(QString mountPath)
{
    const GObjectPtr<GFile> file(g_file_new_for_path(QFile::encodeName(mountPath).constData()));
    GError *rawError = nullptr;
    GMount *found = g_file_find_enclosing_mount(file.get(), nullptr, &rawError);
    const GErrorPtr error(rawError);
    if (!found)
        co_return error ? qint64(error->code) : qint64(G_IO_ERROR_NOT_FOUND);
    const GObjectPtr<GMount> mount(found);
    auto *promise = new QPromise<qint64>;
    promise->start();
    QFuture<qint64> future = promise->future();
    g_mount_unmount_with_operation(mount.get(), G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, unmountFinished, promise);
    co_return co_await future;
}

// GIO builds the list on first use without a lock, and a worker reading it while another builds
// it reads freed memory: it is read once per process, the other callers wait for that read.
QStringList supportedSchemes()
{
    static const QStringList schemes = [] {
        QStringList read;
        for (const gchar *const *scheme = g_vfs_get_supported_uri_schemes(g_vfs_get_default()); scheme && *scheme;
             ++scheme)
            read << QString::fromUtf8(*scheme);
        return read;
    }();
    return schemes;
}

} // namespace NetworkMount
