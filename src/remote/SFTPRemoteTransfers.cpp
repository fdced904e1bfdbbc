// File content between this computer and a server: downloads, uploads, the safe replacement of
// a remote file and temporary copies.
#include "remote/SFTPConnectionManager.h"

#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/HiddenCopyRecord.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SidecarWrite.h"
#include "platform/UniqueFd.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPFileStreams.h"
#include "remote/SFTPReplacementRecovery.h"
#include "remote/SFTPTimeLimits.h"
#include "remote/SFTPUploadSidecars.h"
#include "remote/SSHConnection.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = SFTPConnectionError::Kind;

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray encoded(const QString &path)
{
    return NativeNames::encode(path);
}

bool localItemExists(const QString &path)
{
    struct stat info { };
    return ::lstat(encoded(path).constData(), &info) == 0;
}

[[noreturn]] void throwExists()
{
    throw AppError(systemErrorText(EEXIST));
}

// The names in a local folder, hidden ones included, in the file system's order; throws when the
// folder cannot be read (an empty answer would upload an empty folder as if all was well).
QStringList localFolderNames(const QString &path)
{
    struct Closer {
        void operator()(DIR *folder) const { ::closedir(folder); }
    };
    const std::unique_ptr<DIR, Closer> folder(::opendir(encoded(path).constData()));
    if (!folder)
        throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
    QStringList names;
    errno = 0;
    while (const dirent *entry = ::readdir(folder.get())) {
        const QString name = NativeNames::decode(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
        errno = 0;
    }
    if (errno != 0)
        throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
    return names;
}

// A local source as lstat sees it; `error` is the errno when it could not be read.
struct LocalEntry {
    int error = 0;
    mode_t mode = 0;
    quint64 size = 0;
};

// Blocking local steps, run off the GUI thread.
std::function<void()> removeLocalTree(QString path)
{
    return [path] {
        std::error_code ignored;
        std::filesystem::remove_all(encoded(path).toStdString(), ignored);
    };
}

// Named as a local copy is: on disk first (a file's fsync, one syncfs for a folder's files), so
// that the name never shows a partial item after a power cut; then the name, never replacing
// (whatever appeared at the target meanwhile wins, and the sidecar stays ours); then the folder
// that holds the name.
std::function<void()> nameDownload(QString sidecar, QString target)
{
    return [sidecar, target] {
        NoReplaceMove::syncCopies({ sidecar });
        if (renameNoReplace(encoded(sidecar).constData(), encoded(target).constData()) != 0) {
            if (errno == EEXIST)
                throwExists();
            throw AppError(NativeNames::displayed(target) + QStringLiteral(": ") + systemErrorText(errno));
        }
        NoReplaceMove::syncParentFolder(target);
    };
}

// A source may sit on a slow or stalled mount: it is read on the pool, never on the GUI thread.
std::function<LocalEntry()> readLocalEntry(QString path)
{
    return [path] {
        struct stat info { };
        if (::lstat(encoded(path).constData(), &info) != 0)
            return LocalEntry { errno };
        return LocalEntry { 0, info.st_mode, quint64(qMax<off_t>(info.st_size, 0)) };
    };
}

// A download's target may sit on a slow or stalled mount too: it is looked at on the pool.
std::function<bool()> localItemAt(QString path)
{
    return [path] { return localItemExists(path); };
}

std::function<void()> makeLocalFolder(QString path)
{
    return [path] {
        std::error_code error;
        std::filesystem::create_directories(encoded(path).toStdString(), error);
        if (error)
            throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(error.value()));
    };
}

std::function<QString()> makeTemporaryDownloadFolder()
{
    return [] {
        const QString folder
            = AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP")) + QLatin1Char('/') + uuidText();
        if (::mkdir(encoded(folder).constData(), 0700) != 0)
            throw AppError(folder + QStringLiteral(": ") + systemErrorText(errno));
        return folder;
    };
}

// An entry of a local folder to upload, as lstat saw it.
struct LocalChild {
    QString name;
    mode_t mode = 0;
    quint64 size = 0;
};

// Small enough to go in one write request, and so in one batch of files in flight together.
bool fitsOneWrite(const LocalChild &child)
{
    return S_ISREG(child.mode) && child.size <= quint64(sftpMaximumWriteChunk);
}

