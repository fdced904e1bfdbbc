#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process ids of `parent`'s children, from every one of its threads.
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(parent);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : list.readAll().split(' '))
            if (pid.trimmed().toInt() > 0)
                children.append(pid.trimmed().toInt());
    }
    return children;
}

QString executableOf(pid_t pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Orphans of this test's children become its own, so that it can wait for them.
class AdoptedOrphans {
public:
    AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

} // namespace

// A listing started on a FIFO named like an archive waits for a writer for ever: when the
// application goes (killed here, as a crash or the session's end would), the tool goes with it.
TEST(ToolLifetime, AToolBlockedForEverEndsWithTheApplication)
{
    TempTree tree;
    const QString fifo = tree.path(QStringLiteral("names.tar"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const AdoptedOrphans adopted;
    for (const char *mode : { "listing", "spawn" }) {
        SCOPED_TRACE(mode);
        QProcess holder;
        holder.start(QStringLiteral(TOOL_HOLDER), { QLatin1String(mode), fifo });
        ASSERT_TRUE(holder.waitForStarted());
        pid_t tool = 0;
        ASSERT_TRUE(waitUntil([&] {
            for (const pid_t child : childrenOf(pid_t(holder.processId())))
                if (executableOf(child) == QStringLiteral("/usr/bin/bsdtar"))
                    tool = child;
            return tool != 0;
        }));
        const int toolExit = int(::syscall(SYS_pidfd_open, tool, 0));
        ASSERT_GE(toolExit, 0);

        ::kill(pid_t(holder.processId()), SIGKILL);
        ASSERT_TRUE(holder.waitForFinished());
        pollfd watched { toolExit, POLLIN, 0 };
        const bool ended = ::poll(&watched, 1, 20000) == 1;
        ::close(toolExit);
        if (!ended)
            ::kill(tool, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        EXPECT_TRUE(ended) << "bsdtar outlived the application";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
}
