/*
 * Exercises how saved SSH profiles are turned into keys and addresses, kept as JSON in the
 * settings, sorted, edited, removed and rescued from data that cannot be read. Most tests get a
 * store from the fixture, change it through calls such as upsert, markConnected or
 * updateLastVisitedPath, and then compare either profiles() or the raw value in the settings.
 * Stores made by the fixture report password removals to a callback that only records the session
 * key. The settings are shared state, so they are cleared before a test, and values written by
 * hand must be in place before the store is made.
 */
#include "connections/SavedSSHConnectionsStore.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "platform/Settings.h"
#include "remote/SFTPConnectionRequest.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Both the settings key of the profile array and the prefix of the copies kept aside, which
// asideKeys() relies on.
const QString key = QString::fromLatin1(SavedSSHConnectionsStore::defaultsKey);

// GoogleTest builds a new fixture object for each test, so removedPasswords starts empty by
// itself; the settings outlive the object and need SetUp.
struct StoreTest : ::testing::Test {
    // Session keys handed to the removal callback, in call order, for example
    // "alice@fileserver:22".
    QStringList removedPasswords;

    void SetUp() override
    {
        // Clearing at the start rather than at the end also covers values left by a test that
        // stopped early.
        Settings::Handle settings = Settings::open();
        settings.clear();
    }

    // The callback captures the fixture, so a store must not outlive the test. Calling this a
    // second time plays a restart: the new store has to get its profiles from the settings.
    std::unique_ptr<SavedSSHConnectionsStore> makeStore()
    {
        return std::make_unique<SavedSSHConnectionsStore>(
            [this](const QString &sessionKey) { removedPasswords << sessionKey; });
    }

    // Bypasses the store and takes a QVariant, so that a test can also plant a value of the wrong
    // type, such as a QString instead of a QByteArray.
    static void storeValue(const QVariant &value) { Settings::open().setValue(key, value); }
    // A missing value, broken JSON and a JSON object all come back as an empty array, so it is a
    // non-zero size that shows an array was written.
    static QJsonArray storedArray()
    {
        return QJsonDocument::fromJson(Settings::open().value(key).toByteArray()).array();
    }
    // Matches by prefix because the rest of such a key is up to the store.
    static QStringList asideKeys()
    {
        QStringList keys;
        for (const QString &k : Settings::open().allKeys())
            if (k.startsWith(key + QStringLiteral(".unreadable.")))
                keys << k;
        return keys;
    }
    // Keeps the store's order, so comparing the list checks the sorting as well as the contents.
    static QStringList names(const SavedSSHConnectionsStore &store)
    {
        QStringList result;
        for (const SavedSSHConnection &profile : store.profiles())
            result << profile.name;
        return result;
    }
};

// Fills the fields directly instead of going through upsert, so nothing is trimmed or defaulted
// and a padded folder reaches startPath() exactly as given.
SavedSSHConnection profile(const QString &host, qint64 port, const QString &user, const QString &initialPath,
    std::optional<QString> lastVisited = std::nullopt)
{
    SavedSSHConnection p;
    p.id = QUuid::createUuid();
    p.host = host;
    p.port = port;
    p.username = user;
    p.initialPath = initialPath;
    p.lastVisitedPath = lastVisited;
    return p;
}

// Holds the fields a loadable entry needs and leaves out the optional dates, folders and key path.
// Tests take one away or spoil it, so that an entry fails for a single reason.
QJsonObject storedObject(const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces) },
        { QStringLiteral("name"), name }, { QStringLiteral("host"), QStringLiteral("h") },
        { QStringLiteral("port"), 22 }, { QStringLiteral("username"), QStringLiteral("u") },
        { QStringLiteral("initialPath"), QStringLiteral(".") }, { QStringLiteral("connectsAutomatically"), false } };
}

} // namespace

