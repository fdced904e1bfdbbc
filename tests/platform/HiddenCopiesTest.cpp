#include "platform/HiddenCopies.h"
#include "platform/AppPaths.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"

#include "HiddenCopiesFixture.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace HiddenCopiesFixture;

namespace {

// Every file under `folder`, hidden ones too, by its path below it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readWhole(path));
    }
    return files;
}

} // namespace

TEST(HiddenCopies, TheNextStartRemovesTheCopiesOfEarlierRunsAndLeavesThoseOfThisOne)
{
    TempTree tree;
    const QString left = tree.path(QStringLiteral(".a.txt.corvalent-hex-1"));
    ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), left }));
    ASSERT_EQ(tree.read(QStringLiteral(".a.txt.corvalent-hex-1")), "partial");
    EXPECT_EQ(records().filter(QStringLiteral(".sidecar")).size(), 1);

    const QString running = tree.path(QStringLiteral(".b.txt.corvalent-hex-2"));
    {
        const HiddenCopies::Sidecar own(running, tree.path(QStringLiteral("b.txt")));
        tree.writeFile(QStringLiteral(".b.txt.corvalent-hex-2"), "being written");
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_EQ(tree.read(QStringLiteral(".b.txt.corvalent-hex-2")), "being written");
        EXPECT_EQ(records().size(), 1);
        ASSERT_TRUE(QFile::remove(running));
    }
    // Its copy gone, the save's record went with it.
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(entryNames(tree.path()), QStringList());
}

// A copy on a disk that is not there at a start keeps its record until a start finds the disk.
TEST(HiddenCopies, ACopyOnAnAbsentMountWaitsForTheMount)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("stick"), 0);
    ASSERT_TRUE(disk.ready());
    ASSERT_TRUE(disk.mount());
    ASSERT_TRUE(QDir().mkpath(disk.path() + QStringLiteral("/photos")));
    const QString copy = disk.path() + QStringLiteral("/photos/.a.jpg.corvalent-sync-1");
    ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), copy }));
    ASSERT_TRUE(disk.unmount());

    HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_EQ(records().size(), 1);

    ASSERT_TRUE(disk.mount());
    EXPECT_TRUE(QFile::exists(copy));
    HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(records(), QStringList());
}

