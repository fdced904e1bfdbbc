/*
 * Creates, mounts and unmounts gocryptfs vaults by running the command line tools and checking the
 * mount table. Each tool goes through run, which blocks until the tool has ended, hands over the
 * password by pipe and collects the output in two temporary files. attachVault makes a folder
 * under mountParent, mounts there and accepts the result only when the mount table shows it;
 * checkPassword uses the same path for a read-only trial. Nothing is remembered between calls: the
 * folders on disk and the mount table are the state. Failures leave as exceptions, after an
 * attempt to remove what the call had made.
 */
#include "vault/VaultCommands.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ChildProcess.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/NumberedName.h"
#include "platform/UniqueFd.h"
#include "vault/VaultError.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives the free functions below a tr() whose translation context is "VaultCommands".
struct VaultCommandTexts {
    Q_DECLARE_TR_FUNCTIONS(VaultCommands)
};

// A name taken a thousand times over is not going to free up by counting on.
constexpr int lastMountPointNumber = 1000;

VaultError preparationFailure()
{
    return VaultError(VaultError::Kind::commandFailed,
        VaultCommandTexts::tr("Corvalent could not prepare the vault command output."));
}

// The two output files of one run; removed (and closed) on every way out.
class OutputFiles {
public:
    OutputFiles()
    {
        QString base;
        // A missing temporary folder is reported in the same words as a file that cannot be
        // created, since the user can do no more about one than the other.
        try {
            base = AppPaths::privateTempBase();
        } catch (const AppError &) {
            throw preparationFailure();
        }
        const QString stem
            = base + QStringLiteral("/corvalent-vault-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_outPath = NativeNames::encode(QString(stem + QStringLiteral(".out")));
        m_errPath = NativeNames::encode(QString(stem + QStringLiteral(".err")));
        m_out = create(m_outPath);
        if (!m_out.isValid())
            throw preparationFailure();
        m_err = create(m_errPath);
        if (!m_err.isValid())
            throw preparationFailure();
    }
    ~OutputFiles()
    {
        m_out.reset();
        m_err.reset();
        ::unlink(m_outPath.constData());
        if (!m_errPath.isEmpty())
            ::unlink(m_errPath.constData());
    }
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    int out() const { return m_out.get(); }
    int err() const { return m_err.get(); }

    // Reads up to the size the file has now and does not wait for an end of file, so a background
    // process that still holds the descriptor cannot delay the result. pread names its own offset,
    // because the tool's writes have moved the offset shared with this descriptor.
    static QByteArray readAll(int fd)
    {
        struct stat info { };
        if (::fstat(fd, &info) != 0)
            throw AppError(systemErrorText(errno));
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw AppError(systemErrorText(errno));
            if (got == 0)
                break;
            done += got;
        }
        // Fewer bytes than fstat announced may have come; the uninitialized rest must not be
        // returned.
        bytes.truncate(done);
        return bytes;
    }

private:
    static UniqueFd create(const QByteArray &path)
    {
        // O_EXCL makes an existing name an error, a link included, so the output never goes into a
        // file somebody else put there. Mode 0600 keeps it readable by this user only.
        return UniqueFd(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }

    QByteArray m_outPath;
    QByteArray m_errPath;
    UniqueFd m_out;
    UniqueFd m_err;
};

using Deadline = std::chrono::steady_clock::time_point;

// What is left of the time until `deadline`, for poll: rounded up, so the wait never spins.
int pollTimeout(Deadline deadline)
{
    // With 0.4 ms left the result is 1, where rounding down would give 0 and a busy loop. A
    // deadline already past gives 0, which makes poll look once and return.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
}

// Whether `fd` became readable (or, with POLLOUT, writable) before `deadline`.
bool readyBefore(int fd, short events, Deadline deadline)
{
    for (;;) {
        pollfd watched { fd, events, 0 };
        const int ready = ::poll(&watched, 1, pollTimeout(deadline));
        // The timeout is worked out anew on each turn, so interrupting signals do not extend the
        // wait.
        if (ready < 0 && errno == EINTR)
            continue;
        // Errors and hang-ups count as ready too, since poll reports them unasked. A pipe whose
        // reader is gone therefore passes here, and the write that follows fails with EPIPE.
        return ready > 0;
    }
}

// The tool runs while its process descriptor is not readable.
bool toolRunning(int exited)
{
    // A default Deadline is the clock's epoch, long past, so this looks without waiting.
    return exited >= 0 && !readyBefore(exited, POLLIN, Deadline {});
}

// Writes `bytes` to the tool's standard input (a non-blocking pipe), which it may never read:
// gives up once the tool ended, its reading end closed, or `deadline` passed.
void writeToTool(int fd, int exited, const QByteArray &bytes, Deadline deadline)
{
    const ChildProcess::PipeSignalHold held;
    qsizetype done = 0;
    // toolRunning answers false when there is no process descriptor, so that case is let through
    // first; then only the pipe and the deadline can end the writing.
    while (done < bytes.size() && readyBefore(fd, POLLOUT, deadline) && (exited < 0 || toolRunning(exited))) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // The pipe can be full again although poll found room, for example when the rest is larger
        // than the space left. The loop then goes back to waiting.
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (wrote < 0)
            break;
        done += wrote;
    }
}