// The three text forms differ on purpose. For FileServer on 2222 the session key lowers the host's
// case, while the display address keeps it. For port 22 the session key still says "bob@host:22",
// but the display and sftp addresses drop the port. Only the sftp address percent-encodes and adds
// brackets.
TEST(SavedSSHConnectionTest, DerivedAddressesKeysAndStartFolders)
{
    struct Case {
        SavedSSHConnection profile;
        QString sessionKey, displayAddress, startPath, sftpAddress;
    };
    const Case cases[] = {
        { profile(QStringLiteral("FileServer"), 2222, QStringLiteral("alice"), QStringLiteral("/srv")),
            QStringLiteral("alice@fileserver:2222"), QStringLiteral("alice@FileServer:2222"), QStringLiteral("/srv"),
            QStringLiteral("sftp://alice@fileserver:2222/srv") },
        { profile(QStringLiteral("host"), 22, QStringLiteral("bob"), QStringLiteral(".")),
            QStringLiteral("bob@host:22"), QStringLiteral("bob@host"), QStringLiteral("."),
            QStringLiteral("sftp://bob@host") },
        // A last folder of only spaces falls back to the initial one; a relative one gets a "/".
        { profile(QStringLiteral("host"), 22, QStringLiteral("bob"), QStringLiteral("docs"), QStringLiteral("  ")),
            QStringLiteral("bob@host:22"), QStringLiteral("bob@host"), QStringLiteral("docs"),
            QStringLiteral("sftp://bob@host/docs") },
        { profile(QStringLiteral("host"), 22, QStringLiteral("bob"), QStringLiteral("."), QStringLiteral(" /a b ")),
            QStringLiteral("bob@host:22"), QStringLiteral("bob@host"), QStringLiteral("/a b"),
            QStringLiteral("sftp://bob@host/a%20b") },
        // A user name may hold "@"; a host may be an IPv6 literal, which an address puts in brackets.
        { profile(QStringLiteral("h"), 22, QStringLiteral("alice@corp.example"), QStringLiteral("/")),
            QStringLiteral("alice@corp.example@h:22"), QStringLiteral("alice@corp.example@h"), QStringLiteral("/"),
            QStringLiteral("sftp://alice%40corp.example@h/") },
        { profile(QStringLiteral("::1"), 2222, QStringLiteral("bob"), QStringLiteral("/srv")),
            QStringLiteral("bob@::1:2222"), QStringLiteral("bob@::1:2222"), QStringLiteral("/srv"),
            QStringLiteral("sftp://bob@[::1]:2222/srv") },
        { profile(QStringLiteral("fe80::1"), 22, QStringLiteral("a@b"), QStringLiteral(".")),
            QStringLiteral("a@b@fe80::1:22"), QStringLiteral("a@b@fe80::1"), QStringLiteral("."),
            QStringLiteral("sftp://a%40b@[fe80::1]") },
    };
    for (const Case &c : cases) {
        // The rows share the same expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(c.displayAddress.toStdString() + " " + c.startPath.toStdString());
        EXPECT_EQ(c.profile.sessionKey(), c.sessionKey);
        EXPECT_EQ(c.profile.displayAddress(), c.displayAddress);
        EXPECT_EQ(c.profile.startPath(), c.startPath);
        EXPECT_EQ(c.profile.sftpAddress(), c.sftpAddress);
        // The address read back names the same account: the session key of the connection it opens.
        EXPECT_EQ(SFTPAddress::sessionKey(QUrl(c.profile.sftpAddress())), c.sessionKey);
    }

    // Row 0 has a host with capitals: the request must keep "FileServer" for connecting and yet
    // yield the same lower-case session key as the profile.
    SavedSSHConnection keyed = cases[0].profile;
    keyed.privateKeyPath = QStringLiteral("/keys/id");
    const SFTPConnectionRequest request = keyed.connectionRequest(QString(), true, QStringLiteral("pp"));
    EXPECT_EQ(request.host, QStringLiteral("FileServer"));
    EXPECT_EQ(request.port, 2222);
    EXPECT_EQ(request.initialPath, QStringLiteral("/srv"));
    EXPECT_EQ(request.privateKeyPath, QStringLiteral("/keys/id"));
    EXPECT_EQ(request.privateKeyPassphrase, QStringLiteral("pp"));
    EXPECT_EQ(request.sessionKey(), keyed.sessionKey());
}

