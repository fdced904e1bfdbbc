/*
 * Checks the switch to the throw-away user from inside and outside the body. Inside, the ids, the
 * groups, a second thread, a child process and the environment must all be the user's; afterwards
 * the ids and folders of root must be back. A second test makes the body fail on purpose, to show
 * that the failure is reported and root still returns.
 */
#include "support/UnprivilegedUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

class UnprivilegedUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the ids change only for root";
    }
};

TEST_F(UnprivilegedUser, TheBodyItsThreadsAndItsToolsRunWithoutRootsRights)
{
    // Made before the switch and closed to others by mode 0600, so the failed open inside the body
    // shows that root's rights are gone.
    TempTree rootsTree;
    const QString secret = rootsTree.writeFile(QStringLiteral("secret.txt"), "root only");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString rootsHome = qEnvironmentVariable("HOME");
    const QString rootsTemp = QDir::tempPath();

    // The checks in the lambda count for nothing if it is never called, so the flag is tested
    // afterwards.
    bool ran = false;
    runAsUnprivilegedUser([&] {
        ran = true;
        EXPECT_NE(::getuid(), 0u);
        EXPECT_NE(::geteuid(), 0u);
        EXPECT_NE(::getegid(), 0u);
        // A member of its second group alone besides its own.
        gid_t groups[4] = {};
        EXPECT_EQ(::getgroups(4, groups), 1);
        EXPECT_EQ(groups[0], unprivilegedUserOtherGroup());
        EXPECT_NE(groups[0], ::getegid());
        const int fd = ::open(QFile::encodeName(secret).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, EACCES);
        if (fd >= 0)
            ::close(fd);

        // Another thread, as the pool's workers, has no more rights than the body.
        uid_t threadUser = 0;
        // The join comes before the comparison, so the thread's write to threadUser is complete
        // when it is read.
        std::thread([&] { threadUser = ::geteuid(); }).join();
        EXPECT_EQ(threadUser, ::geteuid());
        QProcess id;
        id.start(QStringLiteral("id"), { QStringLiteral("-u") });
        ASSERT_TRUE(id.waitForFinished());
        EXPECT_EQ(id.readAllStandardOutput().trimmed().toUInt(), ::geteuid());

        // The user's own home and temporary folder take the body's files.
        EXPECT_NE(qEnvironmentVariable("HOME"), rootsHome);
        EXPECT_NE(QDir::tempPath(), rootsTemp);
        // Created after the switch, so it lands in the user's temporary folder, and it is
        // destroyed at the end of the body while the ids are still the user's.
        TempTree usersTree;
        const QString written = usersTree.writeFile(QStringLiteral("mine.txt"), "user");
        EXPECT_EQ(fileBytes(written), QByteArray("user"));
        EXPECT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files")));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(::getuid(), 0u);
    EXPECT_EQ(::geteuid(), 0u);
    EXPECT_EQ(::getegid(), 0u);
    EXPECT_EQ(qEnvironmentVariable("HOME"), rootsHome);
    EXPECT_EQ(QDir::tempPath(), rootsTemp);
    EXPECT_EQ(fileBytes(secret), QByteArray("root only"));
}

TEST_F(UnprivilegedUser, AFailureInTheBodyFailsTheTestAndRootComesBack)
{
    // These macros pass when the statement gives exactly one failure of that kind containing the
    // text. The fatal variant cannot refer to local variables of the test, so its lambda captures
    // nothing.
    EXPECT_NONFATAL_FAILURE(runAsUnprivilegedUser([] { ADD_FAILURE() << "seen by the user"; }), "seen by the user");
    EXPECT_FATAL_FAILURE(runAsUnprivilegedUser([] { ASSERT_EQ(1, 2) << "stopped early"; }), "stopped early");
    EXPECT_EQ(::geteuid(), 0u);
    EXPECT_EQ(::getuid(), 0u);
}

} // namespace
