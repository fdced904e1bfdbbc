/*
 * Lays out real files, links, sockets and helper scripts for tests, and reads back what became of
 * them. A file, link or socket that cannot be made ends the process through qFatal, while the
 * readers answer a missing file with an empty or false value. The waiting helpers run the event
 * loop, so timers and queued signals of the code under test go on meanwhile.
 */
#include "support/TestSupport.h"

#include "core/FileItem.h"
#include "pane/PaneViewModel.h"

#include "platform/DownloadMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

TempTree::TempTree()
    : m_dir(QDir::tempPath() + QStringLiteral("/tree-XXXXXX"))
{
}

TempTree::TempTree(const QString &base)
    : m_dir(base + QStringLiteral("/corvalent-tree-XXXXXX"))
{
}

QString TempTree::writeFile(const QString &relative, const QByteArray &contents)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(full));
    return full;
}

QString TempTree::makeFolder(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QString TempTree::makeLink(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // The target is stored as given: a relative one is resolved from the link's own folder, and
    // one that does not exist makes a dangling link.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) != 0)
        qFatal("cannot link %s", qPrintable(full));
    return full;
}

QByteArray TempTree::read(const QString &relative) const
{
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TempTree::exists(const QString &relative) const
{
    // QFileInfo::exists follows links, so a dangling link counts as present only through
    // isSymLink.
    return QFileInfo(path(relative)).exists() || QFileInfo(path(relative)).isSymLink();
}

bool markDownloaded(const QString &path)
{
    const QByteArray origin = "https://downloads.example.org/file";
    return ::setxattr(QFile::encodeName(path).constData(), DownloadMark::attributeName, origin.constData(),
               size_t(origin.size()), 0)
        == 0;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void waitPastTimerStartedBefore(std::chrono::milliseconds interval)
{
    // An interval of 1000 ms waits 1000 + 50 + 1 = 1051 ms. Below 20 ms the division gives 0, and
    // the extra millisecond alone keeps this timer the later one.
    QEventLoop loop;
    QTimer::singleShot(
        interval + interval / 20 + std::chrono::milliseconds(1), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray testFixturesJson()
{
    const QString file = qEnvironmentVariable("CORVALENT_TEST_FIXTURES");
    if (file.isEmpty())
        return {};
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

bool runningInCI()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

void layOutWorkAndOther(TempTree &tree)
{
    tree.writeFile(QStringLiteral("work/a.txt"), "a");
    tree.writeFile(QStringLiteral("work/b.txt"), "b");
    tree.makeFolder(QStringLiteral("other"));
}

unsigned permissionBits(const QString &path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

bool isSameFile(const QString &first, const QString &second)
{
    struct stat one { };
    struct stat other { };
    // Inode numbers are unique only within one file system, so the device has to match too.
    return ::stat(QFile::encodeName(first).constData(), &one) == 0
        && ::stat(QFile::encodeName(second).constData(), &other) == 0 && one.st_dev == other.st_dev
        && one.st_ino == other.st_ino;
}

QStringList entryNames(const QString &folder)
{
    // QDir::System adds what the other filters drop, such as dangling links, sockets and FIFOs.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList itemNames(const QList<FileItem> &items)
{
    QStringList names;
    for (const FileItem &item : items)
        names << item.name;
    return names;
}

QStringList zipEntries(const QString &path)
{
    QProcess python;
    // Names are separated by a NUL because a line break may be part of a name; the empty piece
    // after the last NUL is skipped.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): "
                           "sys.stdout.write(n + '\\0')"),
            path });
    python.waitForFinished(20'000);
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\0'), Qt::SkipEmptyParts);
}

SocketFile::SocketFile(const QString &path)
    : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot bind a socket at %s", qPrintable(path));
}

// Closing frees the descriptor only; the socket's name stays in its folder until something deletes
// it.
SocketFile::~SocketFile()
{
    ::close(m_fd);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray id3v2Tag(const QByteArray &body, quint8 flags)
{
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    QByteArray tag("ID3\x04\x00", 5);
    tag.append(char(flags));
    // The size leaves out the header and keeps the top bit of each byte clear: a body of 200 bytes
    // gives 0, 0, 1, 72, as 1 * 128 + 72 = 200. Four such bytes hold sizes below 256 MiB.
    for (int shift = 21; shift >= 0; shift -= 7) // seven bits a byte
        tag.append(char((body.size() >> shift) & 0x7f));
    return tag + body;
}

QByteArray drawingSlowToDraw()
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>";
    // The fixed seed gives the same drawing on every run. The unsigned product wraps around, and
    // the first number is 1103527590 >> 8 = 4310654, modulo 1000 = 654, so coordinates stay within
    // the canvas.
    quint32 seed = 1;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return QByteArray::number((seed >> 8) % 1000);
    };
    for (int path = 0; path < 20; ++path) {
        svg += "<path fill='red' stroke='blue' stroke-width='40' d='M0 0";
        for (int segment = 0; segment < 20000; ++segment)
            svg += " L" + next() + ' ' + next();
        svg += "'/>";
    }
    return svg + "</svg>";
}

QString standInHelper(TempTree &tree, const QString &relative, const QString &pidFile, const QByteArray &body)
{
    // $$ is the id of the shell that goes on to run the body, so the file names the process the
    // caller started. The path stands in single quotes and must not contain one itself.
    const QString path
        = tree.writeFile(relative, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\n" + body + "\n");
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

bool processIsGone(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    // Signal 0 delivers nothing and only tests whether the process exists. An ended child that has
    // not been waited for still exists, so ESRCH means it was reaped too. An empty or unreadable
    // id becomes 0, which kill would take as the caller's own process group, hence the check for a
    // positive one.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

FileItem remoteFileItem(const QString &url)
{
    const QUrl location(url);
    return FileItem::remote(location, location.fileName(), false, false, 10, QDateTime::currentDateTimeUtc(), 0644);
}

bool listedAgain(PaneViewModel &pane, qint64 &revision)
{
    const bool done = waitUntil([&] { return pane.contentsRevision() > revision; }, 40000);
    // The revision moves on after a timeout as well, so the next call waits for a change newer
    // than this one.
    revision = pane.contentsRevision();
    return done;
}