// The inner block destroys the first store before anything is read back, so the later checks
// depend on what reached the settings.
TEST_F(StoreTest, ProfilesSurviveARestartInTheStoredForm)
{
    {
        auto store = makeStore();
        // The last two flags set connectsAutomatically and stamp lastConnectedAt. Padding is
        // trimmed, an empty initial folder becomes ".", and the last visited folder starts out
        // equal to the initial one.
        const SavedSSHConnection saved = store->upsert(std::nullopt, QStringLiteral("Prod"), QStringLiteral(" Host\n"),
            2222, QStringLiteral(" alice "), QString(), QStringLiteral(" /k/id "), true, true);
        EXPECT_EQ(saved.host, QStringLiteral("Host"));
        EXPECT_EQ(saved.username, QStringLiteral("alice"));
        EXPECT_EQ(saved.initialPath, QStringLiteral("."));
        EXPECT_EQ(saved.lastVisitedPath, QStringLiteral("."));
        EXPECT_EQ(saved.privateKeyPath, QStringLiteral("/k/id"));
        // A name of only spaces counts as none, so the display address "bob@other" takes its place
        // in the list checked below.
        store->upsert(std::nullopt, QStringLiteral("   "), QStringLiteral("other"), 22, QStringLiteral("bob"),
            QStringLiteral("/srv"), std::nullopt, false, false);
    }
    const QVariant stored = Settings::open().value(key);
    // The type matters as much as the text: a QString holding valid JSON is treated as unreadable
    // when loaded.
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const QJsonArray array = storedArray();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), first.value(QStringLiteral("id")).toString().toUpper());
    // Seconds counted from 1970 passed 1.0e9 back in 2001, while seconds counted from 2001 get
    // there only in 2032, so the bound below tells the two apart.
    EXPECT_TRUE(first.value(QStringLiteral("lastConnectedAt")).isDouble());
    // Dates count from 2001, not from 1970.
    EXPECT_LT(first.value(QStringLiteral("lastConnectedAt")).toDouble(), 1.0e9);
    const QJsonObject second = array[1].toObject();
    // Unset optional values are left out of the object instead of being written as null, although
    // loading accepts null too.
    EXPECT_FALSE(second.contains(QStringLiteral("lastConnectedAt")));
    EXPECT_FALSE(second.contains(QStringLiteral("privateKeyPath")));

    auto reloaded = makeStore();
    ASSERT_EQ(reloaded->profiles().size(), 2);
    // By name "bob@other" would come before "Prod"; the connected profile leads because connection
    // time outranks the name.
    EXPECT_EQ(names(*reloaded), (QStringList { QStringLiteral("Prod"), QStringLiteral("bob@other") }));
    EXPECT_TRUE(reloaded->profiles()[0].connectsAutomatically);
    EXPECT_EQ(reloaded->profiles()[0].privateKeyPath, QStringLiteral("/k/id"));
    EXPECT_FALSE(reloaded->profiles()[1].lastConnectedAt);
}

// Without an editing id, upsert looks for a profile with the same session key; with one, it looks
// for the id. The password is forgotten only when the replaced profile's session key changes.
TEST_F(StoreTest, UpsertReplacesByIdOrAddressAndForgetsThePasswordOfAChangedAccount)
{
    auto store = makeStore();
    const SavedSSHConnection original = store->upsert(std::nullopt, QString(), QStringLiteral("fileserver"), 22,
        QStringLiteral("alice"), QStringLiteral("/"), std::nullopt, false, true);

    // Same account with the host in other letters: replaced in place, password kept.
    const SavedSSHConnection recased = store->upsert(std::nullopt, QString(), QStringLiteral("FileServer"), 22,
        QStringLiteral("alice"), QStringLiteral("/"), std::nullopt, false, false);
    EXPECT_EQ(recased.id, original.id);
    // The second call passes false for the connected flag, which keeps the earlier time rather
    // than erasing it.
    EXPECT_EQ(recased.lastConnectedAt, original.lastConnectedAt);
    EXPECT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].host, QStringLiteral("FileServer"));
    EXPECT_TRUE(removedPasswords.isEmpty());

    // Editing the profile to another user forgets the old account's password.
    const SavedSSHConnection edited = store->upsert(original.id, QString(), QStringLiteral("FileServer"), 22,
        QStringLiteral("bob"), QStringLiteral("/"), std::nullopt, false, false);
    // The id stays while the account moves from alice@fileserver:22 to bob@fileserver:22, so the
    // callback must receive the old key, not the new one.
    EXPECT_EQ(edited.id, original.id);
    EXPECT_EQ(removedPasswords, QStringList { QStringLiteral("alice@fileserver:22") });

    // An editing id that is gone makes a new profile with that id.
    const QUuid gone = QUuid::createUuid();
    EXPECT_EQ(store
                  ->upsert(gone, QString(), QStringLiteral("x"), 22, QStringLiteral("u"), QString(), std::nullopt,
                      false, false)
                  .id,
        gone);
    EXPECT_EQ(store->profiles().size(), 2);
}

