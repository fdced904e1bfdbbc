/*
 * Exercises SecureVaultManager from creation through unlocking, locking and forgetting, checking
 * its messages against the mount list, the disk, the settings and the system keyring. Tests that
 * need gocryptfs start with a requirement macro and run their body through runAsVaultUser or
 * runAsVaultUserInOwnProcess. The manager works asynchronously, so an operation that starts a task
 * is wrapped in runToOutcome before its messages are read; calls expected to finish at once are
 * made directly. The fixture's opener notes the folders an unlock hands out, while two tests let
 * it steer a real pane instead. The last tests need no vault at all: they plant stored JSON before
 * a manager is constructed and look at what it loads.
 */
#include "vault/SecureVaultManager.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/OrderedWrites.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "platform/ThumbnailService.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"
#include "vault/VaultCommands.h"
#include "vault/VaultTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The list lives here because a Qt message handler is a plain function and cannot capture a test's
// local. Being static, it keeps its content for the life of the process, so a test clears it
// before installing the handler.
QStringList &capturedLog()
{
    static QStringList log;
    return log;
}

// While installed, it takes the place of the handler before it, so messages land in the list and
// are not passed on. The type and context are dropped: only the text is searched.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog().append(message);
}

// GoogleTest builds a new fixture object for each test, so `opened` starts empty in each of them.
class VaultTest : public ::testing::Test {
protected:
    // Stands in for the pane that would show the vault. The closure keeps a pointer to the
    // fixture, so a manager holding it must be gone before the fixture is; the managers here are
    // locals or temporaries of the test body.
    SecureVaultManager::FolderOpener opener()
    {
        return [this](const QString &folder) { opened.append(folder); };
    }

    // Creates a vault named `name` in `folder` and gives its record.
    static VaultRecord create(SecureVaultManager &manager, const QString &folder, const QString &name,
        const QString &password, bool inKeyring = false)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper has to
        // return a record.
        EXPECT_TRUE(runToOutcome(manager, [&] { manager.createVault(name, folder, password, inKeyring); }));
        // An error message counts as a failure here, so a test that expects the vault together
        // with an error must call createVault itself.
        EXPECT_EQ(manager.errorMessage(), QString());
        // The manager stores the name trimmed, so "  Photos  " has to be looked up as "Photos".
        return recordNamed(manager, name.trimmed());
    }

    // Folders in the order the manager asked to open them. Tests clear the list before a further
    // unlock, so that a comparison covers that unlock alone.
    QStringList opened;
};

// The service part of the keyring item's key; the other part is the record's idText(). It has to
// equal the manager's own, or the keyring test would look at an item the manager does not use.
const QString keyringService = QStringLiteral("net.tulvo.Corvalent.secureVault");

// The command lines and environments of every running gocryptfs process, joined.
QByteArray gocryptfsProcessTexts(int &processes)
{
    QByteArray texts;
    processes = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The executable's link is compared, not the process name, which a process can change.
        // Entries of /proc that are no processes have no such link, and one that may not be read
        // gives an empty target: both are skipped.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != QLatin1String("/usr/bin/gocryptfs"))
            continue;
        // The count lets the caller tell "no password found" from "no process looked at".
        ++processes;
        // Both files separate their entries with NUL bytes. QByteArray searches past those, and an
        // argument with blanks in it stays in one piece, so a plain contains() would find a
        // password passed either way.
        texts += fileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
        texts += fileBytes(QStringLiteral("/proc/%1/environ").arg(pid));
    }
    return texts;
}

// Resolves links, so that the result can be compared with the paths the manager and the mount list
// give. It reads the environment at each call and therefore follows a changed XDG_RUNTIME_DIR.
QString runtimeFolder()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath();
}

