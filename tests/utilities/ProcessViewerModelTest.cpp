/*
 * Checks how the process list is read, named, sorted and refreshed. Real children started here are
 * compared with what ps prints, and made-up proc trees supply exact ages, times and owners that no
 * live machine could guarantee. The reader remembers its previous reading, so CPU shares depend on
 * how often the same reader object has read. The model tests then cover the asynchronous refresh,
 * its failure, and the search and order of the visible rows.
 */
#include "utilities/ProcessViewerModel.h"
#include "MadeProcTree.h"
#include "support/TestSupport.h"
#include "support/ToolTipText.h"
#include "support/UnprivilegedUser.h"
#include "utilities/ProcessReader.h"
#include "utilities/ProcessTableModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that runs `program` (raw bytes: any name) with `seconds` as its argument; killed and
// reaped when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const QByteArray &program, const char *argument = "60")
    {
        // If fork fails, the pid is -1 and the destructor leaves it alone. In the child, execl
        // returns only on failure, and _exit then ends it before it can run on into the parent's
        // test code.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl(program.constData(), program.constData(), argument, static_cast<char *>(nullptr));
            ::_exit(127);
        }
    }
    // A child that exits at once and stays unreaped until the object goes.
    static ChildProcess exitingAtOnce()
    {
        // Made by the private constructor, which starts no program, so that the fork below is the
        // only child this object owns.
        ChildProcess child;
        child.m_pid = ::fork();
        if (child.m_pid == 0)
            ::_exit(0);
        // WNOWAIT waits for the exit without collecting it, so the child is certain to be a zombie
        // by the time this returns.
        siginfo_t info {};
        ::waitid(P_PID, id_t(child.m_pid), &info, WEXITED | WNOWAIT);
        return child;
    }
    // Leaves -1 behind, so that only the object moved to kills and reaps the child.
    ChildProcess(ChildProcess &&other) noexcept
        : m_pid(std::exchange(other.m_pid, -1))
    {
    }
    ~ChildProcess()
    {
        // The test matters beyond the failed fork: kill with -1 would signal all processes this
        // user may signal. SIGKILL also ends a stopped child, and waitpid collects one that had
        // already exited.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }

private:
    ChildProcess() = default;
    pid_t m_pid = -1;
};

// Gives a copy, so the result stays usable after the list it came from is gone.
std::optional<SystemProcess> findProcess(const QList<SystemProcess> &processes, qint64 pid)
{
    for (const SystemProcess &process : processes) {
        if (process.pid == pid)
            return process;
    }
    return std::nullopt;
}

// Reads until the child runs `program` and sleeps in it (exec and start-up take a moment).
SystemProcess readOnceStarted(ProcessReader &reader, pid_t pid, const QString &program)
{
    std::optional<SystemProcess> found;
    waitUntil([&] {
        // Right after the fork the child still shows the test program as its command, so a
        // matching pid alone is not enough. When the wait runs out, the last row seen is returned,
        // and the caller's comparisons then show what was wrong.
        found = findProcess(reader.read(), pid);
        return found && found->command == program && found->state.startsWith(QLatin1Char('S'));
    });
    return found.value_or(SystemProcess {});
}

QString psColumns(pid_t pid)
{
    QProcess ps;
    // An equals sign after each column suppresses its heading, and the width of 32 leaves room for
    // long user names. simplified() reduces the padding, leaving "pid user stat" for the callers
    // to split at single spaces.
    ps.start(QStringLiteral("/bin/ps"),
        { QStringLiteral("-o"), QStringLiteral("pid=,user:32=,stat="), QStringLiteral("-p"), QString::number(pid) });
    ps.waitForFinished();
    return QString::fromUtf8(ps.readAllStandardOutput()).simplified();
}

