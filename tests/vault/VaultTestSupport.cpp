#include "vault/VaultTestSupport.h"

#include "platform/DetachedTask.h"
#include "platform/MountTable.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"
#include "vault/SecureVaultManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

bool canMountVaults()
{
    return QFileInfo(QStringLiteral("/usr/bin/gocryptfs")).isExecutable()
        && QFileInfo(QStringLiteral("/usr/bin/fusermount3")).isExecutable()
        && QFileInfo::exists(QStringLiteral("/dev/fuse"));
}

namespace {

QStringList vaultMountPointsInside(const QString &folder)
{
    QStringList points;
    const MountTable table = MountTable::read();
    for (const MountEntry &entry : table.entries()) {
        const QString point = QString::fromUtf8(entry.mountPoint);
        if (entry.fileSystemType == QLatin1String("fuse.gocryptfs") && point.startsWith(folder + QLatin1Char('/')))
            points.append(point);
    }
    return points;
}

} // namespace

QStringList vaultMountPoints()
{
    // Only this test's: tests running beside it mount vaults of their own.
    return vaultMountPointsInside(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
}

void unmountVaultsInside(const QString &folder)
{
    for (const QString &point : vaultMountPointsInside(folder))
        QProcess::execute(QStringLiteral("/usr/bin/fusermount3"), { QStringLiteral("-uz"), point });
}

void runAsVaultUser(const std::function<void()> &body, bool keyring)
{
    if (keyring) {
        const QString service = QString::fromLatin1(SecureVaultManager::keyringService);
        awaitTask(SecretStore::write(service, QStringLiteral("connection"), QStringLiteral("made as root")));
        awaitTask(SecretStore::remove(service, QStringLiteral("connection")));
    }
    runAsUnprivilegedUser([&body] {
        body();
        // A body that stopped early may have left an unlock running.
        settleDetachedWork();
        unmountVaultsInside(QDir(qEnvironmentVariable("HOME")).canonicalPath());
    });
}

void runAsVaultUserInOwnProcess(const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        settleDetachedWork();
        unmountVaultsInside(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
        return;
    }
    uid_t uid = 0;
    gid_t gid = 0;
    runAsUnprivilegedUser([&] {
        uid = ::getuid();
        gid = ::getgid();
    });
    ASSERT_NE(uid, 0u);
    // The process makes its home in its TMPDIR: a folder of the user's.
    TempTree base;
    ASSERT_TRUE(handToUnprivilegedUser(base.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), base.path());
    // The test bus admits no other user.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess test;
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(126);
    });
    const ::testing::TestInfo &current = *::testing::UnitTest::GetInstance()->current_test_info();
    test.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(current.test_suite_name()), QLatin1String(current.name())) });
    const bool finished = test.waitForFinished(280000);
    // What a crashed or stopped run left mounted.
    unmountVaultsInside(QDir(base.path()).canonicalPath());
    ASSERT_TRUE(finished);
    const QByteArray output = test.readAll();
    EXPECT_EQ(test.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
}

bool mountByHand(const QString &vaultFolder, const QString &mountPoint, const QString &password)
{
    QDir().mkpath(mountPoint);
    QProcess gocryptfs;
    // Its background process keeps what it was given open: no pipes but its input.
    gocryptfs.setStandardOutputFile(QProcess::nullDevice());
    gocryptfs.setStandardErrorFile(QProcess::nullDevice());
    gocryptfs.start(
        QStringLiteral("/usr/bin/gocryptfs"), { QStringLiteral("-q"), QStringLiteral("--"), vaultFolder, mountPoint });
    gocryptfs.write(password.toUtf8() + '\n');
    gocryptfs.closeWriteChannel();
    if (!gocryptfs.waitForFinished(30000) || gocryptfs.exitCode() != 0)
        return false;
    const QByteArray point = QFile::encodeName(QDir(mountPoint).canonicalPath());
    const MountTable table = MountTable::read();
    for (const MountEntry &entry : table.entries()) {
        if (entry.mountPoint == point && entry.fileSystemType == QLatin1String("fuse.gocryptfs"))
            return true;
    }
    return false;
}

void settleDetachedWork()
{
    // A task goes on in steps: pool work, then an event back that may start the next step or post
    // another event. Events posted while events are handled wait for the next call, so each round
    // handles everything posted before a marker of its own. Done after three rounds that found the
    // pool idle before and after.
    for (int quietRounds = 0; quietRounds < 3;) {
        const bool worked = detachedWorkPool().activeThreadCount() > 0;
        detachedWorkPool().waitForDone();
        bool marked = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&marked] { marked = true; }, Qt::QueuedConnection);
        while (!marked)
            QCoreApplication::sendPostedEvents();
        quietRounds = worked || detachedWorkPool().activeThreadCount() > 0 ? 0 : quietRounds + 1;
    }
}

bool runToOutcome(SecureVaultManager &manager, const std::function<void()> &operation)
{
    manager.clearMessages();
    operation();
    return waitUntil(
        [&manager] {
            return !manager.isWorking() && !(manager.errorMessage().isEmpty() && manager.successMessage().isEmpty());
        },
        30000);
}

QStringList filesMentioning(const QString &folder, const QString &text)
{
    const QByteArray needle = text.toUtf8();
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        const bool mentions
            = path.contains(text) || (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle));
        if (mentions)
            found.append(path.mid(folder.size() + 1));
    }
    return found;
}

VaultRecord recordNamed(const SecureVaultManager &manager, const QString &name)
{
    for (const VaultRecord &record : manager.records()) {
        if (record.name == name)
            return record;
    }
    return {};
}
