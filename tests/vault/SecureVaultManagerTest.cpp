#include "vault/SecureVaultManager.h"
#include "platform/AppPaths.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "platform/ThumbnailService.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"
#include "vault/VaultCommands.h"
#include "vault/VaultTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QStringList &capturedLog()
{
    static QStringList log;
    return log;
}

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog().append(message);
}

class VaultTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        unmountVaultsInside(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
        unmountVaultsInside(QDir(tree.path()).canonicalPath());
    }

    SecureVaultManager::FolderOpener opener()
    {
        return [this](const QString &folder) { opened.append(folder); };
    }

    // Creates a vault named `name` in the tree and gives its record.
    VaultRecord create(SecureVaultManager &manager, const QString &name, const QString &password, bool inKeyring)
    {
        EXPECT_TRUE(runToOutcome(manager, [&] { manager.createVault(name, tree.path(), password, inKeyring); }));
        EXPECT_EQ(manager.errorMessage(), QString());
        return recordNamed(manager, name.trimmed());
    }

    TempTree tree;
    QStringList opened;
};

const QString keyringService = QStringLiteral("net.tulvo.Corvalent.secureVault");

// The number of keyring items of the vault service for `account`, as secret-tool lists them.
int keyringItems(const QString &account)
{
    QProcess search;
    search.start(QStringLiteral("/usr/bin/secret-tool"),
        { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), keyringService,
            QStringLiteral("user"), account });
    search.waitForFinished();
    const QByteArray listed = search.readAllStandardOutput() + search.readAllStandardError();
    return int(listed.count("\nlabel = ") + (listed.startsWith("label = ") ? 1 : 0)
        + listed.count("[/org/freedesktop/secrets/collection/"));
}

// The command lines and environments of every running gocryptfs process, joined.
QByteArray gocryptfsProcessTexts(int &processes)
{
    QByteArray texts;
    processes = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != QLatin1String("/usr/bin/gocryptfs"))
            continue;
        ++processes;
        texts += fileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
        texts += fileBytes(QStringLiteral("/proc/%1/environ").arg(pid));
    }
    return texts;
}

} // namespace

TEST_F(VaultTest, CreatesUnlocksAndLocksAVaultThatHidesNamesAndContent)
{
    CORVALENT_REQUIRE_VAULTS();
    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QString password = QStringLiteral("correct horse battery");
    SecureVaultManager manager(opener());

    const VaultRecord record = create(manager, QStringLiteral("  Photos  "), password, false);
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Encrypted vault created at %1.").arg(tree.path()));
    ASSERT_EQ(record.name, QStringLiteral("Photos"));
    EXPECT_EQ(record.imagePath, tree.path(QStringLiteral("Photos.vault")));
    EXPECT_FALSE(record.usesKeychainUnlock);
    EXPECT_EQ(permissionBits(record.imagePath), 0700u);

    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
    EXPECT_EQ(manager.errorMessage(), QString());
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is unlocked."));
    const std::optional<QString> mountPoint = manager.mountedPath(record);
    ASSERT_TRUE(mountPoint);
    EXPECT_EQ(*mountPoint,
        QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath() + QStringLiteral("/Corvalent/Vaults/Photos"));
    EXPECT_EQ(opened, QStringList { *mountPoint });
    EXPECT_TRUE(vaultMountPoints().contains(*mountPoint));

    // The mount's background process holds no copy of the password where others can read it.
    int processes = 0;
    const QByteArray processTexts = gocryptfsProcessTexts(processes);
    EXPECT_GE(processes, 1);
    EXPECT_FALSE(processTexts.contains(password.toUtf8()));

    QFile secret(*mountPoint + QStringLiteral("/Secret-Name.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("the secret content");
    secret.close();

    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    EXPECT_EQ(manager.errorMessage(), QString());
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is locked."));
    EXPECT_FALSE(manager.mountedPath(record));
    EXPECT_FALSE(vaultMountPoints().contains(*mountPoint));
    EXPECT_FALSE(QFileInfo::exists(*mountPoint));
    EXPECT_EQ(filesMentioning(record.imagePath, QStringLiteral("Secret-Name")), QStringList());
    EXPECT_EQ(filesMentioning(record.imagePath, QStringLiteral("the secret content")), QStringList());

    opened.clear();
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(fileBytes(opened.first() + QStringLiteral("/Secret-Name.txt")), QByteArray("the secret content"));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Photos is locked."));

    qInstallMessageHandler(previous);
    Settings::open().sync();
    const QString settingsFile = Settings::open().fileName();
    EXPECT_TRUE(fileBytes(settingsFile).contains("Photos.vault"));
    EXPECT_FALSE(fileBytes(settingsFile).contains(password.toUtf8()));
    EXPECT_FALSE(capturedLog().join(QLatin1Char('\n')).contains(password));
    EXPECT_EQ(QDir(AppPaths::privateTempBase()).entryList({ QStringLiteral("corvalent-vault-*") }, QDir::AllEntries),
        QStringList());
}

TEST_F(VaultTest, AWrongPasswordMountsNothingAndShowsTheToolsText)
{
    CORVALENT_REQUIRE_VAULTS();
    SecureVaultManager manager(opener());
    const VaultRecord record = create(manager, QStringLiteral("Notes"), QStringLiteral("right password"), false);
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, QStringLiteral("wrong password")); }));
    EXPECT_TRUE(manager.errorMessage().endsWith(QStringLiteral("Password incorrect.")))
        << manager.errorMessage().toStdString();
    EXPECT_EQ(manager.successMessage(), QString());
    EXPECT_FALSE(manager.mountedPath(record));
    EXPECT_EQ(vaultMountPoints(), QStringList());
    EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());
    EXPECT_EQ(opened, QStringList());
    EXPECT_FALSE(manager.isWorking());
}