// Makes a row for the tests of names, search and order. Fields not set here keep their defaults,
// such as the memory share that one test fills in afterwards.
SystemProcess named(
    const QString &command, double cpu = 0, qint64 pid = 1, const QString &user = QStringLiteral("root"))
{
    SystemProcess process;
    process.pid = pid;
    process.command = command;
    process.cpuPercent = cpu;
    process.user = user;
    process.state = QStringLiteral("S");
    return process;
}

QStringList commands(const QList<SystemProcess> &processes)
{
    QStringList list;
    for (const SystemProcess &process : processes)
        list << process.command;
    return list;
}

} // namespace

TEST(ProcessReader, ARealProcessUnderAPathWithSpacesMatchesPs)
{
    TempTree tree;
    const QString program = tree.path(QStringLiteral("tools with spaces/my sleep"));
    QDir().mkpath(QFileInfo(program).path());
    // QFile::copy carries the permissions over, so the copy can be executed without a chmod.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ChildProcess child(QFile::encodeName(program));
    ProcessReader reader;
    const SystemProcess process = readOnceStarted(reader, child.pid(), program);

    EXPECT_EQ(process.command, program);
    EXPECT_EQ(process.displayName(), QStringLiteral("my sleep"));
    // Pid, user and state letters are compared in one string with ps itself, so the expectation
    // does not depend on who runs the test.
    EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(process.pid).arg(process.user, process.state), psColumns(child.pid()));
    EXPECT_EQ(process.stateDescription(), QStringLiteral("Sleeping"));
    // The first reading measures since the start (a young process's start-up counts); the next
    // one since that reading.
    const std::optional<SystemProcess> again = findProcess(reader.read(), child.pid());
    ASSERT_TRUE(again);
    EXPECT_GE(again->cpuPercent, 0.0);
    EXPECT_LT(again->cpuPercent, 50.0) << "a sleeping process uses next to nothing";
    // The upper bound is loose on purpose: it catches a wrong unit, such as kilobytes taken for
    // pages, not a small deviation.
    EXPECT_GT(process.memoryPercent, 0.0);
    EXPECT_LT(process.memoryPercent, 5.0);
    EXPECT_TRUE(process.elapsed.startsWith(QStringLiteral("00:"))) << process.elapsed.toStdString();
}

TEST(ProcessReader, StoppedAndUnreapedChildrenReadStoppedAndZombie)
{
    ChildProcess stopped(QByteArrayLiteral("/bin/sleep"));
    ::kill(stopped.pid(), SIGSTOP);
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops. Signals act asynchronously, so without
    // this wait the reading could still find it sleeping.
    ASSERT_EQ(::waitpid(stopped.pid(), &status, WUNTRACED), stopped.pid());
    ChildProcess zombie = ChildProcess::exitingAtOnce();

    ProcessReader reader;
    const QList<SystemProcess> processes = reader.read();
    const std::optional<SystemProcess> stoppedRow = findProcess(processes, stopped.pid());
    const std::optional<SystemProcess> zombieRow = findProcess(processes, zombie.pid());
    ASSERT_TRUE(stoppedRow && zombieRow);
    EXPECT_EQ(stoppedRow->stateDescription(), QStringLiteral("Stopped"));
    // Section 2 is the state column in the output of psColumns, after the pid and the user.
    EXPECT_EQ(stoppedRow->state, psColumns(stopped.pid()).section(QLatin1Char(' '), 2));
    EXPECT_EQ(zombieRow->stateDescription(), QStringLiteral("Zombie"));
    EXPECT_EQ(zombieRow->state, psColumns(zombie.pid()).section(QLatin1Char(' '), 2));
}