// A folder's entries in one task on the pool: a trip there per entry would cost more than the
// upload of a small file.
std::function<QList<LocalChild>()> readLocalChildren(QString folder)
{
    return [folder] {
        QList<LocalChild> children;
        for (const QString &name : localFolderNames(folder)) {
            const QString path = folder + QLatin1Char('/') + name;
            struct stat info { };
            if (::lstat(encoded(path).constData(), &info) != 0)
                throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
            children.append({ name, info.st_mode, quint64(qMax<off_t>(info.st_size, 0)) });
        }
        return children;
    };
}

// The contents of small files for one batch, read without following links. A file that grew
// past one write since it was listed is left to the one-by-one upload (`grown`).
struct SmallFiles {
    std::vector<SFTPPipeline::NewFile> files;
    QStringList grown;
};

QByteArray smallFileContent(const QString &path, quint64 listedSize, mode_t &mode)
{
    const auto failed = [&path](int error) {
        return AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(error));
    };
    const UniqueFd file(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!file.isValid() || ::fstat(file.get(), &info) != 0)
        throw failed(errno);
    if (!S_ISREG(info.st_mode))
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, path);
    mode = info.st_mode;
    // One byte more than expected shows a file that grew.
    QByteArray content(qsizetype(qMin<quint64>(listedSize, sftpMaximumWriteChunk)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), content.data() + filled, size_t(content.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw failed(errno);
        if (got == 0)
            break;
        filled += got;
        if (filled == content.size()) {
            if (content.size() > sftpMaximumWriteChunk)
                break;
            content.resize(qMin<qsizetype>(content.size() * 2, sftpMaximumWriteChunk + 1));
        }
    }
    content.resize(filled);
    return content;
}

std::function<SmallFiles()> readSmallFiles(QString folder, QString target, QList<LocalChild> children)
{
    return [folder, target, children] {
        SmallFiles batch;
        batch.files.reserve(std::size_t(children.size()));
        for (const LocalChild &child : children) {
            mode_t mode = child.mode;
            QByteArray content = smallFileContent(folder + QLatin1Char('/') + child.name, child.size, mode);
            if (content.size() > sftpMaximumWriteChunk) {
                batch.grown << child.name;
                continue;
            }
            // The file's permission bits, as a single upload keeps them; the server's umask applies.
            batch.files.push_back({ encoded(SFTPConnectionManager::childPath(target, child.name)), quint32(mode & 0777),
                std::move(content) });
        }
        return batch;
    };
}

// Small files read and sent per batch: bounded in memory, many in flight.
constexpr qsizetype smallFilesPerBatch = 512;
constexpr quint64 smallFileBytesPerBatch = 16 * 1024 * 1024;

std::function<void()> finishDownloadTarget(std::shared_ptr<SFTPDownloadShare> share)
{
    return [share] { share->finishLocal(); };
}

std::function<QFuture<bool>(const std::shared_ptr<SSHConnection> &, int)> downloadLanes(
    std::shared_ptr<SFTPDownloadShare> share)
{
    return [share](const std::shared_ptr<SSHConnection> &client, int lane) { return client->download(share, lane); };
}

std::function<QFuture<bool>(const std::shared_ptr<SSHConnection> &, int)> uploadLanes(
    std::shared_ptr<SFTPUploadShare> share)
{
    return [share](const std::shared_ptr<SSHConnection> &client, int lane) { return client->upload(share, lane); };
}

