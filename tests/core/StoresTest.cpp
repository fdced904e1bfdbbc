#include "core/ClipboardManager.h"
#include "core/FavoritesStore.h"
#include "core/FileTagStore.h"
#include "core/LocationVisits.h"
#include "core/RecentLocationsStore.h"
#include "platform/KeptAside.h"
#include "platform/Settings.h"

#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString settingsFile()
{
    return Settings::open().fileName();
}

// Every test starts from a settings file holding exactly `text` (an INI file as the user or an
// older version may have left it).
void writeSettingsFile(const QByteArray &text)
{
    QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    Settings::open().sync(); // drops Qt's cached copy of the file
}

QByteArray settingsFileText()
{
    Settings::open().sync();
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QUrl local(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

struct StoresFixture : ::testing::Test {
    TempTree tree;
    void SetUp() override { writeSettingsFile({}); }
    QUrl folder(const QString &name) { return local(tree.makeFolder(name)); }
};

} // namespace

TEST_F(StoresFixture, FavouritesKeepOrderAndComeBackFromTheFileRemoteOnesAsRemote)
{
    {
        FavoritesStore store;
        store.add(folder(QStringLiteral("b")));
        store.add(folder(QStringLiteral("a")));
        store.add(QUrl(QStringLiteral("sftp://ann:secret@Files.example:2222/var/www")));
        store.add(local(tree.path(QStringLiteral("a/"))));
        store.toggle(folder(QStringLiteral("c")));
        store.toggle(local(tree.path(QStringLiteral("b"))));
        EXPECT_EQ(store.favorites().size(), 3);
    }
    const QByteArray file = settingsFileText();
    EXPECT_FALSE(file.contains("secret")) << "a password never reaches the settings";

    FavoritesStore reloaded;
    ASSERT_EQ(reloaded.favorites().size(), 3);
    EXPECT_EQ(reloaded.favorites()[0], local(tree.path(QStringLiteral("a"))));
    EXPECT_EQ(reloaded.favorites()[1].scheme(), QStringLiteral("sftp"));
    EXPECT_EQ(reloaded.favorites()[1].host(), QStringLiteral("files.example"));
    EXPECT_EQ(reloaded.favorites()[1].port(), 2222);
    EXPECT_EQ(reloaded.favorites()[1].path(), QStringLiteral("/var/www"));
    EXPECT_TRUE(reloaded.contains(QUrl(QStringLiteral("sftp://ann@files.example:2222/var/www"))));
    EXPECT_FALSE(reloaded.contains(local(QStringLiteral("/var/www")))) << "not a local folder of the same path";
    EXPECT_EQ(reloaded.favorites()[2], local(tree.path(QStringLiteral("c"))));
}

TEST_F(StoresFixture, OneMalformedEntryIsDroppedAloneAndAnUnreadableValueIsKeptAside)
{
    const QString a = tree.makeFolder(QStringLiteral("a"));
    const QString b = tree.makeFolder(QStringLiteral("b"));
    writeSettingsFile("[General]\nfavoritePaths=" + a.toUtf8() + ", relative/path, " + b.toUtf8()
        + "\nrecentFolderPaths=" + b.toUtf8() + ", , " + a.toUtf8() + "\ncorvalentFileTags.v1=not a dictionary\n");
    FavoritesStore favourites;
    EXPECT_EQ(favourites.favorites(), (QList<QUrl> { local(a), local(b) }));
    RecentLocationsStore recents;
    EXPECT_EQ(recents.locations(), (QList<QUrl> { local(b), local(a) }));

    FileTagStore tags;
    EXPECT_TRUE(tags.values().isEmpty());
    tags.setTag(FileTag::work, { local(a) });
    Settings::Handle settings = Settings::open();
    QStringList aside;
    for (const QString &key : settings.allKeys()) {
        if (key.startsWith(QStringLiteral("corvalentFileTags.v1.unreadable.")))
            aside << key;
    }
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(settings.value(aside.first()).toString(), QStringLiteral("not a dictionary"));
    EXPECT_EQ(settings.value(QStringLiteral("corvalentFileTags.v1")).toMap().size(), 1);
}

// QSettings reads an undecodable value as nothing and writes it back as "@Invalid()", and drops
// the damaged part of a file it cannot parse, at its next write: the file is kept aside first.
TEST_F(StoresFixture, AnUnreadableSettingsFileIsKeptAsideBeforeAnythingIsWritten)
{
    const QString a = tree.makeFolder(QStringLiteral("a"));
    const std::pair<const char *, QByteArray> damaged[] = {
        { "undecodable value",
            "[General]\nfavoritePaths=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10garbage)\n"
            "recentFolderPaths="
                + a.toUtf8() + "\n" },
        { "unparsable file", "[General]\nrecentFolderPaths=" + a.toUtf8() + "\n[broken\nx=1\n" },
    };
    const QString folder = QFileInfo(settingsFile()).absolutePath();
    const QStringList pattern { QFileInfo(settingsFile()).fileName() + QStringLiteral(".unreadable.*") };
    for (const auto &[name, text] : damaged) {
        // As at a start: nothing in the process has read the file since it changed.
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const std::optional<QString> aside = KeptAside::keepUnreadableSettingsAside();
        ASSERT_TRUE(aside) << name;
        EXPECT_EQ(QDir(folder).entryList(pattern), QStringList { QFileInfo(*aside).fileName() }) << name;

        // What could be read is still used, and the store's writes leave the kept copy whole.
        RecentLocationsStore recents;
        EXPECT_EQ(recents.locations(), QList<QUrl> { local(a) }) << name;
        FavoritesStore favourites;
        favourites.add(local(a));
        EXPECT_FALSE(settingsFileText().contains("@Invalid()")) << name;
        QFile kept(*aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), text) << name;
        EXPECT_FALSE(KeptAside::keepUnreadableSettingsAside()) << name << ": the rewritten file is sound";
        QFile::remove(*aside);
    }
    writeSettingsFile("[General]\nrecentFolderPaths=" + a.toUtf8() + "\n");
    EXPECT_FALSE(KeptAside::keepUnreadableSettingsAside()) << "a sound file is never copied";
    EXPECT_TRUE(QDir(folder).entryList(pattern).isEmpty());
}