// Reads the settings directly, so the stored order is checked apart from the manager's list in
// memory. A value that does not parse as an array gives no names, and an element that is no object
// gives an empty one.
QStringList storedVaultNames()
{
    QStringList names;
    const QByteArray stored = Settings::open().value(QString::fromLatin1(SecureVaultManager::storageKey)).toByteArray();
    for (const QJsonValue &element : QJsonDocument::fromJson(stored).array())
        names.append(element.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

// Follows one vault through a whole life and looks for leaks at each stage: process arguments
// while mounted, the encrypted folder once locked, then settings, log and temporary files at the
// end.
TEST_F(VaultTest, CreatesUnlocksAndLocksAVaultThatHidesNamesAndContent)
{
    CORVALENT_REQUIRE_VAULTS();
    // The body itself writes and reads files inside the mount. That is what the tests using the
    // own-process variant share; those using runAsVaultUser leave the inside to other programs or
    // do not enter it.
    runAsVaultUserInOwnProcess([this] {
        TempTree tree;
        capturedLog().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        // This text is searched for later in the process texts, the settings and the log, so it
        // has to be distinctive enough not to turn up there by chance.
        const QString password = QStringLiteral("correct horse battery");
        SecureVaultManager manager(opener());

        const VaultRecord record = create(manager, tree.path(), QStringLiteral("  Photos  "), password);
        // The message names the folder that holds the vault, not the vault's own path.
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Encrypted vault created at %1.").arg(tree.path()));
        ASSERT_EQ(record.name, QStringLiteral("Photos"));
        EXPECT_EQ(record.imagePath, tree.path(QStringLiteral("Photos.vault")));
        EXPECT_FALSE(record.usesKeychainUnlock);
        // The encrypted folder is closed to the group and to others from the start.
        EXPECT_EQ(permissionBits(record.imagePath), 0700u);

        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        EXPECT_EQ(manager.errorMessage(), QString());
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is unlocked."));
        const std::optional<QString> mountPoint = manager.mountedPath(record);
        ASSERT_TRUE(mountPoint);
        // The vault's name becomes the last part of the mount point, below a Corvalent/Vaults
        // folder in the user's runtime folder.
        EXPECT_EQ(*mountPoint, runtimeFolder() + QStringLiteral("/Corvalent/Vaults/Photos"));
        EXPECT_EQ(opened, QStringList { *mountPoint });
        // Compared with the mount list as well, so that the manager's own answer is not the only
        // evidence of a mount.
        EXPECT_TRUE(vaultMountPoints().contains(*mountPoint));

        // The mount's background process holds no copy of the password where others can read it.
        int processes = 0;
        const QByteArray processTexts = gocryptfsProcessTexts(processes);
        // Without a process found, the next check would pass on an empty text.
        EXPECT_GE(processes, 1);
        EXPECT_FALSE(processTexts.contains(password.toUtf8()));

        QFile secret(*mountPoint + QStringLiteral("/Secret-Name.txt"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("the secret content");
        // Closed before the lock, since a file still open in the mount would make the unmount fail
        // as busy.
        secret.close();

        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
        EXPECT_EQ(manager.errorMessage(), QString());
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is locked."));
        EXPECT_FALSE(manager.mountedPath(record));
        EXPECT_FALSE(vaultMountPoints().contains(*mountPoint));
        // Locking removes the mount folder too, so the vault's name does not stay behind in the
        // runtime folder.
        EXPECT_FALSE(QFileInfo::exists(*mountPoint));
        // The name and the content are searched for separately: encrypting only one of them would
        // still give the other away.
        EXPECT_EQ(filesMentioning(record.imagePath, QStringLiteral("Secret-Name")), QStringList());
        EXPECT_EQ(filesMentioning(record.imagePath, QStringLiteral("the secret content")), QStringList());

        // Emptied so that the size of 1 below counts the second unlock alone. Reading the file
        // back then shows that the content outlived the lock and the new mount.
        opened.clear();
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(fileBytes(opened.first() + QStringLiteral("/Secret-Name.txt")), QByteArray("the secret content"));
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is locked."));

        // Restored before the checks below, so their own messages go the usual way again.
        qInstallMessageHandler(previous);
        // What the settings file receives: the record, never the password.
        Settings::Handle settings = Settings::open();
        // Keys and values are joined into one text, so a password stored under an unexpected key
        // would be found as well.
        QByteArray stored;
        for (const QString &key : settings.allKeys())
            stored += key.toUtf8() + '=' + settings.value(key).toByteArray() + '\n';
        // This check gives the next one its weight: the text does hold the vault's record, so the
        // missing password is not owed to empty settings.
        EXPECT_TRUE(stored.contains("Photos.vault"));
        EXPECT_FALSE(stored.contains(password.toUtf8()));
        EXPECT_FALSE(capturedLog().join(QLatin1Char('\n')).contains(password));
        // Work folders with this prefix must be gone once the manager's tasks have ended.
        EXPECT_EQ(
            QDir(AppPaths::privateTempBase()).entryList({ QStringLiteral("corvalent-vault-*") }, QDir::AllEntries),
            QStringList());
    });
}

// A failed unlock has to leave things as they were: no mount, no folder made for it, nothing
// opened, and the manager ready for the next request.
TEST_F(VaultTest, AWrongPasswordMountsNothingAndShowsTheToolsText)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        SecureVaultManager manager(opener());
        const VaultRecord record
            = create(manager, tree.path(), QStringLiteral("Notes"), QStringLiteral("right password"));
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, QStringLiteral("wrong password")); }));
        // Only the end is compared, because other text may stand before the tool's own sentence.
        EXPECT_TRUE(manager.errorMessage().endsWith(QStringLiteral("Password incorrect.")))
            << manager.errorMessage().toStdString();
        EXPECT_EQ(manager.successMessage(), QString());
        EXPECT_FALSE(manager.mountedPath(record));
        EXPECT_EQ(vaultMountPoints(), QStringList());
        // The folder meant for the mount has to be removed again after the failure, not merely
        // left unmounted.
        EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());
        EXPECT_EQ(opened, QStringList());
        EXPECT_FALSE(manager.isWorking());
    });
}

// Mounted by hand from a terminal, say: the vault opens as it is, without a password. A password
// asked for while it still showed locked must be the vault's, and the hand's mount is the one
// taken.
TEST_F(VaultTest, AVaultMountedOutsideTheAppOpensWithoutAPasswordAndAWrongOneIsRefused)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager(opener());
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Outside"), password);
        // Asked before the mount by hand is made, so this manager has seen the vault locked. The
        // order matters: the two unlocks below have to start from that outdated answer to reach
        // the password check.
        EXPECT_FALSE(manager.mountedPath(record));
        // Constructed after the vault was stored, so it knows the record, but not asked about
        // mounts until later. It plays the manager that first looks once the vault is already
        // mounted.
        SecureVaultManager looking(opener());
        const QString byHand = runtimeFolder() + QStringLiteral("/by-hand");
        ASSERT_TRUE(mountByHand(record.imagePath, byHand, password));

        // With the vault already mounted, opening it without checking the password would let a
        // wrong one through. The refusal must also leave the mount made by hand in place and add
        // none.
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, QStringLiteral("not the password")); }));
        EXPECT_TRUE(manager.errorMessage().endsWith(QStringLiteral("Password incorrect.")))
            << manager.errorMessage().toStdString();
        EXPECT_EQ(manager.successMessage(), QString());
        EXPECT_EQ(opened, QStringList());
        EXPECT_EQ(vaultMountPoints(), QStringList { byHand });
        EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());

        // The right password leads to the existing mount: the folder opened is the one made by
        // hand, and the app's own mount folder stays empty.
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Outside is unlocked."));
        EXPECT_EQ(opened, QStringList { byHand });
        EXPECT_EQ(vaultMountPoints(), QStringList { byHand });
        EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());

        // A manager that looks after the mount came shows it unlocked, and opens it as it is.
        QSignalSpy mountsChanged(&looking, &SecureVaultManager::mountsChanged);
        // The answer is already the new state, while the signal follows from the event loop.
        // QSignalSpy::wait() counts only signals that arrive while it waits, so one emitted inside
        // mountedPath() would let the next line time out.
        EXPECT_EQ(looking.mountedPath(record), byHand);
        EXPECT_TRUE(mountsChanged.wait());
        opened.clear();
        // No runToOutcome here: for a vault known to be mounted no task starts, the opener runs
        // within the call and the password is not looked at. That is why any text will do.
        looking.unlock(record, QStringLiteral("anything"));
        EXPECT_EQ(opened, QStringList { byHand });
        EXPECT_FALSE(looking.isWorking());

        // Lock works on a mount the manager did not make, at a path outside its own mount folder.
        ASSERT_TRUE(runToOutcome(looking, [&] { looking.lock(record); }));
        EXPECT_EQ(looking.successMessage(), QStringLiteral("Outside is locked."));
        EXPECT_EQ(vaultMountPoints(), QStringList());
    });
}

