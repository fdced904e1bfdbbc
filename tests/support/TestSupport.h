#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <type_traits>

struct FileItem;
class PaneViewModel;

// Texts in a failed expectation read as text, not as a list of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A temporary folder with helpers to lay out real files, folders and links for a test.
class TempTree {
public:
    TempTree();
    // A tree inside `base` instead of $TMPDIR: "/dev/shm" gives a second file system (tmpfs).
    explicit TempTree(const QString &base);
    QString path() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes `contents` to `relative`, creating missing parent folders; returns the full path.
    QString writeFile(const QString &relative, const QByteArray &contents = {});
    QString makeFolder(const QString &relative);
    QString makeLink(const QString &relative, const QString &target);
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// The folders the edit and key tests work in: "work" holding a.txt ("a") and b.txt ("b"), and an
// empty "other".
void layOutWorkAndOther(TempTree &tree);

// The permission bits (07777) of `path` itself, a final link not followed; 0 when it is missing.
unsigned permissionBits(const QString &path);

// Whether both paths lead to one file (device and inode), links followed; false when either is
// missing.
bool isSameFile(const QString &first, const QString &second);

// The names in `folder`, hidden ones included, in name order.
QStringList entryNames(const QString &folder);

// The items' names in the list's order.
QStringList itemNames(const QList<FileItem> &items);

// The entry names of the ZIP archive at `path` in their stored order, read by Python's zipfile
// (a reader of its own, not the tools under test); empty when it cannot be read.
QStringList zipEntries(const QString &path);

// Sets the default locale for one test and puts the old one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// A Unix socket bound at `path` while the object lives: a file that cannot be opened or read.
class SocketFile {
public:
    explicit SocketFile(const QString &path);
    ~SocketFile();
    SocketFile(const SocketFile &) = delete;
    SocketFile &operator=(const SocketFile &) = delete;

private:
    int m_fd;
};

// Puts the download mark on `path` as a browser does (platform/DownloadMark.h); false when the
// file system refuses it.
bool markDownloaded(const QString &path);

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// An ID3v2.4 tag as MP3 files start with: its 10-byte header (`flags` in it), then `body`.
QByteArray id3v2Tag(const QByteArray &body, quint8 flags = 0);

// An SVG drawing parsed in milliseconds whose drawing takes a minute or more (thick strokes along
// paths of many long segments).
QByteArray drawingSlowToDraw();

// A stand-in for one of the application's helper programs: a shell script at `relative` in `tree`
// that first notes its process id in `pidFile`, then runs `body`.
QString standInHelper(TempTree &tree, const QString &relative, const QString &pidFile, const QByteArray &body);

// Whether the process whose id `pidFile` holds has ended and been waited for.
bool processIsGone(const QString &pidFile);

// An SFTP file of 10 bytes at `url`, as a server listing gives it.
FileItem remoteFileItem(const QString &url);

// Waits until the pane's contents change after `revision`, which then follows them.
bool listedAgain(PaneViewModel &pane, qint64 &revision);

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns whether it held.
// The limit only ends a wait for what never comes: it leaves room for a loaded machine (with
// sanitizers, at a load of 70 a pane's first listing has taken over ten seconds).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);

// Runs the event loop until a timer of `interval` that the code under test started before this
// call has certainly fired: Qt's default (coarse) timers may fire up to 5% late, and timers fire
// in the order they are due, so a precise one due that much later comes after it.
void waitPastTimerStartedBefore(std::chrono::milliseconds interval);

// Runs a coroutine to completion on the event loop and returns its value, or rethrows its
// exception (QCoro::waitFor would never return when the coroutine throws).
template<typename T> T awaitTask(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto run = [](QCoro::Task<T> running, QEventLoop &waiting, bool &finished, std::exception_ptr &failure,
                   auto &value) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                value = true;
            } else {
                value = co_await std::move(running);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        waiting.quit();
    };
    run(std::move(task), loop, done, error, result);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The shared server fixtures the test command writes (CORVALENT_TEST_FIXTURES), as JSON text;
// empty when there are none. `requireFixtures` tells a test whether to fail (CI) or skip.
QByteArray testFixturesJson();
bool runningInCI();