TEST_F(StoresFixture, TagsAreKeyedByTheFullURLTextAndUnknownValuesStayStored)
{
    const QUrl one = local(tree.writeFile(QStringLiteral("one file.txt")));
    const QUrl two = local(tree.writeFile(QStringLiteral("two.txt")));
    const QUrl dir = folder(QStringLiteral("d"));
    const QUrl dirSlash(dir.toString() + QLatin1Char('/'));
    {
        Settings::Handle settings = Settings::open();
        settings.setValue(QStringLiteral("corvalentFileTags.v1"),
            QVariantMap { { FileTagStore::keyFor(one), QStringLiteral("important") },
                { FileTagStore::keyFor(two), QStringLiteral("Work") },
                { QStringLiteral("file:///bad"), QVariantList { 1, 2 } } });
    }
    EXPECT_TRUE(FileTagStore::keyFor(one).contains(QStringLiteral("one%20file.txt")));
    FileTagStore store;
    EXPECT_EQ(store.tag(one), FileTag::important);
    EXPECT_FALSE(store.tag(two)) << "raw values are case-sensitive";
    EXPECT_EQ(store.values().size(), 2) << "only the entry that is not a text is dropped";

    store.setTag(FileTag::personal, { dir });
    EXPECT_EQ(store.tag(dir), FileTag::personal);
    EXPECT_FALSE(store.tag(dirSlash));
    store.setTag(std::nullopt, { one, dir });
    FileTagStore reloaded;
    EXPECT_EQ(reloaded.values(), (QMap<QString, QString> { { FileTagStore::keyFor(two), QStringLiteral("Work") } }));
}

TEST(FileTag, RawValuesTitlesAndColours)
{
    ASSERT_EQ(FileTags::allCases().size(), 4);
    EXPECT_EQ(FileTags::rawValue(FileTag::toSend), QStringLiteral("toSend"));
    EXPECT_EQ(FileTags::title(FileTag::toSend), QStringLiteral("To Send"));
    EXPECT_EQ(FileTags::color(FileTag::important), QColor(255, 75, 111));
    EXPECT_FALSE(FileTags::fromRawValue(QStringLiteral("tosend")));
    EXPECT_EQ(FileTags::fromRawValue(QStringLiteral("personal")), FileTag::personal);
}

