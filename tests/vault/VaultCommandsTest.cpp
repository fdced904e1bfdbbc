#include "vault/VaultCommands.h"
#include "platform/AppPaths.h"
#include "platform/MountTable.h"
#include "support/TestSupport.h"
#include "vault/VaultError.h"
#include "vault/VaultTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>

namespace {

QStringList leftOutputFiles()
{
    return QDir(AppPaths::privateTempBase()).entryList({ QStringLiteral("corvalent-vault-*") }, QDir::AllEntries);
}

QString failureOf(const QString &program, const QStringList &arguments, const std::optional<QString> &password = {},
    std::chrono::milliseconds timeLimit = VaultTimeLimits::toolRun)
{
    try {
        VaultCommands::run(program, arguments, password, timeLimit);
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::commandFailed);
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

const QString shell = QStringLiteral("/bin/sh");

} // namespace

TEST(VaultCommands, ThePasswordArrivesOnStandardInputAndTheOutputIsReturned)
{
    EXPECT_EQ(VaultCommands::run(QStringLiteral("/bin/cat"), {}, QStringLiteral("pässword")), QByteArray("pässword\n"));
    // Without a password the tool reads the null device, not the app's own input.
    EXPECT_EQ(VaultCommands::run(QStringLiteral("/bin/cat"), {}, std::nullopt), QByteArray());
    // Its output and errors went to files that are gone once it ended.
    const QByteArray listed = VaultCommands::run(shell,
        { QStringLiteral("-c"),
            QStringLiteral("ls -l /proc/$$/fd/1 /proc/$$/fd/2; stat -c %a \"$(readlink /proc/$$/fd/2)\"") },
        std::nullopt);
    EXPECT_EQ(listed.count("corvalent-vault-"), 2) << listed.constData();
    EXPECT_TRUE(listed.contains(".out")) << listed.constData();
    EXPECT_TRUE(listed.endsWith("600\n")) << listed.constData();
    EXPECT_EQ(leftOutputFiles(), QStringList());
}

TEST(VaultCommands, AFailureCarriesTheToolsTrimmedErrorText)
{
    const struct {
        QString script;
        QString message;
    } cases[] = {
        { QStringLiteral("echo out; printf '\\n  first line\\nPassword incorrect.\\n\\n' >&2; exit 12"),
            QStringLiteral("first line\nPassword incorrect.") },
        { QStringLiteral("echo only output; exit 1"),
            QStringLiteral("The system could not complete the vault operation.") },
        { QStringLiteral("printf '\\377\\376' >&2; exit 1"),
            QStringLiteral("The system could not complete the vault operation.") },
        { QStringLiteral("kill -9 $$"), QStringLiteral("The system could not complete the vault operation.") },
    };
    for (const auto &entry : cases)
        EXPECT_EQ(failureOf(shell, { QStringLiteral("-c"), entry.script }), entry.message)
            << entry.script.toStdString();
    EXPECT_EQ(leftOutputFiles(), QStringList());
}

TEST(VaultCommands, AToolThatExitsWithoutReadingThePasswordIsJudgedByItsStatus)
{
    // A password far larger than a pipe holds, for a tool that never reads: the write meets a closed
    // pipe, and the app lives on.
    const QString large(300000, QLatin1Char('p'));
    EXPECT_EQ(VaultCommands::run(QStringLiteral("/bin/true"), {}, large), QByteArray());
    EXPECT_EQ(failureOf(shell, { QStringLiteral("-c"), QStringLiteral("echo refused >&2; exit 3") }, large),
        QStringLiteral("refused"));
}

TEST(VaultCommands, AMissingToolIsReportedAndLeavesNoFiles)
{
    try {
        VaultCommands::run(QStringLiteral("/nonexistent/gocryptfs"), {}, QStringLiteral("password"));
        ADD_FAILURE() << "started a missing tool";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("gocryptfs could not be started: "))) << error.what();
    }
    EXPECT_EQ(leftOutputFiles(), QStringList());
}

