#include "platform/HiddenCopies.h"
#include "platform/AppPaths.h"
#include "platform/SidecarWrite.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the helper, which ends as a killed save would; gives whether it got that far.
bool endAbruptly(const QStringList &arguments)
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), arguments);
    if (!helper.waitForFinished(30000) || helper.exitCode() != 0) {
        ADD_FAILURE() << "helper: " << helper.readAllStandardError().constData();
        return false;
    }
    return true;
}

QStringList records()
{
    return QDir(HiddenCopies::recordsFolder(AppPaths::applicationFolder()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString recordsPath(const QString &name)
{
    return HiddenCopies::recordsFolder(AppPaths::applicationFolder()) + QLatin1Char('/') + name;
}

// Runs the helper, which the system ends within a write (SIGXFSZ); gives whether it did.
bool endWithinAWrite(const QStringList &arguments)
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), arguments);
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::CrashExit) {
        ADD_FAILURE() << "helper: " << helper.exitCode() << " " << helper.readAllStandardError().constData();
        return false;
    }
    return true;
}

// Old bytes unlike each other from block to block, so that a block in the wrong place shows.
QByteArray oldBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i / 4096 + i) % 26);
    return bytes;
}

// "data.bin" holding `old`, with a second name "other.bin", so that a save writes it in place.
QString layOutLinkedFile(const QString &folder, const QByteArray &old)
{
    const QString file = folder + QStringLiteral("/data.bin");
    QFile created(file);
    EXPECT_TRUE(created.open(QIODevice::WriteOnly));
    EXPECT_EQ(created.write(old), old.size());
    created.close();
    EXPECT_EQ(::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(folder + QStringLiteral("/other.bin")).constData()),
        0);
    return file;
}

void writeInPlace(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const QString keptName = QStringLiteral("data (before the interrupted save).bin");

QString putBack(const QString &path)
{
    return QStringLiteral("A save of “%1” was cut short: its contents from before the save were put back.").arg(path);
}

QString keptBeside(const QString &path, const QString &beside)
{
    return QStringLiteral("“%1” changed after a save of it was cut short, so it was left as it is. Its contents from "
                          "before the save are in “%2”.")
        .arg(path, beside);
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
// start puts the old bytes back only into the file as the rewrite left it; a file changed since
// keeps what it holds, its old bytes go beside it and the user is told; a file another one took
// the name of (an editor's save) is left alone. The private copy and the records go in every case.
TEST(HiddenCopies, AnUnfinishedRewriteIsSettledByWhatTheFileIsNow)
{
    struct Case {
        const char *what;
        std::function<void(TempTree &)> after;
        bool oldBack; // else the file stays as it was before the start
        bool keptBeside;
    };
    const auto edit = [](qint64 offset) {
        return [offset](TempTree &tree) { writeInPlace(tree.path(QStringLiteral("data.bin")), offset, "EDITED"); };
    };
    const Case cases[] = {
        { "nothing", [](TempTree &) {}, true, false },
        { "edited where the save wrote", edit(4096), false, true },
        { "edited where it had not written yet", edit(900000), false, true },
        { "appended to",
            [](TempTree &tree) {
                QFile file(tree.path(QStringLiteral("data.bin")));
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("more");
            },
            false, true },
        { "replaced by a rename",
            [](TempTree &tree) {
                const QString saved = tree.writeFile(QStringLiteral("saved.tmp"), "an editor's save");
                ASSERT_EQ(::rename(QFile::encodeName(saved).constData(),
                              QFile::encodeName(tree.path(QStringLiteral("data.bin"))).constData()),
                    0);
            },
            false, false },
    };
    for (const bool lasting : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (lasting ? ", lasting backup" : ", private copy"));
            TempTree tree;
            const QByteArray old = oldBytes(1 << 20);
            const QString file = layOutLinkedFile(tree.path(), old);
            const QString backupName = QStringLiteral(".data.bin.corvalent-compare-backup-1");
            if (lasting)
                tree.writeFile(backupName, old);
            ASSERT_TRUE(endAbruptly(QStringList { QStringLiteral("rewrite"), file }
                + (lasting ? QStringList { tree.path(backupName) } : QStringList {})));
            ASSERT_EQ(tree.read(QStringLiteral("data.bin")), QByteArray(512 << 10, 'N') + old.mid(512 << 10));
            c.after(tree);
            const QByteArray before = tree.read(QStringLiteral("data.bin"));

            const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            EXPECT_EQ(tree.read(QStringLiteral("data.bin")), c.oldBack ? old : before);
            QStringList names { QStringLiteral("data.bin"), QStringLiteral("other.bin") };
            if (c.keptBeside) {
                names << keptName;
                EXPECT_EQ(tree.read(keptName), old);
                EXPECT_EQ(permissionBits(tree.path(keptName)), permissionBits(file));
                EXPECT_EQ(notices, QStringList { keptBeside(file, tree.path(keptName)) });
            } else {
                EXPECT_EQ(notices, c.oldBack ? QStringList { putBack(file) } : QStringList());
                if (lasting)
                    names << backupName;
            }
            names.sort();
            EXPECT_EQ(entryNames(tree.path()), names);
            EXPECT_EQ(records(), QStringList());
        }
    }
}