// A rewrite in place killed halfway, then what another program may do before the next start. The
// start puts the old bytes back only into the file as the rewrite left it, also where a rename of
// its folder took it, a lasting copy beside it. A file changed since keeps what it holds, and its
// old bytes go beside it; so do they when the recorded name no longer leads to the file (renamed,
// replaced by another program's save, its folder moved elsewhere: the cut file lives on under its
// other name), into the nearest folder still there. A lasting copy no longer where it was is not
// looked for further: the user is told which file was cut and the copy's name. Nothing else
// changes, and the private copy and the records go.
TEST(HiddenCopies, AnUnfinishedRewriteIsSettledByWhatTheFileIsNow)
{
    enum class Outcome { putBack, keptAsChanged, keptAsMoved, backupGone };
    struct Case {
        const char *what;
        std::function<void(TempTree &)> after;
        Outcome outcome; // with a private copy
        Outcome lastingOutcome; // with a lasting copy beside the file
        const char *file; // where the file is then
        const char *keptIn; // the folder of the copy kept beside
    };
    const auto edit = [](qint64 offset) {
        return [offset](TempTree &tree) { writeInPlace(tree.path(QStringLiteral("D/data.bin")), offset, "EDITED"); };
    };
    const auto rename = [](const char *from, const char *to) {
        return [from, to](TempTree &tree) {
            ASSERT_EQ(::rename(QFile::encodeName(tree.path(QLatin1String(from))).constData(),
                          QFile::encodeName(tree.path(QLatin1String(to))).constData()),
                0);
        };
    };
    const Case cases[] = {
        { "nothing", [](TempTree &) {}, Outcome::putBack, Outcome::putBack, "D/data.bin", "" },
        { "edited where the save wrote", edit(4096), Outcome::keptAsChanged, Outcome::keptAsChanged, "D/data.bin",
            "D" },
        { "edited where it had not written yet", edit(900000), Outcome::keptAsChanged, Outcome::keptAsChanged,
            "D/data.bin", "D" },
        { "appended to",
            [](TempTree &tree) {
                QFile file(tree.path(QStringLiteral("D/data.bin")));
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("more");
            },
            Outcome::keptAsChanged, Outcome::keptAsChanged, "D/data.bin", "D" },
        { "replaced by another program's save by rename",
            [&](TempTree &tree) {
                tree.writeFile(QStringLiteral("D/saved.tmp"), "an editor's save");
                rename("D/saved.tmp", "D/data.bin")(tree);
            },
            Outcome::keptAsMoved, Outcome::keptAsMoved, "D/data.bin", "D" },
        { "renamed", rename("D/data.bin", "D/renamed.bin"), Outcome::keptAsMoved, Outcome::keptAsMoved, "D/data.bin",
            "D" },
        { "its folder renamed", rename("D", "D2"), Outcome::putBack, Outcome::putBack, "D2/data.bin", "" },
        { "its folder moved into another",
            [&](TempTree &tree) {
                tree.makeFolder(QStringLiteral("E"));
                rename("D", "E/D")(tree);
            },
            Outcome::keptAsMoved, Outcome::backupGone, "D/data.bin", "." },
        { "its lasting copy removed",
            [](TempTree &tree) { QFile::remove(tree.path(QStringLiteral("D/.data.bin.corvalent-compare-backup-1"))); },
            Outcome::putBack, Outcome::backupGone, "D/data.bin", "" },
    };
    for (const bool lasting : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (lasting ? ", lasting backup" : ", private copy"));
            TempTree tree;
            const QByteArray old = oldBytes(1 << 20);
            const QString file = layOutLinkedFile(tree.makeFolder(QStringLiteral("D")), old);
            // Not the mode of the copies the app makes for itself.
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            const QString backupName = QStringLiteral("D/.data.bin.corvalent-compare-backup-1");
            if (lasting)
                tree.writeFile(backupName, old);
            ASSERT_TRUE(endAbruptly(QStringList { QStringLiteral("rewrite"), file }
                + (lasting ? QStringList { tree.path(backupName) } : QStringList {})));
            ASSERT_EQ(tree.read(QStringLiteral("D/data.bin")), QByteArray(512 << 10, 'N') + old.mid(512 << 10));
            c.after(tree);
            QMap<QString, QByteArray> expected = filesUnder(tree.path());

            const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            const QString kept = QDir::cleanPath(tree.path(QLatin1String(c.keptIn)) + QLatin1Char('/') + keptName);
            const Outcome outcome = lasting ? c.lastingOutcome : c.outcome;
            const QString now = tree.path(QLatin1String(c.file));
            if (outcome == Outcome::putBack) {
                expected[QLatin1String(c.file)] = old;
                expected[PathNames::child(PathNames::parent(QString::fromLatin1(c.file)), u"other.bin")] = old;
                EXPECT_EQ(notices, QStringList { putBack(now) });
            } else if (outcome == Outcome::backupGone) {
                EXPECT_EQ(notices, QStringList { backupGone(file, tree.path(backupName)) });
            } else {
                expected.insert(QDir(tree.path()).relativeFilePath(kept), old);
                if (lasting)
                    expected.remove(backupName);
                EXPECT_EQ(notices,
                    QStringList {
                        outcome == Outcome::keptAsChanged ? keptBeside(file, kept) : movedAndKept(file, kept) });
                // The file's own mode when it is there to tell it; else none but the user's.
                if (!lasting) {
                    EXPECT_EQ(permissionBits(kept), outcome == Outcome::keptAsChanged ? 0640u : 0600u);
                }
            }
            EXPECT_EQ(filesUnder(tree.path()), expected);
            EXPECT_EQ(records(), QStringList());
        }
    }
}