QString toolName(const QString &program)
{
    // "/usr/bin/gocryptfs" becomes "gocryptfs". Without a slash lastIndexOf gives -1, and mid(0)
    // keeps the whole text.
    return program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
}

QString errorTextOf(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    const QString text = QString(decoder.decode(bytes)).trimmed();
    if (decoder.hasError() || text.isEmpty())
        return VaultCommandTexts::tr("The system could not complete the vault operation.");
    return text;
}

// Makes `path` a private folder of this user, or accepts the one there when it is one.
void makePrivateFolder(const QString &path)
{
    const QByteArray native = NativeNames::encode(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw AppError(systemErrorText(errno));
    struct stat info { };
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test below even when
    // its target is private.
    if (::lstat(native.constData(), &info) != 0)
        throw AppError(systemErrorText(errno));
    // No permission bit for group or others may be set: 0700 passes, while 0750 leaves 050 under
    // the mask and is refused. An unsuitable folder is reported, not repaired.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw AppError(VaultCommandTexts::tr("The folder for unlocked vaults is not private: %1").arg(path));
}

// gocryptfs reads its configuration whole before it asks for anything, and waits for ever on a
// pipe: it gets only a small regular file. A missing one is left for gocryptfs to report.
void refuseUnusableConfiguration(const QString &vaultFolder)
{
    struct stat info { };
    const QByteArray path = NativeNames::encode(QString(vaultFolder + QStringLiteral("/gocryptfs.conf")));
    if (::lstat(path.constData(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode) || info.st_size > VaultCommands::maximumConfigurationSize)
        throw VaultError(VaultError::Kind::invalidInput,
            VaultCommandTexts::tr("The vault cannot be unlocked: its gocryptfs.conf is not a small regular file."));
}

// Removes a mount point this run made for a mount that failed or was only a trial. A mount still
// there (the tool was stopped after mounting) is detached lazily first: nobody was shown it.
void discardMountPoint(const QString &mountPoint)
{
    const QByteArray native = NativeNames::encode(mountPoint);
    // rmdir removes only an empty folder with nothing mounted on it. EBUSY is the sign of a mount
    // still there; after other errors the folder is left alone.
    if (::rmdir(native.constData()) == 0 || errno != EBUSY)
        return;
    try {
        VaultCommands::run(QString::fromLatin1(VaultCommands::fusermountPath),
            { QStringLiteral("-u"), QStringLiteral("-z"), QStringLiteral("--"), mountPoint }, std::nullopt);
    } catch (const AppError &) {
        return;
    }
    ::rmdir(native.constData());
}

} // namespace

namespace VaultCommands {

QByteArray run(const QString &program, const QStringList &arguments, const std::optional<QString> &password,
    std::chrono::milliseconds timeLimit)
{
    OutputFiles files;
    UniqueFd input;
    UniqueFd passwordWriter;
    if (password) {
        int ends[2];
        // Both ends are close-on-exec, so the tool gets no stray copy of the writing end, which
        // would keep its own input from ever reaching the end.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw AppError(systemErrorText(errno));
        input.reset(ends[0]);
        // Only this end becomes non-blocking, for writeToTool; the tool's end keeps ordinary
        // blocking reads.
        passwordWriter.reset(ends[1]);
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    } else {
        // A tool that asks for input although no password was given reads an end of file at once
        // instead of waiting.
        input.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!input.isValid())
            throw AppError(systemErrorText(errno));
    }

    std::vector<QByteArray> argumentBytes { program.toLocal8Bit() };
    for (const QString &argument : arguments)
        argumentBytes.push_back(NativeNames::encode(argument));
    // One deadline covers both handing over the password and waiting for the exit, so a slow start
    // of one shortens the other.
    const Deadline deadline = std::chrono::steady_clock::now() + timeLimit;
    const pid_t pid
        = ChildProcess::spawn(std::move(argumentBytes), nullptr, { input.get(), files.out(), files.err() }, true);
    if (pid < 0)
        throw AppError(
            VaultCommandTexts::tr("%1 could not be started: %2").arg(toolName(program), systemErrorText(-pid)));
    // With this copy closed the tool holds the reading end, and writeToTool can notice when it
    // goes away.
    input.reset();
    // A process descriptor turns readable when the process ends, which lets poll wait for the exit
    // with a time limit. It does not collect the exit status; waitForExit does that below.
    const UniqueFd exited(int(::syscall(SYS_pidfd_open, pid, 0)));

    if (password) {
        QByteArray bytes = password->toUtf8();
        bytes.append('\n');
        writeToTool(passwordWriter.get(), exited.get(), bytes, deadline);
        // Clears the encoded copy made here; the password string itself belongs to the caller.
        bytes.fill('\0');
        // Closing the writing end gives the tool an end of file after the one password line.
        passwordWriter.reset();
    }
    if (exited.isValid() && !readyBefore(exited.get(), POLLIN, deadline)) {
        // The tool leads its session, so its process group holds whatever it started.
        ::kill(-pid, SIGKILL);
        ChildProcess::waitForExit(pid);
        throw VaultError(VaultError::Kind::commandFailed,
            VaultCommandTexts::tr("%1 did not finish in time and was stopped.").arg(toolName(program)));
    }
    const int status = ChildProcess::waitForExit(pid);
    const QByteArray output = OutputFiles::readAll(files.out());
    // Standard error is read only after a failure, so warnings of a successful run are dropped.
    if (status == 0)
        return output;
    throw VaultError(VaultError::Kind::commandFailed, errorTextOf(OutputFiles::readAll(files.err())));
}

QString createVault(const QString &name, const QString &folder, const QString &password)
{
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name + QLatin1String(vaultExtension));
    const QByteArray native = NativeNames::encode(path);
    const VaultError taken(VaultError::Kind::invalidInput,
        VaultCommandTexts::tr("A vault named %1 already exists in this location.").arg(name));
    struct stat info { };
    // lstat also finds a dangling link. The mkdir below decides in the end: it fails with EEXIST
    // if the name was taken in between, and the user sees the same message.
    if (::lstat(native.constData(), &info) == 0)
        throw taken;
    if (::mkdir(native.constData(), 0700) != 0) {
        if (errno == EEXIST)
            throw taken;
        throw AppError(systemErrorText(errno));
    }
    try {
        run(QString::fromLatin1(gocryptfsPath),
            { QStringLiteral("-init"), QStringLiteral("-q"), QStringLiteral("--"), path }, password);
    } catch (...) {
        // The mkdir above succeeded, so the folder is this call's own and may be deleted whole. A
        // failed cleanup is ignored to let the original error through.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(native.toStdString()), ignored);
        throw;
    }
    return path;
}