// A write cut within a piece leaves a part of it, in whole blocks: that file is still as the
// rewrite left it, and gets its old bytes back; one grown since does not.
TEST(HiddenCopies, ARewriteCutWithinAWriteIsToldFromAFileChangedSince)
{
    for (const bool appended : { false, true }) {
        SCOPED_TRACE(appended ? "appended to" : "nothing since");
        TempTree tree;
        const QByteArray old = oldBytes(300 << 10);
        const QString file = layOutLinkedFile(tree.path(), old);
        // Past the first piece and the old end, within the second piece.
        ASSERT_TRUE(endWithinAWrite({ QStringLiteral("rewrite-past-limit"), file, QString::number(400 << 10) }));
        ASSERT_EQ(tree.read(QStringLiteral("data.bin")), QByteArray(400 << 10, 'N'));
        if (appended)
            writeInPlace(file, 400 << 10, "more");
        const QByteArray before = tree.read(QStringLiteral("data.bin"));

        const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        EXPECT_EQ(tree.read(QStringLiteral("data.bin")), appended ? before : old);
        EXPECT_EQ(
            notices, appended ? QStringList { keptBeside(file, tree.path(keptName)) } : QStringList { putBack(file) });
        EXPECT_EQ(tree.read(keptName), appended ? old : QByteArray());
        EXPECT_EQ(records(), QStringList());
    }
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

// A rewrite cut on a disk that is not there at the next start is settled when a start finds the
// disk again, by the same rule: a file changed meanwhile (elsewhere) keeps what it holds.
TEST(HiddenCopies, ARewriteOnAnAbsentMountIsSettledWhenTheMountReturns)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("stick"), 0);
    ASSERT_TRUE(disk.ready());
    ASSERT_TRUE(disk.mount());
    const QByteArray old = oldBytes(1 << 20);
    const QString file = layOutLinkedFile(disk.path(), old);
    ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
    ASSERT_TRUE(disk.unmountKeepingDevice());

    EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
    EXPECT_EQ(records().filter(QStringLiteral(".rewrite")).size(), 1);

    ASSERT_TRUE(disk.mount());
    writeInPlace(file, 4096, "EDITED");
    QFile edited(file);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    const QByteArray before = edited.readAll();
    edited.close();
    const QString beside = disk.path() + QLatin1Char('/') + keptName;
    EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList { keptBeside(file, beside) });
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    EXPECT_EQ(edited.readAll(), before);
    QFile kept(beside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_EQ(records(), QStringList());
}