TEST_F(VaultTest, NamesAndPasswordsAreCheckedBeforeAnythingIsMade)
{
    SecureVaultManager manager(opener());
    QDir().mkdir(tree.path(QStringLiteral("Taken.vault")));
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
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("Taken.vault") });
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("Taken.vault"))), QStringList());
}

TEST_F(VaultTest, EightPerceivedCharactersAndADottedNameAreAccepted)
{
    CORVALENT_REQUIRE_VAULTS();
    SecureVaultManager manager(opener());
    const QString emoji = QStringLiteral("🔒🔒🔒🔒🔒🔒🔒🔒");
    const VaultRecord record = create(manager, QStringLiteral(".hidden..."), emoji, false);
    EXPECT_EQ(record.imagePath, tree.path(QStringLiteral(".hidden....vault")));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, emoji); }));
    EXPECT_EQ(manager.successMessage(), QStringLiteral(".hidden... is unlocked."));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
}

TEST_F(VaultTest, KeyringKeepsOneItemPerVaultAndForgetRemovesItButNotTheFolder)
{
    CORVALENT_REQUIRE_VAULTS();
    CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures);
    CORVALENT_REQUIRE_SECRET_SERVICE(fixtures);
    const QString password = QStringLiteral("kept in the keyring");
    SecureVaultManager manager(opener());
    const VaultRecord record = create(manager, QStringLiteral("Keyed"), password, true);
    EXPECT_TRUE(record.usesKeychainUnlock);
    EXPECT_EQ(keyringItems(record.idText()), 1);
    // A second save for the vault replaces the item instead of adding one.
    awaitTask(SecretStore::write(keyringService, record.idText(), password));
    EXPECT_EQ(keyringItems(record.idText()), 1);

    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record); }));
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Keyed is unlocked."));
    ASSERT_TRUE(manager.mountedPath(record));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));

    // The item removed behind the app's back: unlocking runs no tool and says so.
    QProcess::execute(QStringLiteral("/usr/bin/secret-tool"),
        { QStringLiteral("clear"), QStringLiteral("server"), keyringService, QStringLiteral("user"), record.idText() });
    ASSERT_EQ(keyringItems(record.idText()), 0);
    opened.clear();
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, QString()); }));
    EXPECT_EQ(
        manager.errorMessage(), QStringLiteral("The vault's password could not be read from the system keyring."));
    EXPECT_EQ(vaultMountPoints(), QStringList());
    EXPECT_EQ(entryNames(VaultCommands::mountParent()), QStringList());
    EXPECT_EQ(opened, QStringList());

    awaitTask(SecretStore::write(keyringService, record.idText(), password));
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.forget(record); }));
    EXPECT_EQ(
        manager.successMessage(), QStringLiteral("Removed from Corvalent. The encrypted vault file was not deleted."));
    EXPECT_EQ(manager.records(), QList<VaultRecord>());
    EXPECT_TRUE(waitUntil([&] { return keyringItems(record.idText()) == 0; }));
    EXPECT_TRUE(QFileInfo::exists(record.imagePath + QStringLiteral("/gocryptfs.conf")));
    EXPECT_EQ(SecureVaultManager(opener()).records(), QList<VaultRecord>());
}