// A write cut within a piece leaves a part of it, in whole blocks: that file is still as the
// rewrite left it, and gets its old bytes back, also when it was cut within its first piece (the
// record then says that nothing was written yet but a piece was under way); one grown since does
// not.
TEST(HiddenCopies, ARewriteCutWithinAWriteIsToldFromAFileChangedSince)
{
    const struct {
        const char *what;
        qsizetype size;
        qint64 limit;
    } cuts[] = {
        // Past the first piece and the old end, within the second piece.
        { "within the second piece", 300 << 10, 400 << 10 },
        // The private copy fits under the limit; the first piece, a whole one, does not.
        { "within the first piece", 150 << 10, 200 << 10 },
    };
    for (const auto &cut : cuts) {
        for (const bool appended : { false, true }) {
            SCOPED_TRACE(::testing::Message() << cut.what << (appended ? ", appended to" : ", nothing since"));
            TempTree tree;
            const QByteArray old = oldBytes(cut.size);
            const QString file = layOutLinkedFile(tree.path(), old);
            ASSERT_TRUE(endWithinAWrite({ QStringLiteral("rewrite-past-limit"), file, QString::number(cut.limit) }));
            ASSERT_EQ(tree.read(QStringLiteral("data.bin")), QByteArray(cut.limit, 'N'));
            if (appended)
                writeInPlace(file, cut.limit, "more");
            const QByteArray before = tree.read(QStringLiteral("data.bin"));

            const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            EXPECT_EQ(tree.read(QStringLiteral("data.bin")), appended ? before : old);
            EXPECT_EQ(notices,
                appended ? QStringList { keptBeside(file, tree.path(keptName)) } : QStringList { putBack(file) });
            EXPECT_EQ(tree.read(keptName), appended ? old : QByteArray());
            EXPECT_EQ(records(), QStringList());
        }
    }
}

// Cut within the very first write, the record shows nothing written yet but a piece under way: a
// file renamed since may hold part of that piece, so its old bytes go beside it all the same.
TEST(HiddenCopies, AFileMovedAfterACutWithinTheFirstWriteGetsItsOldBytesBeside)
{
    TempTree tree;
    // The copy fits under the limit; the first piece, a whole one, does not.
    const QByteArray old = oldBytes(150 << 10);
    const QString file = layOutLinkedFile(tree.path(), old);
    ASSERT_TRUE(endWithinAWrite({ QStringLiteral("rewrite-past-limit"), file, QString::number(200 << 10) }));
    const QByteArray cut(200 << 10, 'N');
    ASSERT_EQ(tree.read(QStringLiteral("data.bin")), cut);
    ASSERT_EQ(::rename(QFile::encodeName(file).constData(), QFile::encodeName(tree.path("moved.bin")).constData()), 0);

    const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_EQ(notices, QStringList { movedAndKept(file, tree.path(keptName)) });
    EXPECT_EQ(tree.read(keptName), old);
    EXPECT_EQ(tree.read(QStringLiteral("moved.bin")), cut);
    EXPECT_EQ(records(), QStringList());
}

// A record of an older run says nothing of how far its rewrite went: a file that is not its old
// bytes may have been changed since, so it stays as it is and the old bytes go beside it.
TEST(HiddenCopies, AnOlderRecordWithoutProgressPutsNothingBack)
{
    for (const bool oldBytesThere : { false, true }) {
        SCOPED_TRACE(oldBytesThere ? "the old bytes" : "half rewritten");
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = layOutLinkedFile(tree.path(), old);
        ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
        const QStringList progress = records().filter(QStringLiteral(".progress"));
        ASSERT_EQ(progress.size(), 1);
        ASSERT_TRUE(QFile::remove(recordsPath(progress.first())));
        if (oldBytesThere)
            writeInPlace(file, 0, old);
        const QByteArray before = tree.read(QStringLiteral("data.bin"));

        const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        EXPECT_EQ(tree.read(QStringLiteral("data.bin")), before);
        EXPECT_EQ(entryNames(tree.path()).contains(keptName), !oldBytesThere);
        EXPECT_EQ(notices, oldBytesThere ? QStringList() : QStringList { keptBeside(file, tree.path(keptName)) });
        EXPECT_EQ(records(), QStringList());
    }
}