// gocryptfs reads its configuration before it asks for anything: a pipe there held Unlock for ever.
TEST_F(VaultTest, AConfigurationThatIsNoSmallRegularFileIsRefusedBeforeGocryptfsRuns)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager(opener());
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Config"), password);
        const QString configuration = record.imagePath + QStringLiteral("/gocryptfs.conf");
        const QString keptAside = tree.path(QStringLiteral("gocryptfs.conf"));
        // The real configuration is kept, not rebuilt, because the vault cannot be unlocked
        // without it, and the end of the test needs it back unchanged.
        ASSERT_TRUE(QFile::rename(configuration, keptAside));
        // A local of its own, since the closure below uses its constData() and the bytes have to
        // live as long as the table.
        const QByteArray native = QFile::encodeName(configuration);
        // One row for each kind of unusable configuration; `make` puts it at the configuration's
        // path and tells whether that worked.
        const struct {
            const char *what;
            // The kinds fail in different ways when simply read: opening a pipe waits for a
            // writer, /dev/zero has no end, and the large file is a regular file whose size alone
            // is wrong.
            std::function<bool()> make;
        } unusable[] = {
            { "a pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; } },
            { "a link to a device", [&] { return QFile::link(QStringLiteral("/dev/zero"), configuration); } },
            { "a large file",
                [&] {
                    // The valid configuration followed by 8192 blanks. Blanks after JSON do not
                    // change its meaning, so the size is the only ground for refusing it.
                    // writeFile gives back the path written, hence the comparison.
                    return tree.writeFile(QStringLiteral("Config.vault/gocryptfs.conf"),
                               fileBytes(keptAside) + QByteArray(8192, ' '))
                        == configuration;
                } },
        };
        for (const auto &each : unusable) {
            ASSERT_TRUE(each.make()) << each.what;
            // The password is the right one, so a refusal can only come from the configuration.
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); })) << each.what;
            EXPECT_EQ(manager.errorMessage(),
                QStringLiteral("The vault cannot be unlocked: its gocryptfs.conf is not a small regular file."))
                << each.what;
            EXPECT_EQ(vaultMountPoints(), QStringList()) << each.what;
            EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList()) << each.what;
            // The path has to be free again, as neither mkfifo nor QFile::link nor the final
            // rename replaces an existing entry. For the link this removes the link itself, not
            // the device.
            ASSERT_TRUE(QFile::remove(configuration));
        }
        EXPECT_EQ(opened, QStringList());

        // The vault itself was never touched: with its configuration back it unlocks.
        ASSERT_TRUE(QFile::rename(keptAside, configuration));
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Config is unlocked."));
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    });
}

// Mount points go into a folder that must be the user's alone: in one others may write to or own,
// another user could put a link or a mount of their own where the vault's files are shown.
TEST_F(VaultTest, AMountFolderThatOthersMayWriteToOrOwnIsRefusedAndNothingIsMounted)
{
    CORVALENT_REQUIRE_VAULTS();
    // Only root can make a folder of another owner: it is made first, inside a runtime folder of
    // the user's own.
    TempTree prepared;
    const QString foreignRuntime = prepared.makeFolder(QStringLiteral("runtime"));
    ::chmod(QFile::encodeName(foreignRuntime).constData(), 0700);
    // Handed over before the inner folder is made, so the runtime folder belongs to the user while
    // the Corvalent folder in it still belongs to root.
    ASSERT_TRUE(handToUnprivilegedUser(foreignRuntime));
    // Closed to others, so only its owner tells it from the user's own.
    const QString rootsFolder = prepared.makeFolder(QStringLiteral("runtime/Corvalent"));
    ::chmod(QFile::encodeName(rootsFolder).constData(), 0700);

    runAsVaultUser([&] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager(opener());
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Private"), password);
        const QString runtime = runtimeFolder();
        const QString corvalent = runtime + QStringLiteral("/Corvalent");
        const QString vaults = corvalent + QStringLiteral("/Vaults");
        // The mode is set by a separate chmod because the one given at creation is cut down by the
        // umask: with 022, a folder asked for as 0777 would come out as 0755. mkpath also accepts
        // a folder that already exists.
        const auto folderWithMode = [](const QString &path, mode_t mode) {
            return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
        // In each row, `runtime` is the value XDG_RUNTIME_DIR takes for the unlock and `refused`
        // is the folder the message has to name. The faulty one is named, not always the last:
        // with Corvalent at 0755 it is Corvalent, although Vaults below it does not exist yet.
        // Mode 0701 shows that a single bit for others is enough, even without reading or writing.
        const struct {
            const char *what;
            QString runtime;
            QString refused;
            std::function<bool()> make;
        } cases[] = {
            { "world-writable", runtime, vaults,
                [&] { return folderWithMode(corvalent, 0700) && folderWithMode(vaults, 0777); } },
            { "group-writable", runtime, vaults,
                [&] { return folderWithMode(corvalent, 0700) && folderWithMode(vaults, 0770); } },
            { "open to others above it", runtime, corvalent, [&] { return folderWithMode(corvalent, 0755); } },
            { "searchable by others only", runtime, vaults,
                [&] { return folderWithMode(corvalent, 0700) && folderWithMode(vaults, 0701); } },
            { "a file", runtime, vaults,
                [&] {
                    // The file gets mode 0600, so its permissions are private and only its being
                    // no folder can cause the refusal.
                    return folderWithMode(corvalent, 0700) && tree.writeFile(QStringLiteral("file")) != QString()
                        && QFile::rename(tree.path(QStringLiteral("file")), vaults)
                        && ::chmod(QFile::encodeName(vaults).constData(), 0600) == 0;
                } },
            { "a link to a private folder", runtime, vaults,
                [&] {
                    // The link's target is private and the user's own, so a check that followed
                    // the link would accept it. The target is looked at again after the attempt
                    // and must still be empty.
                    return folderWithMode(corvalent, 0700) && folderWithMode(tree.path(QStringLiteral("real")), 0700)
                        && QFile::link(tree.path(QStringLiteral("real")), vaults);
                } },
            { "owned by another user", foreignRuntime, foreignRuntime + QStringLiteral("/Corvalent"),
                [] { return true; } },
        };
        for (const auto &each : cases) {
            // The kinds and modes left by the case before would change what this one tests. A link
            // found in the folder is removed without its target.
            QDir(corvalent).removeRecursively();
            QFile::remove(vaults);
            ASSERT_TRUE(each.make()) << each.what;
            // Changed for the unlock alone and set back before the checks, which then look at the
            // user's own runtime folder again. For six of the seven cases the value stays the
            // same; the last one points to the prepared folder.
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(each.runtime));
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); })) << each.what;
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            EXPECT_EQ(manager.errorMessage(),
                QStringLiteral("The folder for unlocked vaults is not private: %1").arg(each.refused))
                << each.what;
            // The password was right, so what keeps the vault locked is the folder check alone.
            EXPECT_FALSE(manager.mountedPath(record)) << each.what;
            EXPECT_EQ(vaultMountPoints(), QStringList()) << each.what;
            EXPECT_EQ(entryNames(tree.path(QStringLiteral("real"))), QStringList()) << each.what;
        }
        EXPECT_EQ(opened, QStringList());
    });
    // Checked out here because the folder is root's with mode 0700: the user the body runs as
    // could not list it.
    EXPECT_EQ(entryNames(rootsFolder), QStringList());
}

