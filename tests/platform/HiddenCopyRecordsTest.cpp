#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "HiddenCopiesFixture.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace HiddenCopiesFixture;

// The records as another program could have left them in the app's own folder (a fault, a tool of
// the user's, a process running as the user): a record decides nothing it does not say.

namespace {

QString keptForAnUnreadableRecord(const QString &copy)
{
    return QStringLiteral("A save was cut short, and its record cannot be read, so the file it was writing is not "
                          "known and may be left half-written. Its contents from before the save are kept in “%1”.")
        .arg(copy);
}

} // namespace

// A rewrite whose record cannot be read may have left its file half-written, and its private copy
// holds the only old bytes: it stays, at every start, and the user is told where, until the copy is
// taken away. A record cut before its first byte tells that the rewrite never began.
TEST(HiddenCopyRecords, ARewriteRecordThatCannotBeReadKeepsThePrivateCopy)
{
    enum class Spoilt { garbled, cut, fifo, empty };
    const struct {
        const char *what;
        Spoilt spoilt;
    } cases[] = {
        { "garbled", Spoilt::garbled },
        { "cut short", Spoilt::cut },
        { "a FIFO in its place", Spoilt::fifo },
        { "empty", Spoilt::empty },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QByteArray old = oldBytes(1 << 20);
        const QString file = layOutLinkedFile(tree.path(), old);
        ASSERT_TRUE(endAbruptly({ QStringLiteral("rewrite"), file }));
        const QByteArray cut = readWhole(file);
        const QStringList rewrites = records().filter(QStringLiteral(".rewrite"));
        const QStringList copies = records().filter(QStringLiteral(".old"));
        ASSERT_EQ(rewrites.size(), 1);
        ASSERT_EQ(copies.size(), 1);
        const QString record = recordsPath(rewrites.first());
        const QString copy = recordsPath(copies.first());
        const QByteArray whole = readWhole(record);
        ASSERT_TRUE(QFile::remove(record));
        if (c.spoilt == Spoilt::fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        } else {
            QFile spoilt(record);
            ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly));
            spoilt.write(c.spoilt == Spoilt::garbled ? QByteArray("rewrite\0\x01\x02garbage", 17)
                    : c.spoilt == Spoilt::cut        ? whole.left(whole.size() / 2)
                                                     : QByteArray());
        }

        if (c.spoilt == Spoilt::empty) {
            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
            EXPECT_EQ(records(), QStringList());
            continue;
        }
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
                QStringList { keptForAnUnreadableRecord(copy) });
            EXPECT_EQ(readWhole(copy), old);
            EXPECT_EQ(readWhole(file), cut);
            EXPECT_EQ(records().filter(QStringLiteral(".rewrite")), rewrites);
        }
        // Taken away by the user: nothing is left to keep.
        ASSERT_TRUE(QFile::rename(copy, tree.path(QStringLiteral("saved.old"))));
        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
        EXPECT_EQ(records(), QStringList());
        EXPECT_EQ(readWhole(tree.path(QStringLiteral("saved.old"))), old);
    }
}

// A copy's record removes only what it says the app made there: a folder only by a folder's record
// (a folder's download), a file only by a file's, and never a lasting backup, which the app names
// only once it is whole. What it does not remove stays as it is, and its record goes.
TEST(HiddenCopyRecords, ACopysRecordRemovesOnlyWhatItSaysTheAppMade)
{
    const struct {
        const char *what;
        const char *name;
        bool folder; // what is there
        bool recordedAsFolder; // what the record says
        bool removed;
    } cases[] = {
        { "a folder's download", ".proj.corvalent-1.download", true, true, true },
        { "a user's folder named like a copy", ".proj.corvalent-x", true, false, false },
        { "a file's copy", ".a.txt.corvalent-hex-1", false, false, true },
        { "a file where a folder is recorded", ".b.txt.corvalent-hex-2", false, true, false },
        { "a lasting backup", ".data.bin.corvalent-compare-backup-1", false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.path(QLatin1String(c.name));
        {
            // Recorded as the app records it, and left as a kill leaves it.
            const HiddenCopies::Sidecar record(path, tree.path(QStringLiteral("saved")),
                HiddenCopies::Durability::synced,
                c.recordedAsFolder ? HiddenCopies::CopyKind::folder : HiddenCopies::CopyKind::file);
            if (c.folder) {
                tree.makeFolder(QLatin1String(c.name));
                tree.writeFile(QLatin1String(c.name) + QStringLiteral("/inside.txt"), "inside");
            } else {
                tree.writeFile(QLatin1String(c.name), "the bytes");
            }
        }
        ASSERT_EQ(records().size(), 1);

        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
        EXPECT_EQ(QFileInfo::exists(path), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(readWhole(c.folder ? path + QStringLiteral("/inside.txt") : path),
                c.folder ? QByteArray("inside") : QByteArray("the bytes"));
        }
        EXPECT_EQ(records(), QStringList());
    }
}

// The records folder is acted on only when it is the user's own private one, as the app makes it:
// one replaced by a link (to a folder of the user's holding what looks like copies and records),
// one open to others or another user's is left as it is, and the user is told. Put right, it is
// cleared at the next start.
TEST(HiddenCopyRecords, ARecordsFolderThatIsNotTheUsersOwnIsNotActedOn)
{
    CORVALENT_REQUIRE_ROOT();
    enum class Fault { link, openToOthers, anotherUsers };
    const struct {
        const char *what;
        Fault fault;
    } cases[] = {
        { "a link to a folder of the user's", Fault::link },
        { "open to others", Fault::openToOthers },
        { "another user's", Fault::anotherUsers },
    };
    const QString folder = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    const QByteArray native = QFile::encodeName(folder);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString copy = tree.path(QStringLiteral(".a.txt.corvalent-hex-1"));
        ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), copy }));
        ASSERT_EQ(records().size(), 1);
        const QString moved = tree.path(QStringLiteral("records"));
        switch (c.fault) {
        case Fault::link:
            ASSERT_TRUE(QFile::rename(folder, moved));
            ASSERT_EQ(::symlink(QFile::encodeName(moved).constData(), native.constData()), 0);
            break;
        case Fault::openToOthers:
            ASSERT_EQ(::chmod(native.constData(), 0755), 0);
            break;
        case Fault::anotherUsers:
            ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
            break;
        }

        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()),
            QStringList { QStringLiteral("Nothing that interrupted saves left was cleared: the folder “%1” that "
                                         "records them is not a private folder of yours (it is a link, another "
                                         "user's, or open to others).")
                              .arg(folder) });
        EXPECT_EQ(readWhole(copy), "partial");
        EXPECT_EQ(records().size(), 1);

        if (c.fault == Fault::link) {
            ASSERT_EQ(::unlink(native.constData()), 0);
            ASSERT_TRUE(QFile::rename(moved, folder));
        } else {
            ASSERT_EQ(::chmod(native.constData(), 0700), 0);
            ASSERT_EQ(::chown(native.constData(), ::geteuid(), ::getegid()), 0);
        }
        EXPECT_EQ(HiddenCopies::removeLeftovers(AppPaths::applicationFolder()), QStringList());
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(records(), QStringList());
    }
}
