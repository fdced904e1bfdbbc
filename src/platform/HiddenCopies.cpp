#include "platform/HiddenCopies.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/FileAccess.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/NumberedName.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const QString sidecarSuffix = QStringLiteral(".sidecar");
const QString rewriteSuffix = QStringLiteral(".rewrite");
const QString progressSuffix = QStringLiteral(".progress");

// The records this process holds, by file name: a clean-up running beside a save leaves them.
std::mutex liveMutex;
QSet<QString> liveRecords;

void setLive(const QString &name, bool live)
{
    std::lock_guard lock(liveMutex);
    if (live)
        liveRecords.insert(name);
    else
        liveRecords.remove(name);
}

bool isLive(const QString &name)
{
    std::lock_guard lock(liveMutex);
    return liveRecords.contains(name);
}

QByteArray native(const QString &path)
{
    return NativeNames::encode(path);
}

bool syncFolder(const QString &folder)
{
    const UniqueFd handle(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return handle.isValid() && ::fsync(handle.get()) == 0;
}

// The folder of this user's records, made (and its making synced) when missing.
QString ownRecordsFolder()
{
    const QString application = AppPaths::applicationFolder();
    const QString folder = HiddenCopies::recordsFolder(application);
    if (::mkdir(native(folder).constData(), 0700) == 0) {
        syncFolder(application);
    } else if (errno != EEXIST) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The folder %1 could not be created: %2")
                           .arg(folder, systemErrorText(errno)));
    }
    return folder;
}

// The mount point of the file system that holds `path` (links resolved); empty when none can be
// told (no mount table), which every later look-up then matches.
QByteArray mountPointOf(const QByteArray &path, const MountTable &table)
{
    char resolved[PATH_MAX];
    struct stat info { };
    if (!::realpath(path.constData(), resolved) || ::stat(resolved, &info) != 0)
        return {};
    const std::optional<MountEntry> mount = table.mountHolding(QByteArray(resolved), info.st_dev);
    return mount ? mount->mountPoint : QByteArray();
}

// Writes `fields` as a new record, synced with its folder; gives its path.
QString writeRecord(const QList<QByteArray> &fields, const QString &suffix, const QString &savedFile)
{
    const auto fail = [&](int error) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(savedFile).fileName(), systemErrorText(error)));
    };
    QString folder;
    try {
        folder = ownRecordsFolder();
    } catch (const AppError &error) {
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(savedFile).fileName(), error.message()));
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
    const QString path = folder + QLatin1Char('/') + name;
    QByteArray contents;
    for (const QByteArray &field : fields)
        contents += field + '\0';
    setLive(name, true);
    const UniqueFd file(::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isValid()) {
        const int error = errno;
        setLive(name, false);
        fail(error);
    }
    int error = 0;
    for (qsizetype written = 0; !error && written < contents.size();) {
        const ssize_t now = ::write(file.get(), contents.constData() + written, size_t(contents.size() - written));
        if (now > 0)
            written += now;
        else if (now == 0 || errno != EINTR)
            error = now == 0 ? EIO : errno;
    }
    if (!error && ::fsync(file.get()) != 0)
        error = errno;
    if (!error && !syncFolder(folder))
        error = errno;
    if (error) {
        ::unlink(native(path).constData());
        setLive(name, false);
        fail(error);
    }
    return path;
}

void dropRecord(const QString &record)
{
    ::unlink(native(record).constData());
    setLive(QFileInfo(record).fileName(), false);
}

// The progress a rewrite's record keeps beside it.
QString progressPathOf(const QString &record)
{
    return record.chopped(rewriteSuffix.size()) + progressSuffix;
}

bool isGone(const QByteArray &path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) != 0 && errno == ENOENT;
}

// Whether what a record names can be looked at now.
enum class Reach {
    here, // on the recorded file system
    absent, // that file system is not mounted where it was (or cannot be examined): keep the record
    gone, // the file system is there, the path is not: nothing of it is left
};