// The order is checked in three places, in memory, in the settings and after a reload, because
// each could differ: a new record might be shown first and yet be appended to the stored list.
TEST_F(VaultTest, ANewVaultIsListedAndStoredFirst)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        SecureVaultManager manager(opener());
        create(manager, tree.path(), QStringLiteral("First"), QStringLiteral("password123"));
        create(manager, tree.path(), QStringLiteral("Second"), QStringLiteral("password123"));
        QStringList listed;
        for (const VaultRecord &record : manager.records())
            listed.append(record.name);
        const QStringList newestFirst { QStringLiteral("Second"), QStringLiteral("First") };
        EXPECT_EQ(listed, newestFirst);
        EXPECT_EQ(storedVaultNames(), newestFirst);
        QStringList loaded;
        // A second manager reads the records from the settings, as one would after a restart of
        // the app.
        const SecureVaultManager restarted(opener());
        for (const VaultRecord &record : restarted.records())
            loaded.append(record.name);
        EXPECT_EQ(loaded, newestFirst);
    });
}

// The names inside a vault are what it hides: once it is locked, no pane shows them and neither
// the recent places nor the session keep them.
TEST_F(VaultTest, LockTakesEveryPaneOutAndForgetsEveryPlaceInside)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUserInOwnProcess([this] {
        TempTree tree;
        RecoveryManager recovery(tree.makeFolder(QStringLiteral("app")));
        RecentLocationsStore recents;
        UndoCenter undo;
        // Made from the three objects declared before it; being declared last, it is destroyed
        // first, while they still exist.
        TabsModel tabs(recovery, recents, undo, [](const QString &) {});
        PaneViewModel &left = *tabs.selectedTab()->leftPane();
        PaneViewModel &right = *tabs.selectedTab()->rightPane();
        const QString password = QStringLiteral("password123");
        // Unlocking navigates a real pane here, so the mount point enters the history and the
        // recent places just as it does in use.
        SecureVaultManager manager([&left](const QString &folder) { left.navigate(QUrl::fromLocalFile(folder)); });
        // The vault gets a folder of its own, so the place the panes fall back to differs from the
        // tree's root, which the left pane also visits.
        const QString folder = tree.makeFolder(QStringLiteral("Vaults live here"));
        const VaultRecord record = create(manager, folder, QStringLiteral("Plans"), password);
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        const QString mountPoint = manager.mountedPath(record).value_or(QString());
        ASSERT_EQ(left.currentURL(), QUrl::fromLocalFile(mountPoint));
        const QString inside = mountPoint + QStringLiteral("/Secret Plans");
        ASSERT_TRUE(QDir().mkdir(inside));

        // Left: in the vault and out again, so its history holds both places inside. Right: inside.
        left.navigate(QUrl::fromLocalFile(inside));
        left.navigate(QUrl::fromLocalFile(tree.path()));
        // This leaves the mount point in the back stack, Secret Plans as the current place and the
        // tree's root in the forward stack. Locking therefore has to deal with the current place
        // and the history at once.
        left.goBack();
        right.navigate(QUrl::fromLocalFile(inside));
        // Recent and frequent places are joined, since a path inside the vault could survive in
        // either.
        const auto recentText = [&] {
            QStringList texts;
            for (const QUrl &url : recents.locations() + recents.frequentLocations())
                texts.append(url.toLocalFile());
            return texts.join(QLatin1Char('\n'));
        };
        // The place must have been noted before the lock. Otherwise its absence afterwards would
        // prove nothing.
        ASSERT_TRUE(waitUntil([&] { return recentText().contains(QStringLiteral("Secret Plans")); }));
        ASSERT_TRUE(left.canGoForward());

        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
        ASSERT_EQ(manager.successMessage(), QStringLiteral("Plans is locked.")) << manager.errorMessage().toStdString();
        // At once, as the lock is reported.
        const QUrl holder = QUrl::fromLocalFile(folder);
        // Both panes go to the folder that holds the vault. There is no waiting here: by the time
        // the success message is out, the panes have already left.
        EXPECT_EQ(left.currentURL(), holder);
        EXPECT_EQ(right.currentURL(), holder);
        for (const PaneViewModel *pane : { &left, &right }) {
            for (const QUrl &url : pane->backStack() + pane->forwardStack())
                EXPECT_FALSE(url.toLocalFile().startsWith(mountPoint)) << url.toLocalFile().toStdString();
        }
        EXPECT_FALSE(recentText().contains(mountPoint)) << recentText().toStdString();
        // The session is written in the background. Reading the file before the pending writes are
        // done could show an older state.
        OrderedWrites::waitForAll();
        const QByteArray session = fileBytes(recovery.sessionPath());
        // Finding the new place shows that the session was written after the panes moved, which
        // gives the next check its weight.
        EXPECT_TRUE(session.contains(QFile::encodeName(folder))) << session.constData();
        EXPECT_FALSE(session.contains(QFile::encodeName(mountPoint))) << session.constData();
        // The stored copy is checked as well as the list in memory. The visit counts are kept
        // under a second key as a map, so they are turned into JSON text to be searched together
        // with the list.
        const QByteArray storedRecents
            = Settings::open().value(QString::fromLatin1(RecentLocationsStore::key)).toStringList().join('\n').toUtf8()
            + QJsonDocument::fromVariant(Settings::open().value(QString::fromLatin1(RecentLocationsStore::countKey)))
                  .toJson();
        EXPECT_FALSE(storedRecents.contains("Secret Plans")) << storedRecents.constData();

        // The panes list the folder that holds the vault, not the locked vault's files.
        ASSERT_TRUE(waitUntil([&] { return itemNames(right.items()).contains(QStringLiteral("Plans.vault")); }));
        EXPECT_EQ(right.errorMessage(), std::nullopt);
    });
}

