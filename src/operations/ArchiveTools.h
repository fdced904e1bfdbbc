#pragma once

#include "platform/UniqueFd.h"

#include <QByteArrayView>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// Running the archive tools. Every tool is started by its absolute path with an argument list,
// never through a shell, with standard input on the null device, and without the environment
// variables through which it would take extra options: what happens to the user's files must not
// depend on them. Each runs in a session of its own, without a controlling terminal, so a tool that
// asks for a password (unzip, bsdtar) gets no answer instead of waiting on the terminal the
// application was started from. The functions here block until the tool ends (no time limit): run them on the
// thread pool.

inline constexpr const char *bsdtarToolPath = "/usr/bin/bsdtar";
inline constexpr const char *unzipToolPath = "/usr/bin/unzip";

// The application's environment less ZIP, ZIPOPT, UNZIP, UNZIPOPT, TAR_READER_OPTIONS and
// TAR_WRITER_OPTIONS; TZ, when the application has none, names the system's zone file (the zone
// the tools would use anyway).
QProcessEnvironment archiveToolEnvironment();

// archiveToolEnvironment() in the locale C.UTF-8, whatever the user's: a listing comes in one
// format (C's), in UTF-8 as it is read, and bsdtar converts names stored as Unicode (7-Zip, pax,
// ZIP) instead of skipping those it cannot write in a legacy character set; it writes a line break
// or another character that does not print inside a name as an escape, so each member is one line.
QProcessEnvironment archiveToolUTF8Environment();

// One finished tool run whose standard output was read: its exit status (a tool killed by a
// signal gives -1) and the output decoded as UTF-8, invalid sequences replaced by U+FFFD.
struct ArchiveListing {
    int status = 0;
    QString text;
};

// Runs `executable` with `arguments`, reads all it writes to standard output (however much) and
// discards its standard error. Throws AppError when it cannot be started; never looks at the
// status itself.
ArchiveListing readToolOutput(const QString &executable, const QStringList &arguments);

// The same in two steps, so that two listings can run side by side: the constructor starts the
// tool (or throws), `finish` waits for its end. The stream goes to an anonymous file in memory,
// not a pipe: bsdtar flushes every line of a listing, and through a pipe each line would wake the
// reader, and a listing that nobody reads yet would stall on a full pipe.
class ToolOutputReader {
public:
    // Which of the tool's streams is read; the other is discarded. `both` reads the two as one,
    // in the order the tool wrote them; `apart` reads each on its own (`errorText`).
    enum class Stream { output, errors, both, apart };
    // The tool runs in `environment`, by default archiveToolEnvironment().
    ToolOutputReader(const QString &executable, const QStringList &arguments, Stream stream = Stream::output,
        const std::optional<QProcessEnvironment> &environment = std::nullopt);
    ~ToolOutputReader();
    ToolOutputReader(const ToolOutputReader &) = delete;
    ToolOutputReader &operator=(const ToolOutputReader &) = delete;
    ArchiveListing finish();
    // As `finish`, asking `keepGoing` every few milliseconds: when it says no, the tool is killed
    // and none is returned.
    std::optional<ArchiveListing> finish(const std::function<bool()> &keepGoing);
    // As that `finish`, handing what the tool writes to `received` while it runs, so that a long
    // output is taken in as it comes: pieces that end after a "\n", then the rest once it ended.
    // Returns the exit status.
    std::optional<int> follow(
        const std::function<bool()> &keepGoing, const std::function<void(QByteArrayView)> &received);
    // All the tool wrote up to now, decoded as `finish` does.
    QString text() const;
    // With `apart`: all the tool wrote to its standard error up to now, decoded the same way.
    QString errorText() const;

private:
    UniqueFd m_capture;
    UniqueFd m_errors;
    std::unique_ptr<QProcess> m_process;
};

// Runs `executable` with `arguments` in `workingFolder` and returns its exit status (-1 when a
// signal ended it). Its output goes to the application's standard error. Throws AppError when it
// cannot be started.
int runProcessAndWait(const QString &executable, const QStringList &arguments, const QString &workingFolder);
// The same, asking `keepGoing` every few milliseconds while the tool runs: when it says no, the
// tool is killed and none is returned.
std::optional<int> runProcessWhile(const QString &executable, const QStringList &arguments,
    const QString &workingFolder, const std::function<bool()> &keepGoing);

// The size column of a line of `bsdtar --numeric-owner -tv`: mode, links, uid, gid, then the size,
// the date and the name. A device lists its "major,minor" numbers there and takes no bytes: 0.
// None for a line that is no entry (too few columns, or no size in its place).
std::optional<qint64> listedEntrySize(QStringView line);

// The lines of a tool's output: split at every line break (LF, VT, FF, CR, NEL, U+2028, U+2029;
// CR LF counts once), empty pieces dropped, spaces kept.
QStringList splitLines(QStringView text);
// The same lines handed to `line` one by one, as views into `text`: nothing is copied.
void forEachLine(QStringView text, const std::function<void(QStringView)> &line);