TEST(ProcessReader, ANameThatIsNotUtf8StillLists)
{
    TempTree tree;
    // The literal is split after \xff because a hex escape takes in as many hex digits as follow,
    // and "ee" would be read as part of it.
    const QByteArray program = QFile::encodeName(tree.path())
        + QByteArrayLiteral("/sl\xff"
                            "eep");
    const QByteArray sleep = fileBytes(QStringLiteral("/bin/sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    // The file is written through system calls because the path is raw bytes: a QString cannot
    // carry the byte 0xff through to the file system.
    const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, sleep.constData(), size_t(sleep.size())), ssize_t(sleep.size()));
    ::close(fd);
    // The umask may have removed bits from the mode given to open, so the execute permission is
    // set again explicitly.
    ASSERT_EQ(::chmod(program.constData(), 0755), 0);
    ChildProcess child(program);
    ProcessReader reader;
    // Decoding replaces the invalid byte by U+FFFD, and the row must show that form rather than be
    // dropped.
    const QString expected = QString::fromUtf8(program);
    const SystemProcess process = readOnceStarted(reader, child.pid(), expected);
    EXPECT_EQ(process.command, expected);
    EXPECT_EQ(process.displayName(),
        QStringLiteral("sl\uFFFD"
                       "eep"));
}

// A name is shown, never obeyed: a line break, a tab or a terminal escape in a program's path reads
// as its escape, in the name and the command of its row alike.
TEST(ProcessReader, ControlCharactersInANameAreShownEscaped)
{
    TempTree tree;
    // Covers a line break in the folder, and in the file name an escape, a tab and U+0085, a
    // control character beyond ASCII.
    const QString program = tree.makeFolder(QStringLiteral("tools\nbin")) + QStringLiteral("/sl\x1b[31meep\tnow\u0085");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ChildProcess child(QFile::encodeName(program));
    ProcessReader reader;
    // Line break and tab read as \n and \t, the other two as \x1b and \x85. The "[31m" after the
    // escape is ordinary text and stays, harmless without the character in front of it.
    const QString shown = tree.path() + QStringLiteral("/tools\\nbin/sl\\x1b[31meep\\tnow\\x85");
    const SystemProcess process = readOnceStarted(reader, child.pid(), shown);
    EXPECT_EQ(process.command, shown);
    EXPECT_EQ(process.displayName(), QStringLiteral("sl\\x1b[31meep\\tnow\\x85"));

    // The table must pass on the escaped text as it is: the short name as the cell's text, the
    // full command under its own role and in the tooltip.
    ProcessTableModel rows;
    rows.setProcesses({ process });
    EXPECT_EQ(rows.index(0, ProcessTableModel::process).data().toString(), process.displayName());
    EXPECT_EQ(rows.index(0, ProcessTableModel::process).data(ProcessTableModel::commandRole).toString(), shown);
    EXPECT_EQ(toolTipAsRead(rows.index(0, ProcessTableModel::process).data(Qt::ToolTipRole).toString()), shown);
}