// The app's own reads inside a vault (a pane's listing, its git badges, a thumbnail) do not make a
// Lock fail: the panes leave first, and an unmount refused as busy is tried again meanwhile.
TEST_F(VaultTest, LockWaitsOutTheAppsOwnReadsInsideTheVault)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUserInOwnProcess([] {
        TempTree tree;
        RecoveryManager recovery(tree.makeFolder(QStringLiteral("app")));
        RecentLocationsStore recents;
        UndoCenter undo;
        TabsModel tabs(recovery, recents, undo, [](const QString &) {});
        PaneViewModel &pane = *tabs.selectedTab()->rightPane();
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager([&pane](const QString &folder) { pane.navigate(QUrl::fromLocalFile(folder)); });
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Plans"), password);

        // The moment at which the held folder is let go: by the pane's own move, or only after an
        // unmount has already failed.
        enum class Release { whenThePaneLeaves, afterTheFirstRefusal };
        const struct {
            const char *what;
            Release release;
        } reads[] = {
            { "a read of the pane's, ended as the pane leaves", Release::whenThePaneLeaves },
            { "a read that ends once the first unmount was refused", Release::afterTheFirstRefusal },
        };
        for (const auto &read : reads) {
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); })) << read.what;
            const QString mountPoint = manager.mountedPath(record).value_or(QString());
            // The pane has to be in the vault, or the lock would not make it leave and the first
            // case would not release anything.
            ASSERT_EQ(pane.currentURL(), QUrl::fromLocalFile(mountPoint)) << read.what;
            // The read holds the vault's folder open, as a listing does.
            int held = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(held, 0) << read.what;
            // May be called more than once: the descriptor is set to -1 after closing, so a later
            // call cannot close a number the process has since given to another file.
            const auto release = [&held] {
                if (held >= 0)
                    ::close(held);
                held = -1;
            };
            // Stays unconnected in the second case. Disconnecting it then does nothing.
            QMetaObject::Connection leaving;
            if (read.release == Release::whenThePaneLeaves) {
                // Ties the end of the read to the pane's departure, so the lock can succeed only
                // if it sends the panes away and does not wait for the mount to become free first.
                leaving = QObject::connect(&pane, &PaneViewModel::currentURLChanged, [&] {
                    if (!pane.currentURL().toLocalFile().startsWith(mountPoint))
                        release();
                });
            }
            const bool ended = runToOutcome(manager, [&] {
                manager.lock(record);
                if (read.release == Release::afterTheFirstRefusal) {
                    // The first unmount runs on the pool at once and meets the folder open.
                    detachedWorkPool().waitForDone();
                    // By now the first attempt has ended against the open folder. Releasing it
                    // here means that only a further attempt can succeed, so a lock that gave up
                    // after one refusal would fail this case.
                    release();
                }
            });
            // The closure refers to this round's mount point and release function, which end with
            // the round, so it must not be called in the next one.
            QObject::disconnect(leaving);
            // Reached before the assertion so that a lock that failed does not leave the folder
            // held open.
            release();
            ASSERT_TRUE(ended) << read.what;
            EXPECT_EQ(manager.successMessage(), QStringLiteral("Plans is locked."))
                << read.what << ": " << manager.errorMessage().toStdString();
            EXPECT_EQ(manager.errorMessage(), QString()) << read.what;
            EXPECT_FALSE(vaultMountPoints().contains(mountPoint)) << read.what;
            EXPECT_FALSE(QFileInfo::exists(mountPoint)) << read.what;
            EXPECT_EQ(pane.currentURL(), QUrl::fromLocalFile(tree.path())) << read.what;
        }
    });
}