TEST_F(StoresFixture, RecentFoldersKeepTheTenLatestAndResolveDotDot)
{
    RecentLocationsStore store;
    QList<QUrl> visited;
    for (int i = 0; i < 11; ++i) {
        visited << folder(QStringLiteral("f%1").arg(i));
        QCoro::waitFor(store.recordVisit(visited.last()));
    }
    ASSERT_EQ(store.locations().size(), 10);
    EXPECT_EQ(store.locations().first(), visited[10]);
    EXPECT_EQ(store.locations().last(), visited[1]);

    QCoro::waitFor(store.recordVisit(local(tree.path(QStringLiteral("f10/../f5")))));
    EXPECT_EQ(store.locations().first(), visited[5]);
    EXPECT_EQ(store.locations().count(visited[5]), 1);
    EXPECT_EQ(store.visitCounts().value(tree.path(QStringLiteral("f5"))), 2);

    QCoro::waitFor(store.recordVisit(local(tree.path(QStringLiteral("missing")))));
    QCoro::waitFor(store.recordVisit(local(tree.writeFile(QStringLiteral("plain.txt")))));
    EXPECT_EQ(store.locations().first(), visited[5]) << "only existing folders are recorded";

    RecentLocationsStore reloaded;
    EXPECT_EQ(reloaded.locations(), store.locations());
}

