#include "platform/Trash.h"
#include "platform/AppError.h"

#include "support/LocalTimeZone.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"
#include "support/TmpfsDisk.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString homeTrash()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes what a test put into a shared trash (the one of /dev/shm) out again.
struct TrashedEntries {
    QStringList paths;
    ~TrashedEntries()
    {
        for (const QString &path : paths) {
            const QString info = Trash::infoPathFor(path);
            if (!info.isEmpty())
                QFile::remove(info);
            QFileInfo(path).isDir() ? void(QDir(path).removeRecursively()) : void(QFile::remove(path));
        }
    }
};

} // namespace

TEST(Trash, TrashingWritesAValidInfoAndRestoringPutsTheItemBack)
{
    const LocalTimeZone zone("XYZ-5:30");
    TempTree tree;
    const QString name = QStringLiteral("Q3 report 100%.txt");
    const QString file = tree.writeFile(name, "figures");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const QString trashed = Trash::moveToTrash(file);
    EXPECT_EQ(trashed, homeTrash() + QStringLiteral("/files/") + name);
    EXPECT_FALSE(tree.exists(name));
    EXPECT_EQ(readAll(trashed), "figures");
    const QString info = homeTrash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    const QList<QByteArray> lines = readAll(info).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + QUrl::toPercentEncoding(file, "/"));
    EXPECT_TRUE(lines[1].contains("Q3%20report%20100%25.txt"));
    const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate);
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
    EXPECT_EQ(deleted.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(deleted.offsetFromUtc(), 5 * 3600 + 30 * 60);
    EXPECT_GE(deleted, before);
    EXPECT_LE(deleted, QDateTime::currentDateTime());

    Trash::restore(trashed, file);
    EXPECT_EQ(tree.read(name), "figures");
    EXPECT_FALSE(QFileInfo::exists(info));
    EXPECT_FALSE(QFileInfo::exists(trashed));
}

TEST(Trash, SameNamesGetFreeNamesAndRestoreNeverReplaces)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("notes.txt"), "first");
    const QString first = Trash::moveToTrash(file);
    tree.writeFile(QStringLiteral("notes.txt"), "second");
    const QString second = Trash::moveToTrash(file);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("notes 2.txt"));
    const QList<Trash::Entry> entries = Trash::entriesFor(file);
    ASSERT_EQ(entries.size(), 2);
    for (const Trash::Entry &entry : entries) {
        EXPECT_TRUE(entry.itemPresent);
        EXPECT_EQ(entry.originalPath, file);
    }

    tree.writeFile(QStringLiteral("notes.txt"), "third");
    EXPECT_THROW(Trash::restore(second, file), AppError);
    EXPECT_EQ(tree.read(QStringLiteral("notes.txt")), "third");
    EXPECT_EQ(readAll(second), "second");
    EXPECT_FALSE(Trash::infoPathFor(second).isEmpty());
    Trash::restore(first, tree.path(QStringLiteral("elsewhere.txt")));
    EXPECT_EQ(tree.read(QStringLiteral("elsewhere.txt")), "first");
}