// Runs without gocryptfs, since each entry has to be refused before a tool is needed. It also
// checks that the refusals leave no record and no folder behind.
TEST_F(VaultTest, NamesAndPasswordsAreCheckedBeforeAnythingIsMade)
{
    TempTree tree;
    SecureVaultManager manager(opener());
    // An existing folder of that name, though not a vault, is enough for the name to count as
    // taken. It is empty and has to stay so.
    QDir().mkdir(tree.path(QStringLiteral("Taken.vault")));
    // Names are trimmed before they are judged: " \n " counts as empty and " .. " as "..".
    // Passwords are measured in characters as seen: seven lock signs take 14 UTF-16 units, so a
    // limit of 8 on QString::size() would let them through.
    const struct {
        QString name;
        QString password;
        QString error;
    } refused[] = {
        { QString(), QStringLiteral("12345678"), QStringLiteral("Enter a name for the vault.") },
        { QStringLiteral(" \n "), QStringLiteral("12345678"), QStringLiteral("Enter a name for the vault.") },
        { QStringLiteral("a/b"), QStringLiteral("12345678"),
            QStringLiteral("Enter a valid vault name without path components.") },
        { QStringLiteral("."), QStringLiteral("12345678"),
            QStringLiteral("Enter a valid vault name without path components.") },
        { QStringLiteral(" .. "), QStringLiteral("12345678"),
            QStringLiteral("Enter a valid vault name without path components.") },
        { QStringLiteral("Short"), QStringLiteral("1234567"),
            QStringLiteral("Use a password with at least 8 characters.") },
        // Seven characters the eye sees, though they take 28 bytes.
        { QStringLiteral("Short"), QStringLiteral("🔒🔒🔒🔒🔒🔒🔒"),
            QStringLiteral("Use a password with at least 8 characters.") },
        { QStringLiteral("Taken"), QStringLiteral("12345678"),
            QStringLiteral("A vault named Taken already exists in this location.") },
    };
    for (const auto &entry : refused) {
        ASSERT_TRUE(
            runToOutcome(manager, [&] { manager.createVault(entry.name, tree.path(), entry.password, false); }));
        EXPECT_EQ(manager.errorMessage(), entry.error) << entry.name.toStdString();
        EXPECT_EQ(manager.successMessage(), QString());
    }
    EXPECT_EQ(manager.records(), QList<VaultRecord>());
    // Only the folder made at the start is left, so none of the refused names created anything.
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("Taken.vault") });
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("Taken.vault"))), QStringList());
}

// The accepted side of the limits: eight lock signs are just enough, and dots are refused only
// when the whole name is "." or "..".
TEST_F(VaultTest, EightPerceivedCharactersAndADottedNameAreAccepted)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        SecureVaultManager manager(opener());
        const QString emoji = QStringLiteral("🔒🔒🔒🔒🔒🔒🔒🔒");
        const VaultRecord record = create(manager, tree.path(), QStringLiteral(".hidden..."), emoji);
        // Four dots in a row: three from the name and one from the suffix, so the name's trailing
        // dots are kept.
        EXPECT_EQ(record.imagePath, tree.path(QStringLiteral(".hidden....vault")));
        // The unlock also shows that a password outside ASCII reaches the tool the same way on
        // creation and on opening.
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, emoji); }));
        EXPECT_EQ(manager.successMessage(), QStringLiteral(".hidden... is unlocked."));
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    });
}

// The keyring is read and changed directly beside the manager, so the test sees what the manager
// stored and can take it away without the manager knowing.
TEST_F(VaultTest, TheKeyringUnlocksAVaultAndForgetRemovesItsPasswordButNotTheFolder)
{
    CORVALENT_REQUIRE_VAULTS();
    CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures);
    CORVALENT_REQUIRE_SECRET_SERVICE(fixtures);
    runAsVaultUser(
        [this] {
            TempTree tree;
            const QString password = QStringLiteral("kept in the keyring");
            SecureVaultManager manager(opener());
            const VaultRecord record = create(manager, tree.path(), QStringLiteral("Keyed"), password, true);
            EXPECT_TRUE(record.usesKeychainUnlock);
            // The item is filed under the record's id, not its name.
            EXPECT_EQ(awaitTask(SecretStore::read(keyringService, record.idText())), password);

            // Given no password, a record that uses the keyring makes the manager fetch it from
            // there.
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record); }));
            EXPECT_EQ(manager.successMessage(), QStringLiteral("Keyed is unlocked."));
            ASSERT_TRUE(manager.mountedPath(record));
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));

            // The item removed behind the manager's back: unlocking runs no tool and says so.
            awaitTask(SecretStore::remove(keyringService, record.idText()));
            opened.clear();
            // An empty password has the same effect as none: the keyring is asked, and its missing
            // item is what gets reported, not a wrong password.
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, QString()); }));
            EXPECT_EQ(manager.errorMessage(),
                QStringLiteral("The vault's password could not be read from the system keyring."));
            EXPECT_EQ(vaultMountPoints(), QStringList());
            EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());
            EXPECT_EQ(opened, QStringList());

            // Put back, because forgetting has to be shown to remove an item, and there would be
            // none left to remove.
            awaitTask(SecretStore::write(keyringService, record.idText(), password));
            ASSERT_TRUE(runToOutcome(manager, [&] { manager.forget(record); }));
            EXPECT_EQ(manager.successMessage(),
                QStringLiteral("Removed from Corvalent. The encrypted vault file was not deleted."));
            EXPECT_EQ(manager.records(), QList<VaultRecord>());
            // The record is gone at once, but the keyring item may still be on its way out when
            // the outcome is reported, so this is waited for.
            EXPECT_TRUE(
                waitUntil([&] { return !awaitTask(SecretStore::read(keyringService, record.idText())).has_value(); }));
            // The configuration is the file the vault cannot be opened without, so its presence
            // shows that forgetting left the encrypted folder usable.
            EXPECT_TRUE(QFileInfo::exists(record.imagePath + QStringLiteral("/gocryptfs.conf")));
            EXPECT_EQ(SecureVaultManager(opener()).records(), QList<VaultRecord>());
        },
        true);
}