// Whether the file the record names is still the file rewritten: its inode, and its device unless
// the record knows its mount (a disk that came back may have another device number). Without the
// mount, the same inode number on another device is another file, and nothing is written to it.
TEST(HiddenCopies, AnotherDeviceIsAnotherFileUnlessTheMountIsKnown)
{
    const struct {
        const char *what;
        bool otherDevice;
        bool mountKnown;
        bool putBack;
    } cases[] = {
        { "same device, no mount", false, false, true },
        { "other device, no mount", true, false, false },
        { "other device, mount known", true, true, true },
        { "same device, mount known", false, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = layOutLinkedFile(tree.path(), old);
        ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
        QString recordPath;
        QList<QByteArray> fields;
        for (const QString &name : records()) {
            const QByteArray bytes = readWhole(recordsPath(name));
            if (bytes.startsWith(QByteArrayLiteral("rewrite"))) {
                fields = bytes.split('\0');
                recordPath = recordsPath(name);
            }
        }
        // "rewrite", file, device, inode, mount point, copy, keep, and the final empty piece.
        ASSERT_EQ(fields.size(), 8);
        ASSERT_FALSE(fields[4].isEmpty());
        if (c.otherDevice)
            fields[2] = QByteArray::number(fields[2].toULongLong() + 1);
        if (!c.mountKnown)
            fields[4].clear();
        QFile record(recordPath);
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray edited = fields.join('\0');
        ASSERT_EQ(record.write(edited), edited.size());
        record.close();
        const QByteArray rewritten = tree.read(QStringLiteral("data.bin"));

        const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        if (c.putBack) {
            EXPECT_EQ(tree.read(QStringLiteral("data.bin")), old);
            EXPECT_EQ(notices, QStringList { putBack(file) });
        } else {
            EXPECT_EQ(tree.read(QStringLiteral("data.bin")), rewritten);
            EXPECT_EQ(tree.read(keptName), old);
            EXPECT_EQ(notices, QStringList { movedAndKept(file, tree.path(keptName)) });
        }
        EXPECT_EQ(records(), QStringList());
    }
}

// A rewrite cut on a disk that is not there at the next start is settled when a start finds the
// disk again, by the same rule, whether it comes back on its own device number or on another: a
// file changed meanwhile (elsewhere) keeps what it holds.
TEST(HiddenCopies, ARewriteOnAnAbsentMountIsSettledWhenTheMountReturns)
{
    CORVALENT_REQUIRE_ROOT();
    for (const bool sameDevice : { true, false }) {
        for (const bool edited : { false, true }) {
            SCOPED_TRACE(::testing::Message() << (sameDevice ? "its own device" : "another device")
                                              << (edited ? ", edited elsewhere" : ", untouched"));
            LoopMount disk(QStringLiteral("stick"), 0);
            ASSERT_TRUE(disk.ready());
            ASSERT_TRUE(disk.mount());
            const QByteArray old = oldBytes(1 << 20);
            const QString file = layOutLinkedFile(disk.path(), old);
            struct stat before { };
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
            ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
            ASSERT_TRUE(disk.unmountKeepingDevice());

            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
            EXPECT_EQ(records().filter(QStringLiteral(".rewrite")).size(), 1);

            // Other disks take the device this one had, until it comes back on another (the
            // lowest free device goes first, and parallel tests free theirs meanwhile).
            std::vector<std::unique_ptr<LoopMount>> others;
            struct stat after { };
            do {
                if (!sameDevice) {
                    ASSERT_TRUE(disk.unmount());
                    ASSERT_LT(others.size(), 5u);
                    others.push_back(std::make_unique<LoopMount>(QStringLiteral("other%1").arg(others.size()), 0));
                    ASSERT_TRUE(others.back()->ready());
                    ASSERT_TRUE(others.back()->mount());
                }
                ASSERT_TRUE(disk.mount());
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
            } while (!sameDevice && after.st_dev == before.st_dev);
            ASSERT_EQ(after.st_dev == before.st_dev, sameDevice);
            if (edited)
                writeInPlace(file, 4096, "EDITED");
            const QByteArray cut = readWhole(file);
            const QString beside = disk.path() + QLatin1Char('/') + keptName;
            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
                QStringList { edited ? keptBeside(file, beside) : putBack(file) });
            EXPECT_EQ(readWhole(file), edited ? cut : old);
            EXPECT_EQ(readWhole(beside), edited ? old : QByteArray());
            EXPECT_EQ(records(), QStringList());
        }
    }
}

