#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "HiddenCopiesFixture.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

using namespace HiddenCopiesFixture;

namespace {

// A rewrite of a linked 1 MiB file in `folder` killed halfway, as the next start finds it.
QString cutRewriteIn(const QString &folder, const QByteArray &old)
{
    const QString file = layOutLinkedFile(folder, old);
    EXPECT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
    EXPECT_EQ(readWhole(file), QByteArray(512 << 10, 'N') + old.mid(512 << 10));
    return file;
}

// A start that settles the records until it may write no byte past `limit` of any file.
bool startCutAt(qint64 limit)
{
    return endWithinAWrite({ QStringLiteral("settle-past-limit"), QString::number(limit) });
}

QString privateCopy()
{
    const QStringList copies = records().filter(QStringLiteral(".old"));
    return copies.size() == 1 ? recordsPath(copies.first()) : QString();
}

bool remount(LoopMount &disk, const QString &options)
{
    QProcess mount;
    mount.start(
        QStringLiteral("/bin/mount"), { QStringLiteral("-o"), QStringLiteral("remount,") + options, disk.path() });
    return mount.waitForFinished(30000) && mount.exitCode() == 0;
}

// Fills the file system of `folder` to its last byte; gives the filler's path.
QString fillUp(const QString &folder)
{
    const QString filler = folder + QStringLiteral("/filler");
    QFile file(filler);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block(64 << 10, 'f');
    qint64 written = 0;
    while ((written = file.write(block)) == block.size() && file.flush()) { }
    // The last blocks go one byte at a time, until not one more fits.
    while (file.write("f", 1) == 1 && file.flush()) { }
    return filler;
}

} // namespace

// Putting the old bytes back may be cut in turn (a kill, a crash, a Quit that does not wait for
// a large file on a slow disk). A later start finishes it, however often it was cut; one that
// finds a block neither put back nor as the cut left it knows that another program changed the
// file since, and keeps both.
TEST(InterruptedRewrite, APutBackCutInTurnIsFinishedByALaterStart)
{
    struct Case {
        const char *what;
        qint64 editAt; // after the first cut put-back; -1: none
    };
    const Case cases[] = {
        { "nothing since", -1 },
        { "edited where the old bytes were put back", 100 << 10 },
        { "edited where they were not yet", 400 << 10 },
        { "edited past the new bytes", 900 << 10 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = cutRewriteIn(tree.path(), old);

        ASSERT_TRUE(startCutAt(300 << 10));
        QByteArray now = readWhole(file);
        ASSERT_EQ(now.left(200 << 10), old.left(200 << 10));
        ASSERT_EQ(now.mid(400 << 10, 100 << 10), QByteArray(100 << 10, 'N'));
        if (c.editAt >= 0) {
            writeInPlace(file, c.editAt, "EDITED");
        } else {
            // Cut once more, further on (a kill cuts a write between its pages).
            ASSERT_TRUE(startCutAt(448 << 10));
            now = readWhole(file);
            ASSERT_EQ(now.left(448 << 10), old.left(448 << 10));
            ASSERT_NE(now, old);
        }
        const QByteArray before = readWhole(file);

        const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        const QString kept = tree.path(keptName);
        if (c.editAt < 0) {
            EXPECT_EQ(notices, QStringList { putBack(file) });
            EXPECT_EQ(readWhole(file), old);
            EXPECT_FALSE(QFile::exists(kept));
        } else {
            EXPECT_EQ(notices, QStringList { keptBeside(file, kept) });
            EXPECT_EQ(readWhole(file), before);
            EXPECT_EQ(readWhole(kept), old);
        }
        EXPECT_EQ(readWhole(tree.path(QStringLiteral("other.bin"))), readWhole(file));
        EXPECT_EQ(records(), QStringList());
    }
}

// A file found where a rename of its folder left it gets its old bytes back there, and a put-back
// cut there is finished by the next start, which finds it the same way: with the app's private copy,
// and with a lasting copy that went along with the file.
TEST(InterruptedRewrite, APutBackWhereAFolderRenameLeftTheFileIsFinishedAfterACut)
{
    for (const bool lasting : { false, true }) {
        SCOPED_TRACE(lasting ? "lasting copy" : "private copy");
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = layOutLinkedFile(tree.makeFolder(QStringLiteral("D")), old);
        const QString backup = QStringLiteral("/.data.bin.corvalent-compare-backup-1");
        if (lasting)
            tree.writeFile(QStringLiteral("D") + backup, old);
        ASSERT_TRUE(endAbruptly(QStringList { QStringLiteral("rewrite"), file }
            + (lasting ? QStringList { tree.path(QStringLiteral("D")) + backup } : QStringList {})));
        ASSERT_TRUE(QFile::rename(tree.path(QStringLiteral("D")), tree.path(QStringLiteral("D2"))));
        const QString moved = tree.path(QStringLiteral("D2/data.bin"));

        ASSERT_TRUE(startCutAt(300 << 10));
        const QByteArray now = readWhole(moved);
        ASSERT_EQ(now.left(200 << 10), old.left(200 << 10));
        ASSERT_NE(now, old);

        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList { putBack(moved) });
        EXPECT_EQ(readWhole(moved), old);
        EXPECT_EQ(readWhole(tree.path(QStringLiteral("D2/other.bin"))), old);
        EXPECT_EQ(entryNames(tree.path(QStringLiteral("D2"))),
            lasting ? (QStringList { backup.mid(1), QStringLiteral("data.bin"), QStringLiteral("other.bin") })
                    : (QStringList { QStringLiteral("data.bin"), QStringLiteral("other.bin") }));
        EXPECT_EQ(records(), QStringList());
    }
}