// A replacement's failure told as one of the file: its hidden copies are no names of the user's.
// A failed rename (of `renamed`, when given) is the replacement failing, with the client's or the
// server's reason; `addition`, when given, follows the message.
[[noreturn]] void rethrowNamingTheFile(std::exception_ptr failure, const QString &target, const QString &renamed,
    const QStringList &hidden, const QString &addition)
{
    const QString file = NativeNames::displayed(target);
    const auto told = [&](QString message) {
        if (!renamed.isEmpty()) {
            const QString what = QCoreApplication::translate("SSHConnection", "The item %1 could not be renamed:")
                                     .arg(NativeNames::displayed(renamed))
                + QLatin1Char(' ');
            const QString reason = message.startsWith(what) ? message.mid(what.size()) : message;
            message = QCoreApplication::translate("SFTPConnectionManager", "%1 could not be replaced: %2")
                          .arg(file, reason);
        }
        for (const QString &path : hidden)
            message.replace(NativeNames::displayed(path), file);
        if (addition.isEmpty())
            return message;
        // The server's and the client's reasons often end without a full stop.
        return message + (message.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + addition;
    };
    try {
        std::rethrow_exception(failure);
    } catch (const SSHClientError &error) {
        throw SSHClientError(told(error.message()));
    } catch (const AppError &error) {
        const QString message = told(error.message());
        if (message == error.message())
            throw;
        throw AppError(message);
    }
}

// Removes what a failed upload made on the server, then throws the upload's failure: that is
// the one to report, never a failure of the clean-up.
QCoro::Task<void> removeThenRethrow(SFTPConnectionManager &manager, QString serverPath,
    SFTPConnectionManager::Session session, std::exception_ptr failure)
{
    try {
        QCoro::Task<void> removing = manager.removeTreeAtPath(serverPath, session);
        co_await std::move(removing);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

} // namespace

bool SFTPConnectionManager::usesLanes(quint64 size) const
{
    return m_lanePolicy.extraLanes > 0 && size >= quint64(m_lanePolicy.threshold);
}

void SFTPConnectionManager::setReplaceRenameObserver(std::function<void(const QString &, const QString &)> observer)
{
    m_replaceRenameObserver = std::move(observer);
}

QCoro::Task<void> SFTPConnectionManager::downloadItem(QUrl remote, QUrl localTarget, unsigned fileMode)
{
    const QString target = QDir::cleanPath(localTarget.toLocalFile());
    if (co_await awaitDetached(localItemAt(target)))
        throwExists();
    const QString sidecar = PathNames::parent(target) + QLatin1Char('/')
        + NativeNames::decode(SidecarWrite::sidecarName(encoded(PathNames::lastComponent(target)), {}, u".download"));
    QCoro::Task<SFTPRemoteItem> looking = remoteItem(remote);
    const SFTPRemoteItem item = co_await std::move(looking);
    if (item.isSymbolicLink)
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, remote.path());
    // Recorded before it exists, as the file or folder it is: what a kill leaves of it, up to the
    // whole item, goes at the next start.
    QCoro::Task<std::shared_ptr<HiddenCopies::Sidecar>> recording
        = HiddenCopyRecord::record(sidecar, target, HiddenCopies::Durability::againstKills,
            item.isDirectory ? HiddenCopies::CopyKind::folder : HiddenCopies::CopyKind::file);
    std::shared_ptr<HiddenCopies::Sidecar> record = co_await std::move(recording);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> fetching = downloadRemoteItem(item, QUrl::fromLocalFile(sidecar), fileMode);
        co_await std::move(fetching);
        co_await awaitDetached(nameDownload(sidecar, target));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await awaitDetached(removeLocalTree(sidecar));
    QCoro::Task<void> releasing = HiddenCopyRecord::release(std::move(record));
    co_await std::move(releasing);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SFTPConnectionManager::downloadRemoteItem(SFTPRemoteItem item, QUrl localTarget, unsigned fileMode)
{
    QCoro::Task<Session> finding = session(item.url);
    const Session live = co_await std::move(finding);
    const QString target = localTarget.toLocalFile();
    if (!item.isDirectory) {
        // Unsynced: whoever names the download syncs it first, a folder's files together.
        QCoro::Task<void> fetching = downloadFile(absolutePath(SFTPAddress::serverPath(item.url)), live, localTarget,
            quint64(qMax<qint64>(item.size, 0)), fileMode);
        co_await std::move(fetching);
        co_return;
    }
    co_await awaitDetached(makeLocalFolder(target));
    QCoro::Task<QList<SFTPRemoteItem>> listing = listDirectory(item.url, true);
    const QList<SFTPRemoteItem> children = co_await std::move(listing);
    for (const SFTPRemoteItem &child : children) {
        // A name from the server becomes a local name only as one plain component.
        if (child.isSymbolicLink || !PathNames::isSingleComponent(child.name))
            throw SFTPConnectionError(Kind::unsupportedRemoteItem, child.url.path());
        QCoro::Task<void> fetching
            = downloadRemoteItem(child, QUrl::fromLocalFile(target + QLatin1Char('/') + child.name), fileMode);
        co_await std::move(fetching);
    }
}

QCoro::Task<void> SFTPConnectionManager::downloadFile(
    QString serverPath, Session session, QUrl localTarget, quint64 expectedSize, unsigned fileMode)
{
    const bool inLanes = usesLanes(expectedSize);
    const auto share = std::make_shared<SFTPDownloadShare>(serverPath, localTarget.toLocalFile(), mode_t(fileMode),
        expectedSize, inLanes ? quint64(m_lanePolicy.rangeBytes) : std::numeric_limits<quint64>::max());
    share->inLanes = inLanes;
    QCoro::Task<void> fetching = transferInLanes(session, share, downloadLanes(share));
    co_await std::move(fetching);
    // Alone, the session's lane finished the file itself, without a trip to another thread.
    if (inLanes)
        co_await awaitDetached(finishDownloadTarget(share));
}

QCoro::Task<void> SFTPConnectionManager::uploadItem(QUrl localSource, QUrl remote)
{
    QCoro::Task<bool> asking = itemExists(remote);
    if (co_await std::move(asking))
        throwExists();
    QCoro::Task<Session> finding = session(remote);
    const Session live = co_await std::move(finding);
    const QString target = absolutePath(SFTPAddress::serverPath(remote));
    const QString sidecar = childPath(PathNames::parent(target),
        NativeNames::decode(SidecarWrite::sidecarName(encoded(PathNames::lastComponent(target)), u"upload")));
    const LocalEntry source = co_await awaitDetached(readLocalEntry(localSource.toLocalFile()));
    const bool folder = source.error == 0 && S_ISDIR(source.mode);
    const std::shared_ptr<SFTPUploadSidecars> records = m_uploadSidecars;
    const SFTPUploadSidecars::Entry record { live.request.sessionKey(), sidecar, folder, source.size };
    QCoro::Task<void> remembering = records->remember(record);
    co_await std::move(remembering);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> uploading = uploadLocalItem(localSource, SFTPAddress::withServerPath(remote, sidecar));
        co_await std::move(uploading);
        if (m_replaceRenameObserver)
            m_replaceRenameObserver(sidecar, target);
        QFuture<bool> renaming = live.client->rename(sidecar, target);
        co_await renaming;
    } catch (...) {
        failure = std::current_exception();
    }
    bool gone = true;
    if (failure) {
        QCoro::Task<bool> removing = removeUploadSidecar(live, sidecar);
        gone = co_await std::move(removing);
    }
    QCoro::Task<void> releasing = records->release(record.server, sidecar, gone);
    co_await std::move(releasing);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> SFTPConnectionManager::removeUploadSidecar(Session session, QString serverPath)
{
    try {
        QCoro::Task<void> removing = removeTreeAtPath(serverPath, session);
        co_await std::move(removing);
        co_return true;
    } catch (...) {
    }
    // The failed upload may have removed it itself; only a live connection can tell.
    try {
        QFuture<SFTPEntryAttributes> reading = session.client->attributes(serverPath, false);
        co_await reading;
        co_return false;
    } catch (...) {
        co_return session.client->isAlive();
    }
}

QCoro::Task<void> SFTPConnectionManager::removeLeftoverSidecars(QString sessionKey)
{
    QPointer<SFTPConnectionManager> self(this);
    const std::shared_ptr<SFTPUploadSidecars> records = m_uploadSidecars;
    QCoro::Task<QList<SFTPUploadSidecars::Entry>> finding = records->leftOver(sessionKey);
    const QList<SFTPUploadSidecars::Entry> leftOver = co_await std::move(finding);
    for (const SFTPUploadSidecars::Entry &entry : leftOver) {
        if (!self || !self->m_sessions.contains(sessionKey))
            co_return;
        const Session live = self->m_sessions.value(sessionKey);
        bool gone = false;
        try {
            if (!entry.backup.isEmpty()) {
                // A replacement: its file's name first, then its hidden copies.
                QCoro::Task<void> settling = settleReplacement(entry, live.client, self->m_replaceRenameObserver);
                co_await std::move(settling);
            } else {
                // lstat: a link in its place is never followed, and never ours.
                QFuture<SFTPEntryAttributes> reading = live.client->attributes(entry.path, false);
                const SFTPEntryAttributes found = co_await reading;
                if (!self)
                    throw RemoteCallCancelled();
                if (SFTPUploadSidecars::stillOurs(entry, found)) {
                    QCoro::Task<void> removing = self->removeTreeAtPath(entry.path, live);
                    co_await std::move(removing);
                }
            }
            // Settled, or something else that is not ours to remove has the name now.
            gone = true;
        } catch (const RemoteCallCancelled &) {
            // Cut short with the manager: the rest is for the next session.
        } catch (...) {
            gone = live.client->isAlive();
        }
        QCoro::Task<void> releasing = records->release(entry.server, entry.path, gone);
        co_await std::move(releasing);
    }
}

QCoro::Task<void> SFTPConnectionManager::uploadLocalItem(QUrl localSource, QUrl remote)
{
    QCoro::Task<Session> finding = session(remote);
    const Session live = co_await std::move(finding);
    const QString source = localSource.toLocalFile();
    const QString target = absolutePath(SFTPAddress::serverPath(remote));
    const LocalEntry entry = co_await awaitDetached(readLocalEntry(source));
    if (entry.error != 0)
        throw AppError(NativeNames::displayed(source) + QStringLiteral(": ") + systemErrorText(entry.error));
    // Links are refused; so are sockets, pipes and devices, which have no content to send.
    if (!S_ISREG(entry.mode) && !S_ISDIR(entry.mode))
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, source);
    if (S_ISREG(entry.mode)) {
        QCoro::Task<void> uploading = uploadFile(localSource, live, target, entry.size);
        co_await std::move(uploading);
        co_return;
    }
    QFuture<bool> making = live.client->makeDirectory(target);
    co_await making;
    std::exception_ptr failure;
    try {
        const QList<LocalChild> children = co_await awaitDetached(readLocalChildren(source));
        // Links are refused, as are sockets, pipes and devices, before anything is sent.
        for (const LocalChild &child : children)
            if (!S_ISREG(child.mode) && !S_ISDIR(child.mode))
                throw SFTPConnectionError(Kind::unsupportedRemoteItem, source + QLatin1Char('/') + child.name);
        QStringList oneByOne;
        QList<LocalChild> batch;
        quint64 batchBytes = 0;
        for (qsizetype index = 0; index <= children.size(); ++index) {
            const bool small = index < children.size() && fitsOneWrite(children[index]);
            if (small) {
                batch.append(children[index]);
                batchBytes += children[index].size;
            } else if (index < children.size()) {
                oneByOne << children[index].name;
            }
            const bool full = batch.size() == smallFilesPerBatch || batchBytes >= smallFileBytesPerBatch;
            if (batch.isEmpty() || (!full && index < children.size()))
                continue;
            SmallFiles read = co_await awaitDetached(readSmallFiles(source, target, std::exchange(batch, {})));
            batchBytes = 0;
            oneByOne << read.grown;
            QFuture<bool> creating = live.client->createFiles(std::move(read.files));
            co_await creating;
        }
        for (const QString &name : std::as_const(oneByOne)) {
            QCoro::Task<void> uploading = uploadLocalItem(QUrl::fromLocalFile(source + QLatin1Char('/') + name),
                SFTPAddress::withServerPath(remote, childPath(target, name)));
            co_await std::move(uploading);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Every level removes what it made, so a failed folder upload leaves nothing behind.
    QCoro::Task<void> cleaning = removeThenRethrow(*this, target, live, failure);
    co_await std::move(cleaning);
}

QCoro::Task<void> SFTPConnectionManager::uploadFile(
    QUrl localSource, Session session, QString serverPath, quint64 expectedSize)
{
    const bool inLanes = usesLanes(expectedSize);
    const auto share = std::make_shared<SFTPUploadShare>(localSource.toLocalFile(), serverPath, expectedSize,
        inLanes ? quint64(m_lanePolicy.rangeBytes) : std::numeric_limits<quint64>::max());
    share->inLanes = inLanes;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> uploading = transferInLanes(session, share, uploadLanes(share));
        co_await std::move(uploading);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The session's lane removes the file when it fails itself; when another lane failed, the
    // session's lane ended well and the file stays, written in part.
    if (inLanes) {
        QFuture<bool> removing = session.client->removeFile(serverPath);
        try {
            co_await removing;
        } catch (...) {
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> SFTPConnectionManager::replaceFile(QUrl localSource, QUrl remote)
{
    QCoro::Task<Session> finding = session(remote);
    const Session live = co_await std::move(finding);
    const QString target = absolutePath(SFTPAddress::serverPath(remote));
    const QString folder = PathNames::parent(target);
    const QString name = PathNames::lastComponent(target);
    const QString uuid = uuidText();
    const auto sidecar = [&](const char *purpose) {
        return childPath(folder,
            NativeNames::decode(SidecarWrite::hiddenName(
                encoded(name), (QStringLiteral(".corvalent-%1-").arg(QLatin1String(purpose)) + uuid).toUtf8())));
    };
    const QString upload = sidecar("upload");
    const QString backup = sidecar("backup");

    QFuture<SFTPEntryAttributes> reading = live.client->attributes(target, true);
    const SFTPEntryAttributes attributes = co_await reading;
    // A folder would be moved aside under the backup name and never come back.
    if (attributes.permissions && S_ISDIR(*attributes.permissions))
        throw AppError(NativeNames::displayed(target) + QStringLiteral(": ") + systemErrorText(EISDIR));

    const std::shared_ptr<SFTPUploadSidecars> records = m_uploadSidecars;
    // Zero when unknown: the upload itself then reports what is wrong with the file.
    const quint64 sourceSize = (co_await awaitDetached(readLocalEntry(localSource.toLocalFile()))).size;
    // The backup too, before any step that a cut may leave half done: the next session then
    // knows where the old file went (SFTPReplacementRecovery.h).
    const SFTPUploadSidecars::Entry record { live.request.sessionKey(), upload, false, sourceSize, target, backup };
    QCoro::Task<void> remembering = records->remember(record);
    co_await std::move(remembering);
    enum class Step { upload, permissions, backup, install } step = Step::upload;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> uploading = uploadFile(localSource, live, upload, sourceSize);
        co_await std::move(uploading);
        if (attributes.permissions) {
            step = Step::permissions;
            QFuture<bool> setting = live.client->setPermissions(upload, *attributes.permissions);
            co_await setting;
        }
        step = Step::backup;
        if (m_replaceRenameObserver)
            m_replaceRenameObserver(target, backup);
        QFuture<bool> saving = live.client->rename(target, backup);
        co_await saving;
        step = Step::install;
        if (m_replaceRenameObserver)
            m_replaceRenameObserver(upload, target);
        QFuture<bool> installing = live.client->rename(upload, target);
        co_await installing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        QFuture<bool> removing = live.client->removeFile(backup);
        bool gone = true;
        try {
            co_await removing;
        } catch (...) {
            // The replacement stands; a backup that a live server kept stays beside it, one that
            // a cut kept goes at the next session.
            gone = live.client->isAlive();
        }
        QCoro::Task<void> releasing = records->release(record.server, upload, gone);
        co_await std::move(releasing);
        co_return;
    }
    // Whether the name holds the old file: never moved, or put back.
    bool named = true;
    if (step == Step::install) {
        QFuture<bool> restoring = live.client->rename(backup, target);
        try {
            co_await restoring;
        } catch (...) {
            named = false;
        }
    }
    // Otherwise the upload may be the only whole copy: it stays, recorded, for the next session
    // to put in place.
    bool gone = false;
    if (named) {
        QCoro::Task<bool> cleaning = removeUploadSidecar(live, upload);
        gone = co_await std::move(cleaning);
    }
    QCoro::Task<void> releasing = records->release(record.server, upload, gone);
    co_await std::move(releasing);
    const QString comesBack = named || live.client->isAlive()
        ? QString()
        : tr("%1 will be put back in place the next time this server is connected.")
              .arg(NativeNames::displayed(target));
    const QString renamed = step == Step::backup ? target : step == Step::install ? upload : QString();
    rethrowNamingTheFile(failure, target, renamed, { upload, backup }, comesBack);
}

QCoro::Task<QUrl> SFTPConnectionManager::downloadToTemporaryLocation(QUrl remote)
{
    const QString name = PathNames::lastComponent(SFTPAddress::serverPath(remote));
    if (!PathNames::isSingleComponent(name))
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, remote.path());
    const QString folder = co_await awaitDetached(makeTemporaryDownloadFolder());
    const QString copy = folder + QLatin1Char('/') + name;
    std::exception_ptr failure;
    try {
        // Private: only this user may read what lies in the temporary folder.
        QCoro::Task<void> fetching = downloadItem(remote, QUrl::fromLocalFile(copy), 0600);
        co_await std::move(fetching);
        co_return QUrl::fromLocalFile(copy);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await awaitDetached(removeLocalTree(folder));
    std::rethrow_exception(failure);
}