// "<name>.trashinfo" must fit in a name of 255 bytes: a name of up to 245 bytes keeps its whole
// self in the Trash, a longer one is cut (to 233, leaving room for a number). A name in "files"
// that has no .trashinfo (another program's move cut short) is passed over, never written into.
TEST(Trash, ANameInTheTrashLeavesRoomForItsInfoAndPassesOverAStrayItem)
{
    TempTree tree;
    const QString strayPlace = homeTrash() + QStringLiteral("/files/stray.txt");
    ASSERT_TRUE(QDir().mkpath(homeTrash() + QStringLiteral("/files")));
    {
        QFile stray(strayPlace);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        stray.write("another program's");
    }
    const struct {
        QString name;
        QString inTrash;
    } cases[] = {
        { QString(245, QLatin1Char('a')), QString(245, QLatin1Char('a')) },
        { QString(246, QLatin1Char('b')), QString(233, QLatin1Char('b')) },
        { QString(255, QLatin1Char('c')), QString(233, QLatin1Char('c')) },
        { QStringLiteral("stray.txt"), QStringLiteral("stray 2.txt") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        const QString file = tree.writeFile(c.name, c.name.left(3).toLatin1());
        const QString trashed = Trash::moveToTrash(file);
        EXPECT_EQ(trashed, homeTrash() + QStringLiteral("/files/") + c.inTrash);
        EXPECT_EQ(readAll(trashed), c.name.left(3).toLatin1());
        EXPECT_FALSE(Trash::infoPathFor(trashed).isEmpty());
        Trash::restore(trashed, file);
        EXPECT_EQ(tree.read(c.name), c.name.left(3).toLatin1());
    }
    EXPECT_EQ(readAll(strayPlace), "another program's");
    EXPECT_EQ(entryNames(homeTrash() + QStringLiteral("/info")), QStringList());
}

// A stray item's name is passed over before any .trashinfo is written for it: one written first and
// taken back after would, if the program were killed in between, name the stray as the user's item
// in the Trash. Both ways to reserve, one item and a batch.
TEST(Trash, NoInfoIsEverWrittenForAStrayItemsName)
{
    TempTree tree;
    const QString info = homeTrash() + QStringLiteral("/info");
    ASSERT_TRUE(QDir().mkpath(homeTrash() + QStringLiteral("/files")));
    ASSERT_TRUE(QDir().mkpath(info));
    const QString strayPlace = homeTrash() + QStringLiteral("/files/report.txt");
    {
        QFile stray(strayPlace);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        stray.write("another program's");
    }
    const QString file = tree.writeFile(QStringLiteral("report.txt"), "mine");
    const std::function<Trash::Reservation()> reservations[]
        = { [&] { return Trash::reserve(file); }, [&] { return Trash::reserveAll({ file }).value(0).place; } };
    for (const auto &reserve : reservations) {
        // The kernel queues each file made in the folder as it is made.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(info).constData(), IN_CREATE), 0);
        const Trash::Reservation place = reserve();
        QStringList made;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                made << QFile::decodeName(event->len > 0 ? event->name : "");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        EXPECT_EQ(made, QStringList { QStringLiteral("report 2.txt.trashinfo") });
        EXPECT_EQ(place.trashPath, homeTrash() + QStringLiteral("/files/report 2.txt"));
        Trash::release(place);
    }
    EXPECT_EQ(readAll(strayPlace), "another program's");
    EXPECT_EQ(entryNames(info), QStringList());
}

TEST(Trash, AReservationNamesThePlaceBeforeTheMoveAndIsReleasedWhenTheMoveFails)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("Project"));
    tree.writeFile(QStringLiteral("Project/main.cpp"), "int main() {}");
    const Trash::Reservation reservation = Trash::reserve(folder);
    EXPECT_TRUE(QFileInfo::exists(reservation.infoPath));
    EXPECT_FALSE(QFileInfo::exists(reservation.trashPath));
    const Trash::Reservation other = Trash::reserve(folder);
    EXPECT_NE(other.trashPath, reservation.trashPath);

    // A reservation whose item never arrived is an orphan; removing orphans spares real entries.
    Trash::moveInto(reservation, folder);
    EXPECT_EQ(readAll(reservation.trashPath + QStringLiteral("/main.cpp")), "int main() {}");
    EXPECT_EQ(Trash::removeOrphanedReservations(
                  { folder, tree.path(QStringLiteral("gone/deeper")) }, QDateTime::currentDateTime()),
        1);
    EXPECT_FALSE(QFileInfo::exists(other.infoPath));
    EXPECT_TRUE(QFileInfo::exists(reservation.infoPath));

    const Trash::Reservation failing = Trash::reserve(tree.path(QStringLiteral("gone")));
    EXPECT_THROW(Trash::moveInto(failing, tree.path(QStringLiteral("gone"))), AppError);
    EXPECT_FALSE(QFileInfo::exists(failing.infoPath));
    EXPECT_THROW(Trash::moveToTrash(tree.path(QStringLiteral("gone"))), AppError);
    EXPECT_TRUE(Trash::entriesFor(tree.path(QStringLiteral("gone"))).isEmpty());
}