TEST(VaultCommands, AVaultGocryptfsCannotInitializeLeavesNoFolder)
{
    CORVALENT_REQUIRE_VAULTS();
    TempTree tree;
    // gocryptfs takes no empty password; the vault's folder was made before it said so.
    try {
        VaultCommands::createVault(QStringLiteral("Refused"), tree.path(), QString());
        ADD_FAILURE() << "made a vault without a password";
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::commandFailed);
        EXPECT_TRUE(error.message().contains(QStringLiteral("empty"))) << error.what();
    }
    EXPECT_EQ(entryNames(tree.path()), QStringList());
    EXPECT_EQ(leftOutputFiles(), QStringList());
}

// A tool that never ends (a pipe where it reads, a mount that stopped answering) must not hold
// the vault for ever: it is stopped with what it started, and the run says so. Also while the
// password waits in a pipe the tool never reads.
TEST(VaultCommands, AToolThatDoesNotEndInTimeIsStoppedWithEveryProcessItStarted)
{
    using namespace std::chrono_literals;
    TempTree tree;
    const QString pidFile = tree.path(QStringLiteral("background.pid"));
    const QString script = QStringLiteral("sleep 600 & echo $! > '%1'; sleep 600").arg(pidFile);
    const std::optional<QString> passwords[] = { std::nullopt, QString(300000, QLatin1Char('p')) };
    for (const std::optional<QString> &password : passwords) {
        QFile::remove(pidFile);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureOf(shell, { QStringLiteral("-c"), script }, password, 500ms),
            QStringLiteral("sh did not finish in time and was stopped."));
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_LT(clock.elapsed(), 10000);
        // The background process is gone too (or a zombie nobody reaps: PID 1 here does not).
        const QByteArray pid = tree.read(QStringLiteral("background.pid")).trimmed();
        ASSERT_FALSE(pid.isEmpty());
        const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
        EXPECT_TRUE(waitUntil([&] { return fileBytes(stat).isEmpty() || fileBytes(stat).contains(") Z "); }))
            << fileBytes(stat).constData();
    }
    EXPECT_EQ(leftOutputFiles(), QStringList());
}

TEST(VaultCommands, TheRealTimeLimitStopsATool)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(QStringLiteral("/bin/sleep"), { QStringLiteral("600") }),
        QStringLiteral("sleep did not finish in time and was stopped."));
    EXPECT_GE(clock.elapsed(), 29900);
    EXPECT_LT(clock.elapsed(), 35000);
}

// Only a gocryptfs mount of the vault's folder is its unlocked view: another FUSE file system
// showing the same folder elsewhere (a bindfs mirror) is not, whichever the table lists first.
TEST(VaultCommands, OnlyAGocryptfsMountOfTheFolderIsTheVaultsView)
{
    const QByteArray mirror = "40 30 0:50 / /mnt/mirror rw,nosuid,nodev - fuse.bindfs /data/Notes.vault rw\n";
    const MountTable mounts = MountTable::parse(mirror
        + "41 30 0:51 / /run/user/1000/Corvalent/Vaults/Notes rw,nosuid,nodev - fuse.gocryptfs /data/Notes.vault "
          "rw,user_id=1000\n"
          "42 30 0:52 / /mnt/other rw - fuse.gocryptfs /data/Other.vault rw\n");
    EXPECT_EQ(VaultCommands::mountPointOf(mounts, QStringLiteral("/data/Notes.vault/")),
        QStringLiteral("/run/user/1000/Corvalent/Vaults/Notes"));
    EXPECT_TRUE(VaultCommands::isMountedAt(
        mounts, QStringLiteral("/data/Notes.vault"), QStringLiteral("/run/user/1000/Corvalent/Vaults/Notes/")));
    EXPECT_FALSE(
        VaultCommands::isMountedAt(mounts, QStringLiteral("/data/Notes.vault"), QStringLiteral("/mnt/mirror")));
    EXPECT_FALSE(VaultCommands::isMountedAt(mounts, QStringLiteral("/data/Notes.vault"), QStringLiteral("/mnt/other")));
    EXPECT_EQ(
        VaultCommands::mountPointOf(MountTable::parse(mirror), QStringLiteral("/data/Notes.vault")), std::nullopt);
}