// Saving "b" without the flag leaves "a" as the automatic one; saving "c" with it must clear "a"
// in the same step.
TEST_F(StoreTest, OnlyOneProfileReconnectsAutomatically)
{
    auto store = makeStore();
    store->upsert(std::nullopt, QStringLiteral("a"), QStringLiteral("a"), 22, QStringLiteral("u"), {}, {}, true, false);
    store->upsert(
        std::nullopt, QStringLiteral("b"), QStringLiteral("b"), 22, QStringLiteral("u"), {}, {}, false, false);
    // Returns names rather than a count, so that a failure shows which profile kept the flag.
    const auto automatic = [&store] {
        QStringList result;
        for (const SavedSSHConnection &p : store->profiles())
            if (p.connectsAutomatically)
                result << p.name;
        return result;
    };
    EXPECT_EQ(automatic(), QStringList { QStringLiteral("a") });
    store->upsert(std::nullopt, QStringLiteral("c"), QStringLiteral("c"), 22, QStringLiteral("u"), {}, {}, true, false);
    EXPECT_EQ(automatic(), QStringList { QStringLiteral("c") });
}

TEST_F(StoreTest, MostRecentlyConnectedFirstThenByNameWithNumbersByValue)
{
    auto store = makeStore();
    // Hosts are the names without spaces, for example "Server10". They have to differ, or upsert
    // would take the later profiles for the same account and replace the earlier one.
    for (const char *name : { "Server 10", "Server 2", "alpha", "Beta" })
        store->upsert(std::nullopt, QString::fromLatin1(name), QString::fromLatin1(name).remove(QLatin1Char(' ')), 22,
            QStringLiteral("u"), {}, {}, false, false);
    // Nothing has connected yet, so names alone decide: letter case is ignored, and 2 comes before
    // 10, which plain text order would reverse.
    EXPECT_EQ(names(*store),
        (QStringList { QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Server 2"),
            QStringLiteral("Server 10") }));
    // Ids are taken now because markConnected re-sorts the list and these indexes would then point
    // at other profiles.
    const QUuid server10 = store->profiles()[3].id;
    const QUuid beta = store->profiles()[1].id;
    // Server 10 the later, so that its place is not its name's.
    store->markConnected(beta);
    const QDateTime betaConnected = QDateTime::currentDateTimeUtc();
    // The clock must move past the first stamp; with two equal times, the order could not show
    // which profile connected later.
    ASSERT_TRUE(waitUntil([&] { return QDateTime::currentDateTimeUtc() > betaConnected; }));
    store->markConnected(server10);
    EXPECT_EQ(names(*store),
        (QStringList { QStringLiteral("Server 10"), QStringLiteral("Beta"), QStringLiteral("alpha"),
            QStringLiteral("Server 2") }));
    // An unknown id must leave the stored bytes exactly as they were.
    const QByteArray before = Settings::open().value(key).toByteArray();
    store->markConnected(QUuid::createUuid());
    EXPECT_EQ(Settings::open().value(key).toByteArray(), before);
}