TEST_F(VaultTest, ARefusedKeyringSaveLeavesAPasswordOnlyVaultAndBothMessages)
{
    CORVALENT_REQUIRE_VAULTS();
    // A bus with no Secret Service on it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    SecureVaultManager manager(opener());
    ASSERT_TRUE(runToOutcome(manager,
        [&] { manager.createVault(QStringLiteral("Refused"), tree.path(), QStringLiteral("password123"), true); }));
    EXPECT_EQ(manager.errorMessage(),
        QStringLiteral("The vault was created, but its password could not be saved in the system keyring."));
    EXPECT_EQ(manager.successMessage(), QStringLiteral("Encrypted vault created at %1.").arg(tree.path()));
    ASSERT_EQ(manager.records().size(), 1);
    EXPECT_FALSE(manager.records().first().usesKeychainUnlock);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("Refused.vault/gocryptfs.conf"))));
}

TEST_F(VaultTest, ABusyVaultStaysMountedAndOneUnmountedByHandShowsLocked)
{
    CORVALENT_REQUIRE_VAULTS();
    const QString password = QStringLiteral("password123");
    SecureVaultManager manager(opener());
    const VaultRecord record = create(manager, QStringLiteral("Busy"), password, false);
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
    const std::optional<QString> mountPoint = manager.mountedPath(record);
    ASSERT_TRUE(mountPoint);

    QProcess inside;
    inside.setWorkingDirectory(*mountPoint);
    inside.start(QStringLiteral("/bin/sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(inside.waitForStarted());
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
    EXPECT_TRUE(manager.errorMessage().contains(QStringLiteral("Device or resource busy")))
        << manager.errorMessage().toStdString();
    EXPECT_EQ(manager.successMessage(), QString());
    EXPECT_EQ(manager.mountedPath(record), mountPoint);
    inside.kill();
    inside.waitForFinished();

    QSignalSpy mountsChanged(&manager, &SecureVaultManager::mountsChanged);
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/fusermount3"), { QStringLiteral("-u"), *mountPoint }), 0);
    EXPECT_FALSE(manager.mountedPath(record));
    EXPECT_TRUE(mountsChanged.wait(1000));
    // Nothing left to lock: no tool runs and no message changes.
    manager.clearMessages();
    manager.lock(record);
    EXPECT_FALSE(manager.isWorking());
    EXPECT_EQ(manager.successMessage(), QString());
}

TEST_F(VaultTest, AfterARestartAMountedVaultIsUnlockedAndNotMountedTwice)
{
    CORVALENT_REQUIRE_VAULTS();
    const QString password = QStringLiteral("password123");
    VaultRecord record;
    QString mountPoint;
    {
        SecureVaultManager first(opener());
        record = create(first, QStringLiteral("Lasting"), password, false);
        ASSERT_TRUE(runToOutcome(first, [&] { first.unlock(record, password); }));
        mountPoint = first.mountedPath(record).value_or(QString());
        ASSERT_FALSE(mountPoint.isEmpty());
    }
    SecureVaultManager again(opener());
    EXPECT_EQ(again.mountedPath(record), mountPoint);
    opened.clear();
    again.unlock(record, password);
    EXPECT_EQ(opened, QStringList { mountPoint });
    EXPECT_FALSE(again.isWorking());
    EXPECT_EQ(vaultMountPoints(), QStringList { mountPoint });

    again.forget(record);
    EXPECT_EQ(again.errorMessage(), QStringLiteral("Lock the vault before removing it from Corvalent."));
    EXPECT_EQ(again.records().size(), 1);
    ASSERT_TRUE(runToOutcome(again, [&] { again.lock(record); }));
    EXPECT_EQ(again.successMessage(), QStringLiteral("Lasting is locked."));
}

// The shared thumbnail cache lies outside the vault and outlives its lock: a picture inside gets its
// thumbnail, and the cache keeps nothing of it, while the same picture outside is kept.
TEST_F(VaultTest, PicturesInAnUnlockedVaultLeaveNoThumbnailInTheSharedCache)
{
    CORVALENT_REQUIRE_VAULTS();
    const QString password = QStringLiteral("password123");
    SecureVaultManager manager(opener());
    const VaultRecord record = create(manager, QStringLiteral("Pictures"), password, false);
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.unlock(record, password); }));
    const QString mountPoint = manager.mountedPath(record).value_or(QString());
    ASSERT_FALSE(mountPoint.isEmpty());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString inside = mountPoint + QStringLiteral("/holiday.png");
    ASSERT_TRUE(picture.save(inside));
    const QString cache
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
    QDir(cache).removeRecursively();

    ThumbnailService service;
    EXPECT_EQ(awaitTask(service.thumbnail(QUrl::fromLocalFile(inside), 128)).image.width(), 128);
    EXPECT_TRUE(filesMentioning(cache, QString()).isEmpty());
    // A link from outside leads to the same mount.
    const QString link = tree.makeLink(QStringLiteral("link.png"), inside);
    EXPECT_FALSE(awaitTask(service.thumbnail(QUrl::fromLocalFile(link), 128)).image.isNull());
    EXPECT_TRUE(filesMentioning(cache, QString()).isEmpty());

    const QString outside = tree.path(QStringLiteral("holiday.png"));
    ASSERT_TRUE(picture.save(outside));
    EXPECT_FALSE(awaitTask(service.thumbnail(QUrl::fromLocalFile(outside), 128)).image.isNull());
    EXPECT_EQ(filesMentioning(cache, QString()).size(), 1);
    ASSERT_TRUE(runToOutcome(manager, [&] { manager.lock(record); }));
}