TEST(ProcessReader, KernelTasksAndShortCommandsGetTheirNameInBrackets)
{
    ProcessReader reader;
    const QList<SystemProcess> processes = reader.read();
    ASSERT_FALSE(processes.isEmpty());
    EXPECT_TRUE(std::is_sorted(processes.begin(), processes.end(),
        [](const SystemProcess &a, const SystemProcess &b) { return a.pid < b.pid; }));
    // The test process is one row whose executable is known for certain, which ties the live list
    // to a fact.
    const std::optional<SystemProcess> self = findProcess(processes, ::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->command, QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    for (const SystemProcess &process : processes) {
        // Each command is either a path or a name in brackets, whatever happens to run on this
        // machine.
        EXPECT_TRUE(process.command.startsWith(QLatin1Char('/')) || process.command.startsWith(QLatin1Char('[')))
            << process.command.toStdString();
        EXPECT_FALSE(process.user.isEmpty());
        EXPECT_FALSE(process.state.isEmpty());
    }
}

// Every figure the reader takes from the files differs between the processes or the machines, so
// a figure read from the wrong field, or left out, shows in some row.
TEST(ProcessReader, AgesSharesOwnersAndFlagsReadAsPsShowsThem)
{
    // Two machines with different uptime and memory, so a value fixed in the reader, or taken from
    // the real system, would be wrong for at least one of them.
    const struct {
        double uptime;
        qint64 memoryKilobytes;
    } machines[] = { { 200000, 1024000 }, { 400000.25, 16384000 } };
    for (const auto &machine : machines) {
        SCOPED_TRACE(testing::Message() << "up " << machine.uptime << " s");
        MadeProcTree proc(machine.uptime, machine.memoryKilobytes);
        // The ages lie on both sides of the changes of format: 86399 s is still "23:59:59", and
        // one second more is "1-00:00:00". The last is two days plus 3661 s, which is one hour,
        // one minute and one second.
        const struct {
            double age;
            const char *elapsed;
        } ages[] = { { 59, "00:59" }, { 3600, "01:00:00" }, { 86399, "23:59:59" }, { 86400, "1-00:00:00" },
            { 2 * 86400 + 3661, "2-01:01:01" } };
        qint64 pid = 100;
        for (const auto &each : ages)
            proc.add({ .pid = ++pid, .executable = QStringLiteral("/usr/bin/aged"), .ageSeconds = each.age });
        // The number of pages that make up one percent. With pages of 4096 bytes the first machine
        // gives 1024000 * 1024 / 100 / 4096 = 2560, without remainder, so the tight comparison of
        // shares below holds.
        const qint64 hundredthOfMemory = machine.memoryKilobytes * 1024 / 100 / ::sysconf(_SC_PAGESIZE);
        // A quarter of its life on the processors, most of it in its own code, and a hundredth of
        // the memory; run as daemon by bin, which ps names by the effective id.
        proc.add({ .pid = 201,
            .executable = QStringLiteral("/usr/bin/busy"),
            .ageSeconds = 100,
            .userSeconds = 15,
            .systemSeconds = 10,
            .residentPages = hundredthOfMemory,
            .nice = -5,
            .threads = 3,
            .leadsSession = true,
            .inForeground = true,
            .uids = { 2, 1, 3, 4 },
            .lockedKilobytes = 64 });
        // Half of its life, most of it in the kernel; owned by an id without a name.
        proc.add({ .pid = 202,
            .executable = QStringLiteral("/usr/bin/polite"),
            .state = 'R',
            .ageSeconds = 8,
            .userSeconds = 1,
            .systemSeconds = 3,
            .residentPages = 3 * hundredthOfMemory,
            .nice = 10,
            .uids = { 4242, 4243, 4242, 4242 } });
        // No exe link to read: the first argument when it is a path, else the task name.
        proc.add({ .pid = 203,
            .name = "daemon",
            .commandLine = QByteArrayLiteral("/usr/sbin/daemon\0--quiet\0"),
            .state = 'D' });
        // This command line does not begin with a path, so "[sshd]" comes from the task name. The
        // next process has no command line at all and ends up in brackets the same way.
        proc.add({ .pid = 204, .name = "sshd", .commandLine = QByteArrayLiteral("sshd: alice\0"), .state = 'I' });
        proc.add({ .pid = 205, .name = "kworker/0:1", .state = 'I' });

        const QList<SystemProcess> processes = ProcessReader(proc.path()).read();
        // Five aged processes, 101 to 105, and the five with their own figures, 201 to 205.
        ASSERT_EQ(processes.size(), 10);
        pid = 100;
        for (const auto &each : ages)
            EXPECT_EQ(findProcess(processes, ++pid)->elapsed, QLatin1String(each.elapsed)) << each.age << " s";
        // CPU is the time used over the age: (15 + 10) / 100 is 25 percent and (1 + 3) / 8 is 50.
        // The state adds letters to the first one: "<" for negative nice, "L" for locked memory,
        // "s" for the session leader, "l" for several threads, "+" for the foreground and "N" for
        // positive nice. The second of the four uids names the user, and 4243 stays a number for
        // want of a name.
        const struct {
            qint64 pid;
            const char *command;
            const char *user;
            double cpu;
            double memory;
            const char *state;
        } expected[] = {
            { 101, "/usr/bin/aged", "root", 0, 0, "S" },
            { 201, "/usr/bin/busy", "daemon", 25, 1, "S<Lsl+" },
            { 202, "/usr/bin/polite", "4243", 50, 3, "RN" },
            { 203, "/usr/sbin/daemon", "root", 0, 0, "D" },
            { 204, "[sshd]", "root", 0, 0, "I" },
            { 205, "[kworker/0:1]", "root", 0, 0, "I" },
        };
        for (const auto &row : expected) {
            SCOPED_TRACE(row.pid);
            const std::optional<SystemProcess> process = findProcess(processes, row.pid);
            ASSERT_TRUE(process);
            EXPECT_EQ(process->command, QLatin1String(row.command));
            EXPECT_EQ(process->user, QLatin1String(row.user));
            EXPECT_NEAR(process->cpuPercent, row.cpu, 1e-9);
            EXPECT_NEAR(process->memoryPercent, row.memory, 1e-9);
            EXPECT_EQ(process->state, QLatin1String(row.state));
        }
    }
}

// The second reading measures the CPU time since the first; a process that started again under the
// same number is measured since its new start.
TEST(ProcessReader, TheNextReadingMeasuresSinceTheLast)
{
    MadeProcTree proc(1000, 1024000);
    proc.add({ .pid = 301,
        .executable = QStringLiteral("/usr/bin/steady"),
        .ageSeconds = 100,
        .userSeconds = 12,
        .systemSeconds = 8 });
    proc.add({ .pid = 302, .executable = QStringLiteral("/usr/bin/reborn"), .ageSeconds = 500, .userSeconds = 50 });
    // The same reader has to serve both readings, because it keeps the CPU times from which the
    // second one is measured.
    ProcessReader reader(proc.path());
    const QList<SystemProcess> first = reader.read();
    // Without an earlier reading the whole life counts: (12 + 8) / 100 is 20 percent, and 50 / 500
    // is 10.
    EXPECT_NEAR(findProcess(first, 301)->cpuPercent, 20.0, 1e-9);
    EXPECT_NEAR(findProcess(first, 302)->cpuPercent, 10.0, 1e-9);

    // Uptime and age move together for 301: 1010 - 110 gives the same start, 900, as 1000 - 100
    // did, so it is still the same process. For 302 the start moves from 500 to 1005, which marks
    // a new one.
    proc.setUptime(1010);
    // 3 s of its own code and 4 s in the kernel over 10 s.
    proc.add({ .pid = 301,
        .executable = QStringLiteral("/usr/bin/steady"),
        .ageSeconds = 110,
        .userSeconds = 15,
        .systemSeconds = 12 });
    proc.add({ .pid = 302,
        .executable = QStringLiteral("/usr/bin/reborn"),
        .ageSeconds = 5,
        .userSeconds = 1,
        .systemSeconds = 1.5 });
    const QList<SystemProcess> second = reader.read();
    // 301 used 27 s after 20 s before, so 7 s in 10 make 70 percent. 302 is measured from its new
    // start: 2.5 s in 5 make 50 percent, where a difference from its old 50 s would be negative.
    EXPECT_NEAR(findProcess(second, 301)->cpuPercent, 70.0, 1e-9);
    EXPECT_NEAR(findProcess(second, 302)->cpuPercent, 50.0, 1e-9);
}

// Any program names itself, and the name is the status file's first line: a name that reads as the
// owner's line does not make its process root's, nor one that reads as locked memory lock it.
TEST(ProcessReader, TheOwnerComesFromTheUidLineNeverFromTheName)
{
    // Both names imitate a line of the status file, tabs included. The uids 1 and 2 belong to
    // daemon and bin, so a reader fooled by the first name would answer root.
    MadeProcTree proc(5000, 1024000);
    proc.add(
        { .pid = 401, .executable = QStringLiteral("/tmp/trick"), .name = "Uid:\t0\t0\t0\t0", .uids = { 1, 1, 1, 1 } });
    proc.add(
        { .pid = 402, .executable = QStringLiteral("/tmp/locked"), .name = "VmLck:\t 9 kB", .uids = { 2, 2, 2, 2 } });
    const QList<SystemProcess> processes = ProcessReader(proc.path()).read();
    ASSERT_EQ(processes.size(), 2);
    EXPECT_EQ(findProcess(processes, 401)->user, QStringLiteral("daemon"));
    EXPECT_EQ(findProcess(processes, 402)->user, QStringLiteral("bin"));
    // A reader fooled by the name would add the "L" of locked memory here.
    EXPECT_EQ(findProcess(processes, 402)->state, QStringLiteral("S"));

    // The same trick by a real program of an unprivileged user (a task name holds 15 bytes).
    runAsUnprivilegedUser([] {
        TempTree tree;
        // The name is 12 bytes long, four for "Uid:" and eight for the tabs and zeros, so it fits
        // a task name uncut.
        const QString program = tree.path(QStringLiteral("Uid:\t0\t0\t0\t0"));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
        ChildProcess child(QFile::encodeName(program));
        ProcessReader reader;
        const SystemProcess process
            = readOnceStarted(reader, child.pid(), QStringLiteral("%1/Uid:\\t0\\t0\\t0\\t0").arg(tree.path()));
        // Confirms that the kernel really reports the deceptive name, tabs and all. Otherwise the
        // owner checks below would prove nothing.
        EXPECT_EQ(fileBytes(QStringLiteral("/proc/%1/comm").arg(child.pid())), QByteArray("Uid:\t0\t0\t0\t0\n"));
        EXPECT_NE(process.user, QStringLiteral("root"));
        EXPECT_EQ(QStringLiteral("%1 %2").arg(process.pid).arg(process.user),
            psColumns(child.pid()).section(QLatin1Char(' '), 0, 1));
    });
}

TEST(ProcessViewerModel, AnUnreadableProcFileSystemGivesTheMessageAndKeepsTheList)
{
    TempTree tree;
    const QString proc = tree.path(QStringLiteral("proc"));
    // The link stands in for the mount point: removing it makes the process file system disappear
    // for the model, and making it again brings it back.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), proc));
    ProcessViewerModel model(proc);
    QSignalSpy readings(&model, &ProcessViewerModel::processesChanged);
    model.refresh();
    model.refresh();
    model.refresh();
    // The flag is set within refresh(), and the calls made while it is set are dropped, as the
    // count of one signal shows afterwards.
    EXPECT_TRUE(model.isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return !model.isRefreshing(); }));
    EXPECT_EQ(readings.size(), 1) << "three calls in a row start one reading";
    ASSERT_FALSE(model.processes().isEmpty());
    ASSERT_TRUE(model.lastUpdated());
    const QList<SystemProcess> first = model.processes();
    const QDateTime firstTime = *model.lastUpdated();

    ASSERT_TRUE(QFile::remove(proc));
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !model.isRefreshing(); }));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Corvalent could not read the running processes."));
    // A failed reading leaves the list and its time as they were, so the window goes on showing
    // the last good state beside the message.
    EXPECT_EQ(model.processes(), first);
    EXPECT_EQ(model.lastUpdated(), firstTime);

    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), proc));
    model.refresh();
    // Checked before the event loop runs, so the old message must go at the start, not once the
    // new reading has succeeded.
    EXPECT_FALSE(model.errorMessage()) << "cleared when a refresh starts";
    ASSERT_TRUE(waitUntil([&] { return !model.isRefreshing(); }));
    EXPECT_FALSE(model.errorMessage());
    // Greater or equal, because the clock may give two quick readings the same time.
    EXPECT_GE(*model.lastUpdated(), firstTime);
    // The two successful readings make two signals, so the failed one sent none.
    EXPECT_EQ(readings.size(), 2);
}