// A reservation cut short as it was written (by a kill or a power cut) is an empty file or a strict
// beginning of the text a reservation writes. It is the operation's when it bears a name a
// reservation for one of the operation's paths takes and was written since the operation began:
// it goes with the others, as does a whole entry recording one of the paths. Anything else with
// such a name stays: a whole entry of another path, a text that is no beginning of ours (another
// path, other line ends, another date form, an impossible date), one past the size limit, a pipe, a
// link, an older one, and one of another name.
TEST(Trash, ReservationsCutShortGoWhenTheyAreABeginningOfWhatAReservationWrites)
{
    TempTree tree;
    const QString item = tree.writeFile(QStringLiteral("minutes.txt"), "notes");
    const QString emptyFile = tree.writeFile(QStringLiteral("empty"));
    const QString info = Trash::folderFor(item) + QStringLiteral("/info/");
    const QDateTime began = QDateTime::currentDateTime();
    const QByteArray head = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(item, "/") + "\nDeletionDate=";
    const QByteArray whole = head + "2024-05-06T07:08:09\n";
    enum class Kind { file, pipe, link };
    struct Case {
        const char *name;
        QByteArray text;
        bool removed;
        qint64 age = 0; // seconds before the operation began
        Kind kind = Kind::file;
    };
    const Case cases[] = {
        { "minutes.txt", "", true },
        { "minutes 2.txt", "[Trash Inf", true },
        { "minutes 3.txt", head.left(head.indexOf("minutes")), true },
        { "minutes 4.txt", head, true },
        { "minutes 5.txt", head + "2024-05-0", true },
        { "minutes 6.txt", whole.chopped(1), true },
        { "minutes 7.txt", whole, true },
        { "minutes 8.txt", "[Trash Info]\nPath=/elsewhere/minutes.txt\nDeletionDate=2024-05-06T07:08:09\n", false },
        { "minutes 9.txt", "[Trash Info]\nPath=/elsewhere/min", false },
        { "minutes 10.txt", QByteArray(whole).replace("\n", "\r\n"), false },
        { "minutes 11.txt", QByteArray(whole).replace("\n", "\r\n").chopped(12), false },
        { "minutes 12.txt", head + "20240506T070809\n", false },
        { "minutes 13.txt", head + "2024-13-45T07:08:09\n", false },
        { "minutes 14.txt", whole + "X-Note=" + QByteArray(64 << 10, 'n') + '\n', false },
        { "minutes 15.txt", {}, false, 0, Kind::pipe },
        { "minutes 16.txt", {}, false, 0, Kind::link },
        { "minutes 17.txt", "", false, 3600 },
        { "minutes.txt 18", "", false },
        { "other.txt", "", false },
    };
    for (const Case &c : cases) {
        const QByteArray path = QFile::encodeName(info + QLatin1String(c.name) + QStringLiteral(".trashinfo"));
        if (c.kind == Kind::pipe) {
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0) << c.name;
        } else if (c.kind == Kind::link) {
            ASSERT_EQ(::symlink(QFile::encodeName(emptyFile).constData(), path.constData()), 0) << c.name;
        } else {
            QFile file(QFile::decodeName(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << c.name;
            file.write(c.text);
        }
        const qint64 written = began.toSecsSinceEpoch() - c.age;
        const timespec times[2] = { { 0, UTIME_OMIT }, { time_t(written), 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }
    EXPECT_EQ(Trash::removeOrphanedReservations({ item }, began), 7);
    for (const Case &c : cases) {
        const QString path = info + QLatin1String(c.name) + QStringLiteral(".trashinfo");
        struct stat entry { };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &entry) == 0, !c.removed) << c.name;
        QFile::remove(path);
    }
}

// A disk whose top holds an administrator's shared ".Trash": it takes the user's items only when it
// is a real, sticky folder. In one that is not sticky any account could replace the user's folder,
// and a link may lead anywhere: the item goes to ".Trash-<uid>" then; into a sticky one, to
// ".Trash/<uid>". A user's folder there, or a ".Trash-<uid>", that another account owns or that is
// a link is passed over too: with neither left, the item goes to the home trash.
TEST(Trash, OnlyASharedTrashThatIsARealStickyFolderTakesTheUsersItems)
{
    CORVALENT_REQUIRE_ROOT();
    TmpfsDisk disk;
    ASSERT_TRUE(disk.mounted());
    const QString uid = QString::number(::getuid());
    const QString shared = disk.path() + QStringLiteral("/.Trash");
    const QByteArray sharedName = QFile::encodeName(shared);
    const auto makeSharedFolder = [&](mode_t mode) {
        ASSERT_EQ(::mkdir(sharedName.constData(), 0700), 0);
        ASSERT_EQ(::chmod(sharedName.constData(), mode), 0);
    };
    const QString stickyElsewhere = disk.path() + QStringLiteral("/elsewhere");
    ASSERT_EQ(::mkdir(QFile::encodeName(stickyElsewhere).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(stickyElsewhere).constData(), 01777), 0);
    const QString ownTrash = disk.path() + QStringLiteral("/.Trash-") + uid;
    const QByteArray otherTrash = QFile::encodeName(disk.path() + QStringLiteral("/other-trash"));
    const struct {
        const char *name;
        std::function<void()> layOut;
        QString trash;
    } cases[] = {
        { "not sticky", [&] { makeSharedFolder(0777); }, ownTrash },
        { "a link to a sticky folder",
            [&] {
                ASSERT_TRUE(QDir(shared).removeRecursively());
                ASSERT_EQ(::symlink("elsewhere", sharedName.constData()), 0);
            },
            ownTrash },
        { "sticky",
            [&] {
                ASSERT_TRUE(QFile::remove(shared));
                makeSharedFolder(01777);
            },
            shared + QLatin1Char('/') + uid },
        { "sticky, the user's folder in it another's",
            [&] { ASSERT_EQ(::chown(QFile::encodeName(shared + QLatin1Char('/') + uid).constData(), 4321, 4321), 0); },
            ownTrash },
        { "and the own trash another's",
            [&] { ASSERT_EQ(::chown(QFile::encodeName(ownTrash).constData(), 4321, 4321), 0); }, homeTrash() },
        { "and the own trash a link to a folder of the user's",
            [&] {
                ASSERT_EQ(::rename(QFile::encodeName(ownTrash).constData(), otherTrash.constData()), 0);
                ASSERT_EQ(::chown(otherTrash.constData(), ::getuid(), ::getgid()), 0);
                ASSERT_EQ(::symlink("other-trash", QFile::encodeName(ownTrash).constData()), 0);
            },
            homeTrash() },
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        example.layOut();
        const QString item = disk.path() + QStringLiteral("/report.txt");
        QFile file(item);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write("report");
        file.close();
        const QString trashed = Trash::moveToTrash(item);
        EXPECT_TRUE(trashed.startsWith(example.trash + QStringLiteral("/files/report"))) << qPrintable(trashed);
        EXPECT_EQ(readAll(trashed), "report");
        EXPECT_FALSE(QFileInfo::exists(item));
        EXPECT_FALSE(QFileInfo::exists(stickyElsewhere + QLatin1Char('/') + uid));
        EXPECT_EQ(entryNames(QFile::decodeName(otherTrash) + QStringLiteral("/files")), QStringList());
        const QList<Trash::Entry> entries = Trash::entriesFor(item);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().trashPath, trashed);
        Trash::restore(trashed, item);
        EXPECT_EQ(readAll(item), "report");
        ASSERT_TRUE(QFile::remove(item));
    }
    EXPECT_EQ(entryNames(shared), QStringList { uid });
}