// The records are read as if another program could have written them: a record names no file of
// the user's to remove, a FIFO or a device where a progress or a copy should be holds up nothing,
// an oversized record is not read whole, and none of them keeps the others from being settled.
TEST(HiddenCopies, ARecordIsReadWithABoundAndTouchesOnlyTheAppsOwnCopies)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    // A genuine save of an earlier run beside the planted records, settled all the same.
    const QString left = tree.path(QStringLiteral(".a.txt.corvalent-hex-1"));
    ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), left }));
    const QByteArray old = oldBytes(1 << 20);
    const QString file = layOutLinkedFile(tree.makeFolder(QStringLiteral("D")), old);
    ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
    writeInPlace(file, 4096, "EDITED");
    const QStringList progress = records().filter(QStringLiteral(".progress"));
    ASSERT_EQ(progress.size(), 1);
    // Its progress is a FIFO now: nothing tells what the rewrite left, so the old bytes go beside.
    ASSERT_TRUE(QFile::remove(recordsPath(progress.first())));
    ASSERT_EQ(::mkfifo(QFile::encodeName(recordsPath(progress.first())).constData(), 0600), 0);

    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "the user's notes");
    const QString letter = tree.writeFile(QStringLiteral("letter.txt"), "the user's letter");
    const auto plant = [](const QString &name, const QList<QByteArray> &fields) {
        QByteArray contents;
        for (const QByteArray &field : fields)
            contents += field + '\0';
        QFile record(recordsPath(name));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        ASSERT_EQ(record.write(contents), contents.size());
    };
    const QByteArray notesPath = QFile::encodeName(notes);
    const QByteArray letterPath = QFile::encodeName(letter);
    // A user's file named as a private copy, and as a lasting one, of a rewrite of another.
    plant(QStringLiteral("A.rewrite"), { "rewrite", notesPath, "1", "1", "", letterPath, "0" });
    plant(QStringLiteral("B.rewrite"), { "rewrite", notesPath, "1", "1", "", letterPath, "1" });
    // A user's file named as a sidecar.
    plant(QStringLiteral("C.sidecar"), { "sidecar", notesPath, "" });
    // A FIFO and a device where the app keeps its private copies.
    const QByteArray fifoCopy = QFile::encodeName(recordsPath(QStringLiteral("E.old")));
    ASSERT_EQ(::mkfifo(fifoCopy.constData(), 0600), 0);
    plant(QStringLiteral("E.rewrite"), { "rewrite", notesPath, "1", "1", "", fifoCopy, "0" });
    plant(QStringLiteral("E.sidecar"), { "sidecar", fifoCopy, "" });
    const QByteArray deviceCopy = QFile::encodeName(recordsPath(QStringLiteral("F.old")));
    ASSERT_EQ(::mknod(deviceCopy.constData(), S_IFCHR | 0600, makedev(1, 5)), 0) << "needs root";
    plant(QStringLiteral("F.rewrite"), { "rewrite", notesPath, "1", "1", "", deviceCopy, "0" });
    plant(QStringLiteral("F.sidecar"), { "sidecar", deviceCopy, "" });
    // A record of 512 MiB.
    {
        QFile huge(recordsPath(QStringLiteral("G.rewrite")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(512) << 20));
    }

    const std::optional<QStringList> notices = settleInAnotherStart();
    ASSERT_TRUE(notices) << "the start did not end";
    const QString kept = tree.path(QStringLiteral("D/") + keptName);
    EXPECT_EQ(*notices, QStringList { keptBeside(file, kept) });
    EXPECT_EQ(readWhole(kept), old);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_EQ(readWhole(notes), "the user's notes");
    EXPECT_EQ(readWhole(letter), "the user's letter");
    EXPECT_EQ(entryNames(tree.path()),
        (QStringList { QStringLiteral("D"), QStringLiteral("letter.txt"), QStringLiteral("notes.txt") }));
    // What lay in the records folder goes, whatever it was.
    EXPECT_EQ(records(), QStringList());
}