TEST(SystemProcess, NamesAndStateWords)
{
    struct Case {
        QString command;
        QString displayName;
    };
    // The last part of a path is the name, with a slash at the end ignored, and "/" alone stays as
    // it is. A name in brackets is not a path: the slash in "[kworker/0:1-events]" must not cut
    // it.
    for (const Case &c : { Case { "/usr/sbin/sshd", "sshd" }, Case { "/", "/" }, Case { "/opt/My App/bin/", "bin" },
             Case { "sleep", "sleep" }, Case { "[kworker/0:1-events]", "[kworker/0:1-events]" } })
        EXPECT_EQ(named(c.command).displayName(), c.displayName) << c.command.toStdString();

    // The first letter decides, in either case, and the flags after it are ignored. A letter
    // without a word of its own, such as "W", is shown as it stands, and an empty state reads
    // "Unknown".
    const std::pair<const char *, const char *> states[]
        = { { "Ss", "Sleeping" }, { "s", "Sleeping" }, { "R+", "Running" }, { "I<", "Idle" }, { "T", "Stopped" },
              { "D", "Waiting" }, { "Z", "Zombie" }, { "W", "W" }, { "", "Unknown" } };
    for (const auto &[state, word] : states) {
        SystemProcess process;
        process.state = QString::fromLatin1(state);
        EXPECT_EQ(process.stateDescription(), QString::fromLatin1(word)) << state;
    }
}