TEST(Trash, AnItemOnAnotherFileSystemGoesToThatFileSystemsTrash)
{
    TempTree shm(QStringLiteral("/dev/shm"));
    TrashedEntries cleanup;
    const QString file = shm.writeFile(QStringLiteral("big image.raw"), "pixels");
    const QString trashed = Trash::moveToTrash(file);
    cleanup.paths << trashed;
    const QString trash = QStringLiteral("/dev/shm/.Trash-") + QString::number(::getuid());
    EXPECT_TRUE(trashed.startsWith(trash + QStringLiteral("/files/big image")));
    EXPECT_EQ(readAll(trashed), "pixels");
    // Below a top directory the recorded path is relative to it.
    const QByteArray info = readAll(Trash::infoPathFor(trashed));
    EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(file.mid(QStringLiteral("/dev/shm/").size()), "/")))
        << info.constData();
    const QList<Trash::Entry> entries = Trash::entriesFor(file);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].originalPath, file);

    Trash::restore(trashed, file);
    cleanup.paths.clear();
    EXPECT_EQ(shm.read(QStringLiteral("big image.raw")), "pixels");
}

TEST(Trash, AHomeWithoutItsDataFolderStillHasATrash)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_TRUE(QDir(data).removeRecursively());
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("a.txt"), "a");
    const QString trashed = Trash::moveToTrash(file);
    EXPECT_EQ(trashed, data + QStringLiteral("/Trash/files/a.txt"));
    EXPECT_EQ(readAll(trashed), "a");
}

TEST(Trash, AUsersTreeWithAReadOnlyFolderGoesAndComesBackAndAReadOnlyFolderItselfStays)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        tree.writeFile(QStringLiteral("album/locked/a.txt"), "a");
        const QString locked = tree.path(QStringLiteral("album/locked"));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        const QString album = tree.path(QStringLiteral("album"));

        // The read-only folder itself cannot leave its parent: its ".." would have to change.
        try {
            Trash::moveToTrash(locked);
            ADD_FAILURE() << "a read-only folder was trashed";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("Permission denied"))) << error.what();
        }
        EXPECT_EQ(tree.read(QStringLiteral("album/locked/a.txt")), "a");
        EXPECT_EQ(entryNames(homeTrash() + QStringLiteral("/info")), QStringList()) << "a reservation stayed";

        const QString trashed = Trash::moveToTrash(album);
        EXPECT_FALSE(tree.exists(QStringLiteral("album")));
        EXPECT_EQ(permissionBits(trashed + QStringLiteral("/locked")), 0555u);
        Trash::restore(trashed, album);
        EXPECT_EQ(tree.read(QStringLiteral("album/locked/a.txt")), "a");
        EXPECT_EQ(permissionBits(locked), 0555u);
        EXPECT_EQ(entryNames(homeTrash() + QStringLiteral("/info")), QStringList());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    });
}