// Failing to save the password must not undo the vault: it already exists, so the error and the
// success message both stand, and the record falls back to asking for the password.
TEST_F(VaultTest, ARefusedKeyringSaveLeavesAPasswordOnlyVaultAndBothMessages)
{
    CORVALENT_REQUIRE_VAULTS();
    // A bus with no Secret Service on it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    runAsVaultUser([this] {
        TempTree tree;
        SecureVaultManager manager(opener());
        // createVault is called directly because the create helper treats an error message as a
        // failure.
        ASSERT_TRUE(runToOutcome(manager,
            [&] { manager.createVault(QStringLiteral("Refused"), tree.path(), QStringLiteral("password123"), true); }));
        EXPECT_EQ(manager.errorMessage(),
            QStringLiteral("The vault was created, but its password could not be saved in the system keyring."));
        EXPECT_EQ(manager.successMessage(), QStringLiteral("Encrypted vault created at %1.").arg(tree.path()));
        ASSERT_EQ(manager.records().size(), 1);
        // The record must not claim the keyring, or a later unlock would look for an item that was
        // not saved.
        EXPECT_FALSE(manager.records().first().usesKeychainUnlock);
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("Refused.vault/gocryptfs.conf"))));
    });
}

// The two ways in which the mount and the user's wish part: a lock that the system refuses, and an
// unmount that happens without the manager.
TEST_F(VaultTest, ABusyVaultStaysMountedAndOneUnmountedByHandShowsLocked)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager(opener());
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Busy"), password);
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        const std::optional<QString> mountPoint = manager.mountedPath(record);
        ASSERT_TRUE(mountPoint);

        // A program of the user's working in the vault (it enters the mount itself: see
        // runAsVaultUserInOwnProcess).
        QProcess inside;
        // The mount point is passed as $0, so the shell does not take blanks or special characters
        // in it for syntax. exec replaces the shell, which keeps the process id the same and
        // leaves one process to kill.
        inside.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec sleep 60"), *mountPoint });
        ASSERT_TRUE(inside.waitForStarted());
        // Started does not mean arrived: until the shell has changed folder, the vault is not busy
        // and the lock could succeed. Waiting for sleep as well makes sure that the exec is over.
        ASSERT_TRUE(waitUntil([&] {
            return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(inside.processId())).symLinkTarget() == *mountPoint
                && QFileInfo(QStringLiteral("/proc/%1/exe").arg(inside.processId())).symLinkTarget()
                == QLatin1String("/usr/bin/sleep");
        }));
        QElapsedTimer locking;
        locking.start();
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
        // Refused only once the busy vault was tried for the whole while, not much longer.
        EXPECT_GE(locking.elapsed(), 5000);
        EXPECT_LT(locking.elapsed(), 5000 + 20000);
        // The tool's text is passed on, so the user learns why the vault is still open.
        EXPECT_TRUE(manager.errorMessage().contains(QStringLiteral("Device or resource busy")))
            << manager.errorMessage().toStdString();
        EXPECT_EQ(manager.successMessage(), QString());
        EXPECT_EQ(manager.mountedPath(record), mountPoint);
        // The process has to be gone, not just signalled, before the unmount below, which would
        // otherwise be refused as busy too.
        inside.kill();
        inside.waitForFinished();

        QSignalSpy mountsChanged(&manager, &SecureVaultManager::mountsChanged);
        // Unmounts behind the manager's back, as a user would from a terminal.
        ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/fusermount3"), { QStringLiteral("-u"), *mountPoint }), 0);
        // Asking for the path is what makes the manager notice. It gives the new state at once,
        // and the signal for the views follows from the event loop.
        EXPECT_FALSE(manager.mountedPath(record));
        EXPECT_TRUE(mountsChanged.wait(1000));
        // Nothing left to lock: no tool runs and no message changes.
        manager.clearMessages();
        manager.lock(record);
        EXPECT_FALSE(manager.isWorking());
        EXPECT_EQ(manager.successMessage(), QString());
    });
}

// A mount outlives the manager that made it, so a new manager has to find it in the system and not
// rely on what it remembers.
TEST_F(VaultTest, AfterARestartAMountedVaultIsUnlockedAndNotMountedTwice)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUser([this] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        // Declared outside the block, since the record and the path have to outlive the first
        // manager to be compared with the second one's answers.
        VaultRecord record;
        QString mountPoint;
        {
            SecureVaultManager first(opener());
            record = create(first, tree.path(), QStringLiteral("Lasting"), password);
            ASSERT_TRUE(runToOutcome(first, [&] { first.unlock(record, password); }));
            mountPoint = first.mountedPath(record).value_or(QString());
            ASSERT_FALSE(mountPoint.isEmpty());
        }
        SecureVaultManager again(opener());
        EXPECT_EQ(again.mountedPath(record), mountPoint);
        opened.clear();
        // Finishes within the call, as the mount is already there: the existing folder is opened
        // and no second mount appears beside it.
        again.unlock(record, password);
        EXPECT_EQ(opened, QStringList { mountPoint });
        EXPECT_FALSE(again.isWorking());
        EXPECT_EQ(vaultMountPoints(), QStringList { mountPoint });

        // Refused at once while the vault is mounted: without its record, the manager would have
        // nothing left to lock it by. The record stays, so the lock below still works.
        again.forget(record);
        EXPECT_EQ(again.errorMessage(), QStringLiteral("Lock the vault before removing it from Corvalent."));
        EXPECT_EQ(again.records().size(), 1);
        ASSERT_TRUE(runToOutcome(again, [&] { again.lock(record); }));
        EXPECT_EQ(again.successMessage(), QStringLiteral("Lasting is locked."));
    });
}