Reach reachOf(const QByteArray &path, const QByteArray &mountPoint, const MountTable &table)
{
    const bool mounted = mountPoint.isEmpty()
        || std::any_of(table.entries().cbegin(), table.entries().cend(),
            [&](const MountEntry &entry) { return entry.mountPoint == mountPoint; });
    if (!mounted)
        return Reach::absent;
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return errno == ENOENT || errno == ENOTDIR ? Reach::gone : Reach::absent;
    // No mount point was known when the record was made: the path itself is all there is to go by.
    if (mountPoint.isEmpty())
        return Reach::here;
    return mountPointOf(QByteArray(resolved), table) == mountPoint ? Reach::here : Reach::absent;
}

QList<QByteArray> readFields(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> fields = file.readAll().split('\0');
    // Every field ends in a NUL: a whole record ends in an empty piece.
    if (fields.isEmpty() || !fields.last().isEmpty())
        return {};
    fields.removeLast();
    return fields;
}

void removeUnlessKept(const QByteArray &copy, bool keep)
{
    if (!keep)
        ::unlink(copy.constData());
}

// The old bytes of `file` (in `copy`) put beside it under a name that says what they are: a lasting
// copy, which lies in the file's folder already, under that name; a private one copied there with
// the file's permissions. Gives the new path; throws AppError.
QString keepBeside(const QByteArray &file, const QByteArray &copy, bool lasting, mode_t permissions)
{
    const QString path = NativeNames::decode(file);
    const QString name = PathNames::lastComponent(path);
    const QString extension = PathNames::extension(name);
    const QString ending = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString pattern = QCoreApplication::translate("HiddenCopies", "%1 (before the interrupted save)");
    // Room for the words, the extension and a number, within the length of one name.
    const qsizetype room = NativeNames::maximumNameBytes - native(pattern.arg(QString()) + ending).size() - 12;
    const QString base = pattern.arg(NativeNames::cutToBytes(name.chopped(ending.size()), room)) + ending;
    UniqueFd old;
    if (!lasting) {
        old = UniqueFd(::open(copy.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!old.isValid())
            throw AppError(systemErrorText(errno));
    }
    for (int number = 1;; ++number) {
        const QString beside
            = PathNames::child(PathNames::parent(path), number == 1 ? base : numberedName(base, number));
        const QByteArray target = native(beside);
        if (lasting) {
            if (renameNoReplace(copy.constData(), target.constData()) == 0) {
                syncFolder(PathNames::parent(beside));
                return beside;
            }
        } else if (const UniqueFd made(
                       ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                   made.isValid()) {
            int error = FileAccess::copyRest(old.get(), made.get());
            if (!error && (::fchmod(made.get(), permissions & 0777) != 0 || ::fsync(made.get()) != 0))
                error = errno;
            if (error) {
                ::unlink(target.constData());
                throw AppError(systemErrorText(error));
            }
            syncFolder(PathNames::parent(beside));
            return beside;
        }
        // Taken: the next number. Anything else ends the search.
        if (errno != EEXIST)
            throw AppError(systemErrorText(errno));
    }
}

// Settles a rewrite that did not finish (see HiddenCopies::Rewrite); gives whether the record is
// done with. What the user is to be told goes to `notices`.
bool settleRewrite(const QList<QByteArray> &fields, const QString &progress, const MountTable &table,
    QSet<QByteArray> &keptCopies, QStringList &notices)
{
    // "rewrite", file, device, inode, mount point, copy, keep
    if (fields.size() != 7)
        return true;
    const QByteArray &file = fields[1];
    const QByteArray &copy = fields[5];
    const bool keep = fields[6] == "1";
    switch (reachOf(file, fields[4], table)) {
    case Reach::absent:
        keptCopies.insert(copy);
        return false;
    case Reach::gone:
        removeUnlessKept(copy, keep);
        return true;
    case Reach::here:
        break;
    }
    // The private copy is removed only once the file is whole: without it there is nothing to do.
    if (isGone(copy))
        return true;
    const UniqueFd opened(::open(file.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (!opened.isValid() || ::fstat(opened.get(), &info) != 0) {
        if (errno == ENOENT) {
            removeUnlessKept(copy, keep);
            return true;
        }
        qWarning("The interrupted save of %s could not be settled: %s", file.constData(), std::strerror(errno));
        keptCopies.insert(copy);
        return false;
    }
    if (QByteArray::number(quint64(info.st_dev)) != fields[2]
        || QByteArray::number(quint64(info.st_ino)) != fields[3]) {
        // Another file has the name now: the old bytes belong to none.
        removeUnlessKept(copy, keep);
        return true;
    }
    const UniqueFd old(::open(copy.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!old.isValid()) {
        qWarning("The interrupted save of %s could not be settled: %s", file.constData(), std::strerror(errno));
        keptCopies.insert(copy);
        return false;
    }
    const QString shown = NativeNames::displayed(NativeNames::decode(file));
    switch (RewriteProgress::stateOf(progress, opened.get(), old.get())) {
    case RewriteProgress::State::untouched:
    case RewriteProgress::State::complete:
        break;
    case RewriteProgress::State::asLeft:
        if (const int error = HiddenCopies::restore(opened.get(), NativeNames::decode(copy))) {
            qWarning("The interrupted save of %s could not be undone: %s", file.constData(), std::strerror(error));
            keptCopies.insert(copy);
            return false;
        }
        notices << QCoreApplication::translate(
            "HiddenCopies", "A save of “%1” was cut short: its contents from before the save were put back.")
                       .arg(shown);
        break;
    case RewriteProgress::State::changed:
        // Changed since the cut, by another program: what it wrote stays, and so do the old bytes.
        try {
            const QString beside = keepBeside(file, copy, keep, info.st_mode);
            notices << QCoreApplication::translate("HiddenCopies",
                "“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before "
                "the save are in “%2”.")
                           .arg(shown, NativeNames::displayed(beside));
        } catch (const AppError &error) {
            notices << QCoreApplication::translate("HiddenCopies",
                "“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before "
                "the save could not be put beside it (%2) and are kept in “%3”.")
                           .arg(shown, error.message(), NativeNames::displayed(NativeNames::decode(copy)));
            keptCopies.insert(copy);
            return false;
        }
        break;
    }
    removeUnlessKept(copy, keep);
    return true;
}

bool settleSidecar(const QList<QByteArray> &fields, const MountTable &table, const QSet<QByteArray> &keptCopies)
{
    // "sidecar", path, mount point
    if (fields.size() != 3)
        return true;
    const QByteArray &path = fields[1];
    if (keptCopies.contains(path))
        return false;
    const QByteArray folder = NativeNames::encode(PathNames::parent(NativeNames::decode(path)));
    switch (reachOf(folder, fields[2], table)) {
    case Reach::absent:
        return false;
    case Reach::gone:
        return true;
    case Reach::here:
        break;
    }
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return true;
    qWarning("The hidden copy %s could not be removed: %s", path.constData(), std::strerror(errno));
    return false;
}

} // namespace

namespace HiddenCopies {

QString recordsFolder(const QString &applicationFolder)
{
    return applicationFolder + QStringLiteral("/hidden-copies");
}

Sidecar::Sidecar(const QString &path, const QString &savedFile)
    : m_path(path)
{
    const QByteArray folder = native(PathNames::parent(path));
    m_record
        = writeRecord({ "sidecar", native(path), mountPointOf(folder, MountTable::read()) }, sidecarSuffix, savedFile);
}

Sidecar::~Sidecar()
{
    if (m_record.isEmpty())
        return;
    if (isGone(native(m_path)))
        dropRecord(m_record);
    else
        setLive(QFileInfo(m_record).fileName(), false);
}

void Sidecar::keep()
{
    dropRecord(m_record);
    m_record.clear();
}

Rewrite::Rewrite(const QString &file, const struct stat &info, const QString &copy, bool keepCopy)
{
    const QByteArray path = native(file);
    m_record = writeRecord(
        { "rewrite", path, QByteArray::number(quint64(info.st_dev)), QByteArray::number(quint64(info.st_ino)),
            mountPointOf(path, MountTable::read()), native(copy), keepCopy ? "1" : "0" },
        rewriteSuffix, file);
    // Made after the record: a record without it is settled as one of nothing written yet is.
    int error = 0;
    m_progress.emplace(progressPathOf(m_record), error);
    if (error) {
        ::unlink(native(progressPathOf(m_record)).constData());
        dropRecord(m_record);
        throw AppError(QCoreApplication::translate("HiddenCopies", "The hidden copy of “%1” could not be recorded: %2")
                           .arg(QFileInfo(file).fileName(), systemErrorText(error)));
    }
}

Rewrite::~Rewrite()
{
    if (!m_record.isEmpty())
        setLive(QFileInfo(m_record).fileName(), false);
}

int Rewrite::aboutToWrite(QByteArrayView piece)
{
    return m_progress->aboutToWrite(piece);
}

int Rewrite::aboutToCut()
{
    return m_progress->aboutToCut();
}

void Rewrite::finish()
{
    dropRecord(m_record);
    syncFolder(PathNames::parent(m_record));
    // Without its record the progress tells nothing; one a kill leaves goes at the next start.
    ::unlink(native(progressPathOf(m_record)).constData());
    m_record.clear();
}

QString newPrivateCopyPath()
{
    return ownRecordsFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".old");
}

int restore(int file, const QString &copy)
{
    const UniqueFd old(::open(native(copy).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!old.isValid())
        return errno;
    if (::lseek(file, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = FileAccess::copyRest(old.get(), file))
        return error;
    const off_t end = ::lseek(file, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(file, end) != 0 || ::fsync(file) != 0)
        return errno;
    return 0;
}

QStringList removeLeftovers(const QString &applicationFolder)
{
    const QString folder = recordsFolder(applicationFolder);
    const QDir records(folder);
    if (!records.exists())
        return {};
    const MountTable table = MountTable::read();
    QSet<QByteArray> keptCopies;
    QStringList notices;
    bool removed = false;
    // Rewrites first: their copies are recorded as sidecars too, and must outlast the settling.
    for (const QString &suffix : { rewriteSuffix, sidecarSuffix }) {
        for (const QString &name : records.entryList({ QLatin1Char('*') + suffix }, QDir::Files | QDir::Hidden)) {
            if (isLive(name))
                continue;
            const QString record = records.filePath(name);
            const QList<QByteArray> fields = readFields(record);
            // A record cut short was being written when its run ended: its copy was never made.
            const bool done = fields.isEmpty() || fields.first() != (suffix == rewriteSuffix ? "rewrite" : "sidecar")
                || (suffix == rewriteSuffix ? settleRewrite(fields, progressPathOf(record), table, keptCopies, notices)
                                            : settleSidecar(fields, table, keptCopies));
            if (done) {
                ::unlink(native(record).constData());
                removed = true;
            }
        }
    }
    // The progress of every rewrite settled, or finished while its run ended.
    for (const QString &name : records.entryList({ QLatin1Char('*') + progressSuffix }, QDir::Files | QDir::Hidden)) {
        const QString record = name.chopped(progressSuffix.size()) + rewriteSuffix;
        if (!isLive(record) && !records.exists(record))
            ::unlink(native(records.filePath(name)).constData());
    }
    if (removed)
        syncFolder(folder);
    return notices;
}

} // namespace HiddenCopies