TEST_F(VaultTest, AVaultWhoseFolderIsGoneCannotBeUnlocked)
{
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

TEST(VaultRecords, LoadNewestFirstDroppingOnlyMalformedElements)
{
    const auto element = [](const char *id, const char *name, double createdAt) {
        return QJsonObject { { QStringLiteral("id"), QString::fromLatin1(id) },
            { QStringLiteral("name"), QString::fromLatin1(name) },
            { QStringLiteral("imagePath"), QStringLiteral("/data/%1.vault").arg(QLatin1String(name)) },
            { QStringLiteral("createdAt"), createdAt }, { QStringLiteral("usesKeychainUnlock"), false } };
    };
    QJsonObject noFlag = element("8C1E3A4F-0000-4000-8000-000000000004", "NoFlag", 50);
    noFlag.remove(QStringLiteral("usesKeychainUnlock"));
    QJsonObject badId = element("not-a-uuid", "BadId", 60);
    const QJsonArray stored {
        element("8C1E3A4F-0000-4000-8000-000000000001", "Old", 10),
        element("8C1E3A4F-0000-4000-8000-000000000002", "TieFirst", 30),
        noFlag,
        element("8C1E3A4F-0000-4000-8000-000000000003", "TieSecond", 30),
        badId,
        QStringLiteral("text"),
        element("8C1E3A4F-0000-4000-8000-000000000005", "New", 40),
    };
    Settings::open().setValue(QStringLiteral("secureVaultRecords.v1"), QJsonDocument(stored).toJson());
    SecureVaultManager manager;
    QStringList names;
    for (const VaultRecord &record : manager.records())
        names.append(record.name);
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("New"), QStringLiteral("TieFirst"), QStringLiteral("TieSecond"), QStringLiteral("Old") }));
    EXPECT_EQ(manager.records().first().createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 40), Qt::UTC));
    EXPECT_EQ(manager.records().first().idText(), QStringLiteral("8C1E3A4F-0000-4000-8000-000000000005"));
}

TEST(VaultRecords, AValueThatIsNoListIsKeptAsideAndTheListStartsEmpty)
{
    Settings::Handle settings = Settings::open();
    settings.setValue(QStringLiteral("secureVaultRecords.v1"), QByteArray("{\"not\": \"a list\"}"));
    SecureVaultManager manager;
    EXPECT_EQ(manager.records(), QList<VaultRecord>());
    QStringList kept;
    for (const QString &key : settings.allKeys()) {
        if (key.startsWith(QStringLiteral("secureVaultRecords.v1.unreadable.")))
            kept.append(key);
    }
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(settings.value(kept.first()).toByteArray(), QByteArray("{\"not\": \"a list\"}"));
}