// A visited address finds its profile by account, so the host's case does not matter and a missing
// port means 22.
TEST_F(StoreTest, LastVisitedFolderIsRecordedOnTheMatchingProfileOnly)
{
    auto store = makeStore();
    // The names run against the order of insertion: "a" on port 2222 ends up at index 0 and "z" on
    // port 22 at index 1, which the checks below count on.
    store->upsert(std::nullopt, QStringLiteral("z"), QStringLiteral("fileserver"), 22, QStringLiteral("alice"),
        QStringLiteral("/home"), {}, false, false);
    store->upsert(std::nullopt, QStringLiteral("a"), QStringLiteral("fileserver"), 2222, QStringLiteral("alice"),
        QStringLiteral("/home"), {}, false, false);
    // Connected after the two upserts, so only folder updates are counted.
    int changes = 0;
    QObject::connect(store.get(), &SavedSSHConnectionsStore::profilesChanged, [&changes] { ++changes; });

    // An address without a path records "/", the root, and the profile keeps its own spelling of
    // the host.
    store->updateLastVisitedPath(QUrl(QStringLiteral("sftp://alice@FILESERVER")));
    ASSERT_EQ(store->profiles()[1].host, QStringLiteral("fileserver"));
    EXPECT_EQ(store->profiles()[1].port, 22);
    EXPECT_EQ(store->profiles()[1].lastVisitedPath, QStringLiteral("/"));
    EXPECT_EQ(store->profiles()[0].lastVisitedPath, QStringLiteral("/home"));
    EXPECT_EQ(names(*store), (QStringList { QStringLiteral("a"), QStringLiteral("z") })); // not re-sorted
    EXPECT_EQ(changes, 1);

    // The folder is already "/", so repeating it must not emit the signal again.
    store->updateLastVisitedPath(QUrl(QStringLiteral("sftp://alice@fileserver/")));
    // In turn these have another user, no user, a local file and another scheme. The ssh one names
    // the right account, so its scheme alone rules it out.
    for (const char *ignored :
        { "sftp://bob@fileserver/x", "sftp://fileserver/x", "file:///x", "ssh://alice@fileserver/x" })
        store->updateLastVisitedPath(QUrl(QString::fromLatin1(ignored)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->profiles().size(), 2);
}

// The folder is kept as the server names it, whatever an address encodes in it, for an account
// whose user name holds "@" on an IPv6 host as for any other.
TEST_F(StoreTest, TheLastVisitedFolderIsTheServersPathOfTheAddress)
{
    auto store = makeStore();
    store->upsert(std::nullopt, QStringLiteral("v6"), QStringLiteral("::1"), 2222, QStringLiteral("alice@corp"),
        QStringLiteral("/home"), {}, false, false);
    store->upsert(std::nullopt, QStringLiteral("plain"), QStringLiteral("::1"), 22, QStringLiteral("alice"),
        QStringLiteral("/home"), {}, false, false);
    // The url gets its path from withServerPath, which takes the folder as the server spells it,
    // so the test does no encoding of its own. Port 22 is left unset to go through the default
    // port as well.
    const auto visit = [&](const char *user, int port, const QString &path) {
        QUrl url;
        url.setScheme(QStringLiteral("sftp"));
        url.setUserName(QString::fromUtf8(user));
        url.setHost(QStringLiteral("::1"));
        if (port != 22)
            url.setPort(port);
        store->updateLastVisitedPath(SFTPAddress::withServerPath(url, path));
    };
    // Reads the folder from the connection request, that is, where the next connection would
    // start, instead of from the stored field. An unknown name gives an empty string, which
    // matches none of the expected folders.
    const auto startOf = [&](const char *name) {
        for (const SavedSSHConnection &profile : store->profiles())
            if (profile.name == QLatin1String(name))
                return profile.connectionRequest(QString(), false, QString()).initialPath;
        return QString();
    };
    // "%", "#" and "?" have meanings of their own in a URL; read as plain URL text, this folder
    // would be cut off at "#".
    const QString odd = QStringLiteral("/srv/100% done #1 ?x 'q'");
    visit("alice@corp", 2222, odd);
    EXPECT_EQ(startOf("v6"), odd);
    // Both profiles share the host, so only user and port keep the visit from landing on the wrong
    // one.
    EXPECT_EQ(startOf("plain"), QStringLiteral("/home"));
    visit("alice", 22, QStringLiteral("/a b"));
    EXPECT_EQ(startOf("plain"), QStringLiteral("/a b"));
    EXPECT_EQ(startOf("v6"), odd);
}

// The flag decides whether the callback runs: removing "a" with false reports nothing, removing
// "b" with true reports "u@b:22".
TEST_F(StoreTest, RemoveDeletesTheProfileAndOptionallyItsPassword)
{
    auto store = makeStore();
    const SavedSSHConnection a = store->upsert(
        std::nullopt, QStringLiteral("a"), QStringLiteral("Host"), 2200, QStringLiteral("u"), {}, {}, false, false);
    const SavedSSHConnection b = store->upsert(
        std::nullopt, QStringLiteral("b"), QStringLiteral("b"), 22, QStringLiteral("u"), {}, {}, false, false);
    store->remove(a, false);
    EXPECT_TRUE(removedPasswords.isEmpty());
    store->remove(b, true);
    EXPECT_EQ(removedPasswords, QStringList { QStringLiteral("u@b:22") });
    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_TRUE(storedArray().isEmpty());
}

TEST_F(StoreTest, AMalformedProfileIsDroppedAloneAndTheStoredValueKeptAside)
{
    // One defect for each bad entry: a missing flag, an id that is no UUID, a port given as text
    // and, in the array below, a number where an object belongs.
    QJsonObject noFlag = storedObject(QStringLiteral("no flag"));
    noFlag.remove(QStringLiteral("connectsAutomatically"));
    QJsonObject badId = storedObject(QStringLiteral("bad id"));
    badId.insert(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    QJsonObject textPort = storedObject(QStringLiteral("text port"));
    textPort.insert(QStringLiteral("port"), QStringLiteral("22"));
    // Deviations that must be tolerated: a lower-case id, null for an optional value, a date of
    // zero and an unknown field.
    QJsonObject lowerCaseIdAndNulls = storedObject(QStringLiteral("good"));
    lowerCaseIdAndNulls.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    lowerCaseIdAndNulls.insert(QStringLiteral("lastVisitedPath"), QJsonValue::Null);
    lowerCaseIdAndNulls.insert(QStringLiteral("lastConnectedAt"), 0);
    lowerCaseIdAndNulls.insert(QStringLiteral("extra"), QStringLiteral("ignored"));
    const QByteArray original
        = QJsonDocument(QJsonArray { noFlag, badId, lowerCaseIdAndNulls, textPort, 7 }).toJson(QJsonDocument::Compact);
    storeValue(original);

    auto store = makeStore();
    ASSERT_EQ(names(*store), QStringList { QStringLiteral("good") });
    // Zero is a real date, the start of 2001, and must not be mistaken for "never connected".
    EXPECT_EQ(store->profiles()[0].lastConnectedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(store->profiles()[0].lastVisitedPath);
    // Loading writes nothing; the first change keeps the old value aside before replacing it.
    EXPECT_EQ(Settings::open().value(key).toByteArray(), original);
    EXPECT_TRUE(asideKeys().isEmpty());
    // Any change that saves would do here; this one needs no new profile, so the array keeps a
    // single entry.
    store->markConnected(store->profiles()[0].id);
    ASSERT_EQ(asideKeys().size(), 1);
    EXPECT_EQ(Settings::open().value(asideKeys()[0]).toByteArray(), original);
    // The dropped entries are gone from the main value and survive only in the copy kept aside.
    EXPECT_EQ(storedArray().size(), 1);
    // Only once: later saves do not pile up copies.
    store->markConnected(store->profiles()[0].id);
    EXPECT_EQ(asideKeys().size(), 1);
}

// Three ways to be unreadable: text that is not JSON, JSON whose top level is an object, and a
// valid array stored as a QString.
TEST_F(StoreTest, AnUnreadableValueLoadsEmptyAndIsNeverOverwrittenSilently)
{
    const QVariant unreadable[] = { QByteArray("{not json"), QByteArray(R"({"id":"x"})"), QStringLiteral("[]") };
    for (const QVariant &value : unreadable) {
        SCOPED_TRACE(value.toString().toStdString());
        // Each round starts without copies from the one before, otherwise the count of one below
        // would fail.
        Settings::open().clear();
        storeValue(value);
        auto store = makeStore();
        EXPECT_TRUE(store->profiles().isEmpty());
        store->upsert(std::nullopt, QString(), QStringLiteral("h"), 22, QStringLiteral("u"), {}, {}, false, false);
        ASSERT_EQ(asideKeys().size(), 1);
        // Compared as QVariant, without converting to bytes first, since the third value is a
        // string.
        EXPECT_EQ(Settings::open().value(asideKeys()[0]), value);
        EXPECT_EQ(storedArray().size(), 1);
    }
}

TEST_F(StoreTest, APaneOfATabRecordsTheFolderItShowsOnASavedServer)
{
    // The tab is given no connections store, so the folder has to arrive in the shared one.
    SavedSSHConnectionsStore &shared = SavedSSHConnectionsStore::shared();
    const SavedSSHConnection saved = shared.upsert(std::nullopt, QString(), QStringLiteral("127.0.0.1"), 1,
        QStringLiteral("alice"), QStringLiteral("/home"), {}, false, false);
    TempTree folder;
    RecoveryManager recovery(folder.path());
    RecentLocationsStore recents;
    ExplorerTab tab(std::nullopt, recovery, recents);
    tab.leftPane()->navigate(QUrl(QStringLiteral("sftp://alice@127.0.0.1:1/srv/www")));
    // Checked right after navigate(), without waiting for a connection: the folder is recorded
    // from the address the pane is sent to.
    EXPECT_EQ(shared.profile(saved.id)->lastVisitedPath, QStringLiteral("/srv/www"));
}