// The shared thumbnail cache lies outside the vault and outlives its lock: a picture inside gets its
// thumbnail, and the cache keeps nothing of it, while the same picture outside is kept.
TEST_F(VaultTest, PicturesInAnUnlockedVaultLeaveNoThumbnailInTheSharedCache)
{
    CORVALENT_REQUIRE_VAULTS();
    runAsVaultUserInOwnProcess([this] {
        TempTree tree;
        const QString password = QStringLiteral("password123");
        SecureVaultManager manager(opener());
        const VaultRecord record = create(manager, tree.path(), QStringLiteral("Pictures"), password);
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
        const QString mountPoint = manager.mountedPath(record).value_or(QString());
        ASSERT_FALSE(mountPoint.isEmpty());
        // Wider than tall, so fitting it into 128 by 128 gives a width of exactly 128, and the
        // check below tells a scaled thumbnail from the full picture.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString inside = mountPoint + QStringLiteral("/holiday.png");
        ASSERT_TRUE(picture.save(inside));
        const QString cache
            = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
        // Starts from an empty cache, so a file found later can only come from this test.
        QDir(cache).removeRecursively();

        ThumbnailService service;
        // The thumbnail itself must still be made: an empty cache would be no achievement if the
        // service had simply skipped pictures in vaults.
        EXPECT_EQ(awaitTask(service.thumbnail(QUrl::fromLocalFile(inside), 128)).image.width(), 128);
        EXPECT_TRUE(filesMentioning(cache, QString()).isEmpty());
        // A link from outside leads to the same mount.
        const QString link = tree.makeLink(QStringLiteral("link.png"), inside);
        EXPECT_FALSE(awaitTask(service.thumbnail(QUrl::fromLocalFile(link), 128)).image.isNull());
        EXPECT_TRUE(filesMentioning(cache, QString()).isEmpty());

        const QString outside = tree.path(QStringLiteral("holiday.png"));
        ASSERT_TRUE(picture.save(outside));
        EXPECT_FALSE(awaitTask(service.thumbnail(QUrl::fromLocalFile(outside), 128)).image.isNull());
        // The counterpart to the checks above: for the same picture outside, one file is kept, so
        // the cache folder and the search for files in it are the right ones.
        EXPECT_EQ(filesMentioning(cache, QString()).size(), 1);
        ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    });
}

// Needs no gocryptfs: the missing folder is noticed before a tool would run. The record is built
// by hand and was not stored, as unlock works from the record it is given.
TEST_F(VaultTest, AVaultWhoseFolderIsGoneCannotBeUnlocked)
{
    TempTree tree;
    SecureVaultManager manager(opener());
    VaultRecord gone;
    gone.id = QUuid::createUuid();
    gone.name = QStringLiteral("Gone");
    gone.imagePath = tree.path(QStringLiteral("Gone.vault"));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(gone, QStringLiteral("password123")); }));
    EXPECT_EQ(
        manager.errorMessage(), QStringLiteral("The vault file can no longer be found at %1.").arg(gone.imagePath));
    EXPECT_EQ(opened, QStringList());
}

// The malformed elements carry the latest times, 50, 60 and 70, so one wrongly kept would stand at
// the front of the list and not go unnoticed at its end.
TEST(VaultRecords, LoadNewestFirstDroppingOnlyMalformedElements)
{
    // Builds an element with the five stored keys. Each malformed object below starts from such a
    // valid one and differs in one point, so it can be dropped only for that.
    const auto element = [](const char *id, const char *name, double createdAt) {
        return QJsonObject { { QStringLiteral("id"), QString::fromLatin1(id) },
            { QStringLiteral("name"), QString::fromLatin1(name) },
            { QStringLiteral("imagePath"), QStringLiteral("/data/%1.vault").arg(QLatin1String(name)) },
            { QStringLiteral("createdAt"), createdAt }, { QStringLiteral("usesKeychainUnlock"), false } };
    };
    // The flag has no default on loading: an element without it is dropped, not read as false.
    QJsonObject noFlag = element("8C1E3A4F-0000-4000-8000-000000000004", "NoFlag", 50);
    noFlag.remove(QStringLiteral("usesKeychainUnlock"));
    QJsonObject badId = element("not-a-uuid", "BadId", 60);
    // A valid id, but not in the stored form.
    QJsonObject bracedId = element("{8C1E3A4F-0000-4000-8000-000000000006}", "BracedId", 70);
    // Stored out of order on purpose. Without the four malformed elements the times are 10, 30, 30
    // and 40, which load as New, TieFirst, TieSecond, Old; the two equal ones keep their stored
    // order, so the sort has to be stable.
    const QJsonArray stored {
        element("8C1E3A4F-0000-4000-8000-000000000001", "Old", 10),
        element("8C1E3A4F-0000-4000-8000-000000000002", "TieFirst", 30),
        noFlag,
        element("8C1E3A4F-0000-4000-8000-000000000003", "TieSecond", 30),
        badId,
        bracedId,
        QStringLiteral("text"),
        element("8C1E3A4F-0000-4000-8000-000000000005", "New", 40),
    };
    // Written before the manager is constructed, because the records are read then. The key is
    // spelled out, so that a change to the manager's constant, which would lose the users' lists,
    // fails here.
    Settings::open().setValue(QStringLiteral("secureVaultRecords.v1"), QJsonDocument(stored).toJson());
    SecureVaultManager manager;
    QStringList names;
    for (const VaultRecord &record : manager.records())
        names.append(record.name);
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("New"), QStringLiteral("TieFirst"), QStringLiteral("TieSecond"), QStringLiteral("Old") }));
    // Times are stored as seconds since the start of 2001 in UTC, not since 1970: 40 is forty
    // seconds past that midnight.
    EXPECT_EQ(manager.records().first().createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 40), Qt::UTC));
    // The id's text is in capitals and without braces, the same form as stored.
    EXPECT_EQ(manager.records().first().idText(), QStringLiteral("8C1E3A4F-0000-4000-8000-000000000005"));
}

// The value is valid JSON but an object, so parsing succeeds and only its kind is wrong. Starting
// empty alone would let the next save overwrite it, hence the copy under another key.
TEST(VaultRecords, AValueThatIsNoListIsKeptAsideAndTheListStartsEmpty)
{
    Settings::Handle settings = Settings::open();
    settings.setValue(QStringLiteral("secureVaultRecords.v1"), QByteArray("{\"not\": \"a list\"}"));
    SecureVaultManager manager;
    EXPECT_EQ(manager.records(), QList<VaultRecord>());
    QStringList kept;
    for (const QString &key : settings.allKeys()) {
        // The key is matched by its beginning only, as the manager adds a further part after it.
        if (key.startsWith(QStringLiteral("secureVaultRecords.v1.unreadable.")))
            kept.append(key);
    }
    ASSERT_EQ(kept.size(), 1);
    // Kept byte for byte, so the value could still be recovered by hand.
    EXPECT_EQ(settings.value(kept.first()).toByteArray(), QByteArray("{\"not\": \"a list\"}"));
}