// The old bytes of a file changed since go beside it under their name only once they are whole:
// a start cut while it copies them leaves no part under that name, and the next one makes the copy
// once, also when the start before it was cut after it named the copy and before it cleared its
// records.
TEST(InterruptedRewrite, TheCopyKeptBesideIsNamedOnlyWholeAndOnlyOnce)
{
    TempTree tree;
    const QByteArray old = oldBytes(1 << 20);
    const QString file = cutRewriteIn(tree.path(), old);
    writeInPlace(file, 4096, "EDITED");
    const QByteArray edited = readWhole(file);

    ASSERT_TRUE(startCutAt(300 << 10));
    QStringList names = entryNames(tree.path());
    EXPECT_FALSE(names.contains(keptName));
    EXPECT_EQ(names.filter(QStringLiteral(".corvalent-interrupted-save-")).size(), 1) << names.join(u' ').toStdString();

    // A start cut after it named the copy: its records and private copy as they were before.
    const QString folder = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        before.insert(name, readWhole(folder + QLatin1Char('/') + name));
    const QString kept = tree.path(keptName);
    EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList { keptBeside(file, kept) });
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile restored(folder + QLatin1Char('/') + it.key());
        ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
        restored.write(it.value());
    }

    EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList { keptBeside(file, kept) });
    EXPECT_EQ(readWhole(kept), old);
    EXPECT_EQ(readWhole(file), edited);
    EXPECT_EQ(entryNames(tree.path()),
        (QStringList { QStringLiteral("data (before the interrupted save).bin"), QStringLiteral("data.bin"),
            QStringLiteral("other.bin") }));
    EXPECT_EQ(records(), QStringList());
}

// A file whose disk is read-only at the next start, or whose folder cannot take the copy of its
// old bytes (read-only, full), stays as it is, and the user is told; the private copy and its
// record stay until a start that can settle them does.
TEST(InterruptedRewrite, AFileThatCannotBeSettledYetKeepsItsOldBytesForALaterStart)
{
    CORVALENT_REQUIRE_ROOT();
    enum class Blocker { readOnly, full };
    struct Case {
        const char *what;
        bool edited;
        Blocker blocker;
        const char *reason;
    };
    const Case cases[] = {
        { "as left, on a read-only disk", false, Blocker::readOnly, "Read-only file system" },
        { "changed, on a read-only disk", true, Blocker::readOnly, "Read-only file system" },
        { "changed, on a full disk", true, Blocker::full, "No space left on device" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoopMount disk(QStringLiteral("stick"), 0);
        ASSERT_TRUE(disk.ready());
        ASSERT_TRUE(disk.mount());
        const QByteArray old = oldBytes(1 << 20);
        const QString file = cutRewriteIn(disk.path(), old);
        if (c.edited)
            writeInPlace(file, 4096, "EDITED");
        const QByteArray cut = readWhole(file);
        const QString copy = privateCopy();
        ASSERT_FALSE(copy.isEmpty());
        QString filler;
        if (c.blocker == Blocker::readOnly)
            ASSERT_TRUE(remount(disk, QStringLiteral("ro")));
        else
            filler = fillUp(disk.path());

        const QString kept = disk.path() + QLatin1Char('/') + keptName;
        const QString reason = QLatin1String(c.reason);
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "first start" : "the start after it");
            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
                QStringList { c.edited ? notKeptBeside(file, reason, copy) : notPutBack(file, reason, copy) });
            EXPECT_EQ(readWhole(file), cut);
            EXPECT_EQ(readWhole(copy), old);
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_EQ(records().filter(QStringLiteral(".rewrite")).size(), 1);
        }

        if (c.blocker == Blocker::readOnly)
            ASSERT_TRUE(remount(disk, QStringLiteral("rw")));
        else
            ASSERT_TRUE(QFile::remove(filler));
        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
            QStringList { c.edited ? keptBeside(file, kept) : putBack(file) });
        EXPECT_EQ(readWhole(file), c.edited ? cut : old);
        EXPECT_EQ(readWhole(kept), c.edited ? old : QByteArray());
        EXPECT_EQ(records(), QStringList());
    }
}