QString attachVault(const QString &vaultFolder, const QString &name, const QString &password, bool readOnly)
{
    refuseUnusableConfiguration(vaultFolder);
    const QString parent = mountParent();
    QString mountPoint;
    // mkdir both tests and claims a name, so two unlocks at the same time cannot get the same
    // folder. The plain name comes first, then numberedName from 2 upwards; only a taken name
    // moves on to the next number.
    for (int number = 1; number <= lastMountPointNumber && mountPoint.isEmpty(); ++number) {
        const QString candidate = parent + QLatin1Char('/') + (number == 1 ? name : numberedName(name, number));
        if (::mkdir(NativeNames::encode(candidate).constData(), 0700) == 0)
            mountPoint = candidate;
        else if (errno != EEXIST)
            throw AppError(systemErrorText(errno));
    }
    if (mountPoint.isEmpty())
        throw AppError(systemErrorText(EEXIST));
    QStringList arguments { QStringLiteral("-q") };
    if (readOnly)
        arguments << QStringLiteral("-ro");
    // "--" ends the options, so a path that begins with a dash is still taken as a path.
    arguments << QStringLiteral("--") << vaultFolder << mountPoint;
    try {
        run(QString::fromLatin1(gocryptfsPath), arguments, password);
    } catch (...) {
        discardMountPoint(mountPoint);
        throw;
    }
    // Exit status 0 is not enough: the table must list this vault at exactly this folder, or the
    // caller would be sent to an empty, unencrypted one.
    if (!isMountedAt(MountTable::read(), vaultFolder, mountPoint)) {
        discardMountPoint(mountPoint);
        throw VaultError(VaultError::Kind::invalidMountPoint,
            VaultCommandTexts::tr("The system did not return a mount location for this vault."));
    }
    return mountPoint;
}