TEST(ProcessViewerModel, VisibleProcessesSearchAndOrder)
{
    // Three rows share a CPU share of zero and two share a name, so ties arise at both levels. The
    // order given here is neither that of the pids nor that of the names.
    const QList<SystemProcess> listed = {
        named(QStringLiteral("/usr/bin/Beta"), 0.0, 12),
        named(QStringLiteral("/usr/bin/alpha"), 0.0, 7),
        named(QStringLiteral("/bin/busy"), 9.5, 31, QStringLiteral("www-data")),
        named(QStringLiteral("/other/alpha"), 0.0, 120),
    };
    using enum ProcessSortOption;
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, QStringLiteral("   "), cpu)),
        QStringList({ "/bin/busy", "/usr/bin/alpha", "/other/alpha", "/usr/bin/Beta" }))
        << "blank search shows all; equal CPU by name, alpha before Beta; equal names keep their order";
    // The search ignores case, and "/usr/bin/alpha" comes first because it precedes its namesake
    // in the list.
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, QStringLiteral("ALPHA"), name)),
        QStringList({ "/usr/bin/alpha", "/other/alpha" }));
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, QStringLiteral("12"), pid)),
        QStringList({ "/usr/bin/Beta", "/other/alpha" }))
        << "pid 12 and pid 120";
    // The blanks around the search are trimmed, and "www" is found in the user name "www-data",
    // not in a command.
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, QStringLiteral(" www "), pid)),
        QStringList({ "/bin/busy" }));
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, QStringLiteral("other"), cpu)),
        QStringList({ "/other/alpha" }))
        << "the command is searched too";
    // Pids sort as numbers, 7, 12, 31, 120. Sorted as text, 120 would come before 7.
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(listed, {}, pid)),
        QStringList({ "/usr/bin/alpha", "/usr/bin/Beta", "/bin/busy", "/other/alpha" }));
    EXPECT_TRUE(ProcessViewerModel::visibleProcesses(listed, QStringLiteral("nothing"), cpu).isEmpty());

    // Works on a copy with two memory shares filled in. The two rows without one are both named
    // alpha and so keep their order in the list.
    QList<SystemProcess> holding = listed;
    holding[0].memoryPercent = 2.5;
    holding[2].memoryPercent = 7.0;
    EXPECT_EQ(commands(ProcessViewerModel::visibleProcesses(holding, {}, memory)),
        QStringList({ "/bin/busy", "/usr/bin/Beta", "/usr/bin/alpha", "/other/alpha" }))
        << "most memory first; equal memory by name";
}