TEST_F(StoresFixture, FrequentPlacesOrderByCountThenNameAndFollowRemovals)
{
    const QUrl seven = folder(QStringLiteral("m"));
    const QUrl upperA = folder(QStringLiteral("Apple"));
    const QUrl lowerB = folder(QStringLiteral("banana"));
    RecentLocationsStore store;
    const auto visit = [&](const QUrl &url, int times) {
        for (int i = 0; i < times; ++i)
            QCoro::waitFor(store.recordVisit(url));
    };
    visit(lowerB, 5);
    visit(seven, 7);
    visit(upperA, 5);
    EXPECT_EQ(store.frequentLocations(), (QList<QUrl> { seven, upperA, lowerB }));

    for (int i = 0; i < 5; ++i)
        visit(folder(QStringLiteral("x%1").arg(i)), 1);
    EXPECT_EQ(store.frequentLocations().size(), 6);

    store.remove(upperA);
    EXPECT_FALSE(store.frequentLocations().contains(upperA));
    EXPECT_FALSE(store.locations().contains(upperA));

    // A folder deleted while the app runs leaves the frequent places at the next visit.
    QDir(seven.toLocalFile()).removeRecursively();
    EXPECT_TRUE(store.frequentLocations().contains(seven));
    visit(lowerB, 1);
    EXPECT_FALSE(store.frequentLocations().contains(seven));
    EXPECT_TRUE(store.locations().contains(seven)) << "the recent list keeps it until the next launch";

    // At the next launch it is listed until its test answers, then leaves both lists.
    RecentLocationsStore reloaded;
    QSignalSpy changes(&reloaded, &RecentLocationsStore::locationsChanged);
    ASSERT_TRUE(waitUntil([&] { return !reloaded.locations().contains(seven); }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(reloaded.visitCounts().contains(seven.toLocalFile()));
    EXPECT_EQ(reloaded.frequentLocations().first(), lowerB);
}

// A folder that must leave no trace (a locked vault): it and every place below it leave both
// lists and the file at once; a sibling that only starts with its name, and a server's folder of
// the same path, stay.
TEST_F(StoresFixture, AForgottenFolderLeavesBothListsWithEverythingBelowIt)
{
    const QUrl vault = folder(QStringLiteral("Plans"));
    const QUrl inside = folder(QStringLiteral("Plans/Secret"));
    const QUrl deeper = folder(QStringLiteral("Plans/Secret/Deeper"));
    const QUrl sibling = folder(QStringLiteral("Plans 2"));
    const QUrl prefixed = folder(QStringLiteral("Plansx"));
    const QUrl remote(QStringLiteral("sftp://ann@host.example") + vault.toLocalFile());
    RecentLocationsStore store;
    for (const QUrl &url : { vault, inside, deeper, deeper, sibling, prefixed, remote })
        QCoro::waitFor(store.recordVisit(url));
    ASSERT_EQ(store.locations().size(), 6);
    ASSERT_EQ(store.frequentLocations().first(), deeper);

    QSignalSpy recentChanges(&store, &RecentLocationsStore::locationsChanged);
    QSignalSpy frequentChanges(&store, &RecentLocationsStore::frequentLocationsChanged);
    LocationVisits::shared().forget(local(vault.toLocalFile() + QStringLiteral("/")), folder(QString()));
    const QList<QUrl> kept { remote, prefixed, sibling };
    EXPECT_EQ(store.locations(), kept);
    EXPECT_EQ(QSet<QUrl>(store.frequentLocations().begin(), store.frequentLocations().end()),
        QSet<QUrl>(kept.begin(), kept.end()));
    EXPECT_EQ(recentChanges.count(), 1);
    EXPECT_EQ(frequentChanges.count(), 1);
    const QByteArray saved = settingsFileText();
    EXPECT_FALSE(saved.contains("Secret")) << saved.constData();
    EXPECT_EQ(RecentLocationsStore().locations(), kept);
}

TEST_F(StoresFixture, RemoteVisitsAreKeptAsRemoteLocations)
{
    const QUrl remote(QStringLiteral("sftp://ann:pw@Host.example/srv/data"));
    {
        RecentLocationsStore store;
        QCoro::waitFor(store.recordVisit(remote));
        QCoro::waitFor(store.recordVisit(QUrl(QStringLiteral("sftp://ann@host.example/srv/data"))));
        ASSERT_EQ(store.locations().size(), 1);
        EXPECT_EQ(store.visitCounts().value(QStringLiteral("sftp://ann@host.example/srv/data")), 2);
    }
    EXPECT_FALSE(settingsFileText().contains("pw@"));
    RecentLocationsStore reloaded;
    ASSERT_EQ(reloaded.locations().size(), 1);
    EXPECT_EQ(reloaded.locations().first().scheme(), QStringLiteral("sftp"));
    EXPECT_EQ(reloaded.frequentLocations(), reloaded.locations());
}

TEST_F(StoresFixture, MalformedVisitCountsDropOnlyThemselves)
{
    const QString a = tree.makeFolder(QStringLiteral("a"));
    const QString b = tree.makeFolder(QStringLiteral("b"));
    Settings::open().setValue(QStringLiteral("recentFolderVisitCounts"),
        QVariantMap { { a, 3 }, { b, QStringLiteral("many") }, { tree.path(QStringLiteral("c")), 1.5 } });
    Settings::open().sync();
    RecentLocationsStore store;
    EXPECT_EQ(store.visitCounts(), (QHash<QString, qint64> { { a, 3 } }));
    EXPECT_EQ(store.frequentLocations(), QList<QUrl> { local(a) });
}

TEST(ClipboardManager, KnowsWhetherTheClipboardIsStillItsOwn)
{
    ClipboardManager manager;
    QClipboard *clipboard = QGuiApplication::clipboard();
    EXPECT_FALSE(manager.isPasteboardCurrent());
    manager.copy({});
    EXPECT_FALSE(manager.hasItems()) << "an empty selection changes nothing";

    const QList<QUrl> urls { QUrl::fromLocalFile(QStringLiteral("/tmp/a b")),
        QUrl::fromLocalFile(QStringLiteral("/tmp/c")) };
    manager.copy(urls);
    EXPECT_TRUE(manager.isPasteboardCurrent());
    EXPECT_FALSE(manager.isCut());
    const QMimeData *data = clipboard->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), urls);
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
        QByteArray("copy\nfile:///tmp/a%20b\nfile:///tmp/c"));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("application/x-kde-cutselection")))
        << "KDE's programs would move a copy";

    // Another program, or a later text copy of the app itself, replaces the clipboard.
    clipboard->setText(QStringLiteral("/tmp/a b"));
    EXPECT_FALSE(manager.isPasteboardCurrent());
    EXPECT_TRUE(manager.hasItems());

    // Data that only looks like ours (a stale token) does not count either.
    manager.cut(urls);
    const QByteArray token = clipboard->mimeData()->data(QString::fromLatin1(ClipboardManager::tokenMimeType));
    EXPECT_TRUE(clipboard->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("cut\n"));
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("application/x-kde-cutselection")), QByteArray("1"))
        << "KDE's programs would copy a cut";
    ClipboardManager other;
    other.copy(urls);
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(QStringLiteral("application/x-kde-cutselection")))
        << "a copy after a cut still reads as a cut";
    EXPECT_FALSE(manager.isPasteboardCurrent());
    EXPECT_NE(clipboard->mimeData()->data(QString::fromLatin1(ClipboardManager::tokenMimeType)), token);

    manager.clearAfterCutPaste();
    EXPECT_FALSE(manager.hasItems());
    EXPECT_FALSE(manager.isCut());
}