void checkPassword(const QString &vaultFolder, const QString &password)
{
    // attachVault throws when the vault does not open, so reaching discardMountPoint means the
    // password worked. Read-only keeps the trial from changing the vault.
    discardMountPoint(attachVault(vaultFolder, QStringLiteral(".password-check"), password, true));
}

void detachVault(const QString &mountPoint)
{
    const QByteArray native = NativeNames::encode(mountPoint);
    try {
        run(QString::fromLatin1(fusermountPath), { QStringLiteral("-u"), QStringLiteral("--"), mountPoint },
            std::nullopt);
    } catch (const VaultError &error) {
        // The user's own mount is refused only while something works in it; the tool's text says so.
        const QByteArray point = NativeNames::encode(QDir::cleanPath(mountPoint));
        // Read after the failure, to tell a mount that is still there, reported as mountBusy, from
        // any other failure, which is passed on unchanged.
        const MountTable table = MountTable::read();
        const bool stays = std::ranges::any_of(table.entries(), [&point](const MountEntry &entry) {
            return entry.fileSystemType == QLatin1String(mountType) && entry.mountPoint == point;
        });
        if (error.kind() == VaultError::Kind::commandFailed && stays)
            throw VaultError(VaultError::Kind::mountBusy, error.message());
        throw;
    }
    ::rmdir(native.constData());
}

QString mountParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString corvalent;
    // Only an absolute path is used; an unset or relative variable leads to the private temporary
    // folder. "/run/user/1000" gives "/run/user/1000/Corvalent/Vaults".
    if (runtime.startsWith(QLatin1Char('/'))) {
        corvalent = QDir::cleanPath(runtime) + QStringLiteral("/Corvalent");
        makePrivateFolder(corvalent);
    } else {
        corvalent = AppPaths::privateTempBase();
    }
    // The outer folder has been dealt with by now; mkdir makes one level only, so the order
    // matters.
    const QString vaults = corvalent + QStringLiteral("/Vaults");
    makePrivateFolder(vaults);
    // The mount table names the real path: a link in the runtime folder's path would hide it.
    const QString real = QDir(vaults).canonicalPath();
    // canonicalPath is empty when the path cannot be resolved; the unresolved one then serves.
    return real.isEmpty() ? vaults : real;
}

std::optional<QString> mountPointOf(const MountTable &table, const QString &vaultFolder)
{
    // Sources are compared as text, so "/a//b/" must first become "/a/b". With several mounts of
    // one vault the first entry wins.
    const QString folder = QDir::cleanPath(vaultFolder);
    for (const MountEntry &entry : table.entries()) {
        if (entry.fileSystemType == QLatin1String(mountType) && entry.source == folder)
            return NativeNames::decode(entry.mountPoint);
    }
    return std::nullopt;
}

bool isMountedAt(const MountTable &table, const QString &vaultFolder, const QString &mountPoint)
{
    const QString folder = QDir::cleanPath(vaultFolder);
    // Mount points are compared as encoded bytes, the form the table keeps them in.
    const QByteArray point = NativeNames::encode(QDir::cleanPath(mountPoint));
    for (const MountEntry &entry : table.entries()) {
        if (entry.fileSystemType == QLatin1String(mountType) && entry.source == folder && entry.mountPoint == point)
            return true;
    }
    return false;
}

} // namespace VaultCommands