// A second save of a file cut short and the file changed again: the name that says what the kept
// bytes are holds the earlier save's old bytes (or a file of the user's), so the new ones go to the
// numbered name, and the file there stays as it is. The same for a lasting copy beside the file.
TEST(InterruptedRewrite, AKeptNameHoldingOtherBytesIsLeftAsItIs)
{
    const QString numbered = QStringLiteral("data (before the interrupted save) 2.bin");
    for (const bool lasting : { false, true }) {
        for (const bool earlierSave : { true, false }) {
            SCOPED_TRACE(::testing::Message() << (lasting ? "lasting copy" : "private copy")
                                              << (earlierSave ? ", an earlier save's" : ", the user's"));
            TempTree tree;
            const QString file = layOutLinkedFile(tree.path(), oldBytes(1 << 20));
            const QString kept = tree.path(keptName);
            const QString backup = tree.path(QStringLiteral(".data.bin.corvalent-compare-backup-1"));
            const auto cutAndEdit = [&] {
                if (lasting) {
                    QFile::remove(backup);
                    tree.writeFile(QFileInfo(backup).fileName(), readWhole(file));
                }
                ASSERT_TRUE(endAbruptly(QStringList { QStringLiteral("rewrite"), file }
                    + (lasting ? QStringList { backup } : QStringList {})));
                writeInPlace(file, 4096, "EDITED");
            };
            if (earlierSave) {
                cutAndEdit();
                ASSERT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
                    QStringList { keptBeside(file, kept) });
            } else {
                tree.writeFile(keptName, "the user's own file");
            }
            const QByteArray there = readWhole(kept);
            const QByteArray old = readWhole(file);
            cutAndEdit();
            const QByteArray edited = readWhole(file);

            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
                QStringList { keptBeside(file, tree.path(numbered)) });
            EXPECT_EQ(readWhole(tree.path(numbered)), old);
            EXPECT_EQ(readWhole(kept), there);
            EXPECT_EQ(readWhole(file), edited);
            EXPECT_EQ(entryNames(tree.path()),
                (QStringList { numbered, keptName, QStringLiteral("data.bin"), QStringLiteral("other.bin") }));
            EXPECT_EQ(records(), QStringList());
        }
    }
}

// The name that says what the kept bytes are fits one name: the file's name is cut first, and its
// extension too when that alone would leave no room. The copy is made once, and no later start
// tells of it again.
TEST(InterruptedRewrite, TheKeptCopysNameFitsAlsoForALongExtension)
{
    struct Case {
        QString name;
        QString kept;
    };
    const QString words = QStringLiteral(" (before the interrupted save)");
    const Case cases[] = {
        { QStringLiteral("data.") + QString(220, u'e'), QStringLiteral("data") + words + u'.' + QString(208, u'e') },
        { QString(120, u's') + u'.' + QString(120, u'e'), QString(107, u's') + words + u'.' + QString(105, u'e') },
        { QString(250, u's'), QString(213, u's') + words },
        { QStringLiteral("notes.txt"), QStringLiteral("notes") + words + QStringLiteral(".txt") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = layOutLinkedFile(tree.path(), old, c.name);
        ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
        writeInPlace(file, 4096, "EDITED");

        const QString kept = tree.path(c.kept);
        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList { keptBeside(file, kept) });
        EXPECT_EQ(readWhole(kept), old);
        EXPECT_LE(QFile::encodeName(c.kept).size(), 255);
        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
        EXPECT_EQ(records(), QStringList());
    }
}
