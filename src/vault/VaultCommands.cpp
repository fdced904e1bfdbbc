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

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
        bytes.truncate(done);
        return bytes;
    }

private:
    static UniqueFd create(const QByteArray &path)
    {
        return UniqueFd(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }

    QByteArray m_outPath;
    QByteArray m_errPath;
    UniqueFd m_out;
    UniqueFd m_err;
};

// Writes the whole of `bytes` to a pipe whose reader may already have exited.
void writeIgnoringClosedReader(int fd, const QByteArray &bytes)
{
    const ChildProcess::PipeSignalHold held;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            break;
        done += wrote;
    }
}

QString toolName(const QString &program)
{
    return program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
}

QString errorTextOf(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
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
    if (::lstat(native.constData(), &info) != 0)
        throw AppError(systemErrorText(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw AppError(VaultCommandTexts::tr("The folder for unlocked vaults is not private: %1").arg(path));
}

} // namespace

namespace VaultCommands {

QByteArray run(const QString &program, const QStringList &arguments, const std::optional<QString> &password)
{
    OutputFiles files;
    UniqueFd input;
    UniqueFd passwordWriter;
    if (password) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw AppError(systemErrorText(errno));
        input.reset(ends[0]);
        passwordWriter.reset(ends[1]);
    } else {
        input.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!input.isValid())
            throw AppError(systemErrorText(errno));
    }

    std::vector<QByteArray> argumentBytes { program.toLocal8Bit() };
    for (const QString &argument : arguments)
        argumentBytes.push_back(NativeNames::encode(argument));
    const pid_t pid
        = ChildProcess::spawn(std::move(argumentBytes), nullptr, { input.get(), files.out(), files.err() }, false);
    if (pid < 0)
        throw AppError(
            VaultCommandTexts::tr("%1 could not be started: %2").arg(toolName(program), systemErrorText(-pid)));
    input.reset();

    if (password) {
        QByteArray bytes = password->toUtf8();
        bytes.append('\n');
        writeIgnoringClosedReader(passwordWriter.get(), bytes);
        bytes.fill('\0');
        passwordWriter.reset();
    }
    const int status = ChildProcess::waitForExit(pid);
    const QByteArray output = OutputFiles::readAll(files.out());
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
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(native.toStdString()), ignored);
        throw;
    }
    return path;
}

QString attachVault(const QString &vaultFolder, const QString &name, const QString &password)
{
    const QString parent = mountParent();
    QString mountPoint;
    for (int number = 1; number <= lastMountPointNumber && mountPoint.isEmpty(); ++number) {
        const QString candidate = parent + QLatin1Char('/') + (number == 1 ? name : numberedName(name, number));
        if (::mkdir(NativeNames::encode(candidate).constData(), 0700) == 0)
            mountPoint = candidate;
        else if (errno != EEXIST)
            throw AppError(systemErrorText(errno));
    }
    if (mountPoint.isEmpty())
        throw AppError(systemErrorText(EEXIST));
    const auto removeMountPoint = [&mountPoint] { ::rmdir(NativeNames::encode(mountPoint).constData()); };
    try {
        run(QString::fromLatin1(gocryptfsPath), { QStringLiteral("-q"), QStringLiteral("--"), vaultFolder, mountPoint },
            password);
    } catch (...) {
        removeMountPoint();
        throw;
    }
    if (!isMountedAt(MountTable::read(), vaultFolder, mountPoint)) {
        removeMountPoint();
        throw VaultError(VaultError::Kind::invalidMountPoint,
            VaultCommandTexts::tr("The system did not return a mount location for this vault."));
    }
    return mountPoint;
}

void detachVault(const QString &mountPoint)
{
    run(QString::fromLatin1(fusermountPath), { QStringLiteral("-u"), QStringLiteral("--"), mountPoint }, std::nullopt);
    ::rmdir(NativeNames::encode(mountPoint).constData());
}

QString mountParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString corvalent;
    if (runtime.startsWith(QLatin1Char('/'))) {
        corvalent = QDir::cleanPath(runtime) + QStringLiteral("/Corvalent");
        makePrivateFolder(corvalent);
    } else {
        corvalent = AppPaths::privateTempBase();
    }
    const QString vaults = corvalent + QStringLiteral("/Vaults");
    makePrivateFolder(vaults);
    // The mount table names the real path: a link in the runtime folder's path would hide it.
    const QString real = QDir(vaults).canonicalPath();
    return real.isEmpty() ? vaults : real;
}

std::optional<QString> mountPointOf(const MountTable &table, const QString &vaultFolder)
{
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
    const QByteArray point = NativeNames::encode(QDir::cleanPath(mountPoint));
    for (const MountEntry &entry : table.entries()) {
        if (entry.fileSystemType == QLatin1String(mountType) && entry.source == folder && entry.mountPoint == point)
            return true;
    }
    return false;
}

} // namespace VaultCommands
