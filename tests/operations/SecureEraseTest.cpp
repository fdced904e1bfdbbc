/*
 * Exercises secure deletion from two sides: whether a selection may be offered it, and whether the
 * erase itself removes, refuses or spares what it should. The eligibility tests mostly run against
 * an invented mount table and sysfs tree, so file system type, options and disk kind can be varied
 * without real disks. The erase tests resolve a path to a target, then delete it, and some change
 * the files between the check and the write. Tests that must see real ext4 blocks, bind mounts or
 * journalling use a loop-mounted image and need root. Errors are compared as exact message texts,
 * an empty string standing for success.
 */
#include "operations/SecureErase.h"
#include "operations/OperationErrors.h"

#include "support/ArchiveFixtures.h"
#include "support/LoopMount.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// System calls need the path as bytes in the file system's encoding. The result is a temporary, so
// `native(x).constData()` is valid only until the end of the full expression that contains it.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Returns an empty string when `work` runs to its end, otherwise the message of the AppError it
// threw. An exception of another type passes through and fails the test.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// Resolving and deleting run under the same catch, so a refusal from either step comes back as its
// message. `afterCheck` is handed on to secureDeleteItem; tests use it to alter the tree between
// the check and the overwrite.
QString eraseFailure(const QString &path, const std::function<void()> &afterCheck = {})
{
    return failureOf([&] { secureDeleteItem(resolveSecureEraseTarget(native(path)), afterCheck); });
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: a size of 4096 becomes 1024 words.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A mount table and a sysfs tree of the test's own, both describing the file system that holds the
// test's temporary folder, with the type, options and disk kind a case asks for.
class InjectedSystem {
public:
    // Builds the part of the tree that stays the same for the object's life. The mount table, the
    // effective options and the rotational flag are added later by describe() and setRotational().
    InjectedSystem()
    {
        struct stat info { };
        ::lstat(native(m_tree.path()).constData(), &info);
        // The real device numbers of the temporary folder go into the invented table, because the
        // files handed out by item() carry that same device when they are looked up.
        m_major = ::major(info.st_dev);
        m_minor = ::minor(info.st_dev);
        // Mirrors how sysfs nests a partition inside its disk. The queue folder belongs to the
        // disk, so a lookup that starts at sda1 has to climb to sda to find the rotational flag.
        m_tree.makeFolder(QStringLiteral("sys/block/sda/sda1"));
        m_tree.writeFile(QStringLiteral("sys/block/sda/sda1/partition"), "1\n");
        m_tree.makeFolder(QStringLiteral("sys/dev/block"));
        // The link is relative to its own folder: for device 8:1, sys/dev/block/8:1 leads up two
        // levels and down to sys/block/sda/sda1.
        m_tree.makeLink(
            QStringLiteral("sys/dev/block/%1:%2").arg(m_major).arg(m_minor), QStringLiteral("../../block/sda/sda1"));
    }

    // `effectiveOptions`: what the file system lists under /proc/fs/ext4; empty: no such file.
    void describe(const QString &type, const QString &mountOptions = QStringLiteral("rw,relatime"),
        const QString &superOptions = QStringLiteral("rw"),
        const QByteArray &effectiveOptions = "rw\nerrors=continue\ndata=ordered\n")
    {
        // Clears what an earlier call wrote; without this, a case that wants no options file would
        // still find the previous one.
        QDir(m_tree.path(QStringLiteral("proc"))).removeRecursively();
        // The file goes under ext4 whatever `type` says. The ext3 case with data=journal here and
        // plain "rw" elsewhere depends on the lookup reading this folder for ext3 as well.
        if (!effectiveOptions.isEmpty())
            m_tree.writeFile(QStringLiteral("proc/fs/ext4/sda1/options"), effectiveOptions);
        // A bogus entry of another device first: the lookup must go by device, not by path alone.
        const QString table = QStringLiteral("20 1 0:99 / / rw - tmpfs tmpfs rw\n"
                                             "21 1 %1:%2 / / %3 - %4 /dev/sda1 %5\n")
                                  .arg(m_major)
                                  .arg(m_minor)
                                  .arg(mountOptions, type, superOptions);
        // For device 8:1 and the default arguments, the second entry reads "21 1 8:1 / /
        // rw,relatime - ext4 /dev/sda1 rw". Both entries have the same mount point, so only the
        // device number tells them apart.
        m_tree.writeFile(QStringLiteral("mountinfo"), table.toUtf8());
    }
    // Writes the flag on the disk, not on the partition. Until the first call there is no queue
    // folder at all, which is the state of a disk whose kind is unknown.
    void setRotational(const QByteArray &value)
    {
        m_tree.makeFolder(QStringLiteral("sys/block/sda/queue"));
        m_tree.writeFile(QStringLiteral("sys/block/sda/queue/rotational"), value);
    }
    // Hands out paths, not a snapshot: a later describe() or setRotational() is seen through a
    // SecureEraseSystem obtained earlier.
    SecureEraseSystem system() const
    {
        SecureEraseSystem system;
        system.mountTablePath = m_tree.path(QStringLiteral("mountinfo"));
        system.sysfsRoot = m_tree.path(QStringLiteral("sys"));
        // Stands in for /proc/fs rather than /proc, so the options file lies below it at
        // ext4/sda1/options.
        system.procFsRoot = m_tree.path(QStringLiteral("proc/fs"));
        return system;
    }
    // Creates a real file of one byte in the tree, so that its device matches the entry describe()
    // writes.
    FileItem item(const QString &name) { return FileItem::local(m_tree.writeFile(name, "x")); }

private:
    // The paths given out by system() and item() lead into this tree, so keep the object alive
    // while they are in use.
    TempTree m_tree;
    unsigned m_major = 0;
    unsigned m_minor = 0;
};

// Uses a new cache for each call, so a disk kind changed between two cases is probed again. The
// missing message becomes a visible marker, which lets one comparison cover both acceptance and
// refusal.
QString eligibility(const QList<FileItem> &items, const SecureEraseSystem &system)
{
    SecureEraseMediaCache cache;
    return secureEraseEligibilityMessage(items, system, cache).value_or(QStringLiteral("<eligible>"));
}

} // namespace

TEST(SecureErase, EligibilityFollowsTheFileSystemTheMountAndTheDisk)
{
    InjectedSystem injected;
    const FileItem item = injected.item(QStringLiteral("secret.txt"));
    const QString typeTail = QStringLiteral(" volumes. Copy-on-write file systems and solid-state storage keep earlier "
                                            "copies, so overwriting one file cannot be guaranteed. Use full-disk "
                                            "encryption and erase the whole volume for cryptographic erasure.");
    // Leaving out the last member and passing {} mean different things. Left out, the volume lists
    // data=ordered; with {}, describe() writes no options file. Two ext4 cases that differ only in
    // this expect "<eligible>" and "could not confirm that this volume does not journal file
    // data".
    struct Case {
        QString type, mountOptions, superOptions;
        QByteArray rotational; // empty: no queue/rotational file
        QString expected;
        QByteArray effectiveOptions = "rw\nerrors=continue\ndata=ordered\n";
    };
    const QString rw = QStringLiteral("rw,relatime");
    const QString journalTail = QStringLiteral(" volume because it journals file data, which leaves copies in the "
                                               "file system's journal, so overwriting one file cannot be guaranteed.");
    // Data journalling is tried in three places, one at a time: the effective options, the options
    // of the file system and those of the mount. The messages show the type in capitals, so btrfs
    // in the table becomes BTRFS in the text.
    const QList<Case> cases {
        // Data journalling set in the file system's default mount options shows only in its
        // effective options; options that cannot be read are not taken to be safe. ext2 has no
        // journal.
        { QStringLiteral("ext4"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on this EXT4") + journalTail,
            "rw\nbsddf\nnodelalloc\ndata=journal\ninode_readahead_blks=32\n" },
        { QStringLiteral("ext3"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on this EXT3") + journalTail, "rw\ndata=journal\n" },
        { QStringLiteral("ext4"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is unavailable because Corvalent could not confirm that this volume does "
                           "not journal file data."),
            {} },
        { QStringLiteral("ext2"), rw, QStringLiteral("rw"), "1\n", QStringLiteral("<eligible>"), {} },
        { QStringLiteral("ext4"), rw, QStringLiteral("rw"), "1\n", QStringLiteral("<eligible>") },
        { QStringLiteral("ext3"), rw, QStringLiteral("rw,data=ordered"), "1\n", QStringLiteral("<eligible>") },
        { QStringLiteral("ext4"), rw, QStringLiteral("rw"), "0\n",
            QStringLiteral("Secure Delete is not available on solid-state storage because wear levelling prevents a "
                           "reliable per-file overwrite.") },
        { QStringLiteral("ext4"), rw, QStringLiteral("rw"), {},
            QStringLiteral("Secure Delete is unavailable because Corvalent could not confirm that this volume is "
                           "stored on a rotational disk.") },
        { QStringLiteral("btrfs"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on BTRFS") + typeTail },
        { QStringLiteral("xfs"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on XFS") + typeTail },
        { QStringLiteral("tmpfs"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on TMPFS") + typeTail },
        { QStringLiteral("ext4"), rw, QStringLiteral("rw,data=journal"), "1\n",
            QStringLiteral("Secure Delete is not offered on this EXT4") + journalTail },
        { QStringLiteral("ext4"), QStringLiteral("rw,relatime,data=journal"), QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is not offered on this EXT4") + journalTail },
        { QStringLiteral("ext4"), QStringLiteral("ro,relatime"), QStringLiteral("ro"), "1\n",
            QStringLiteral("The selected volume is read-only.") },
        { QStringLiteral("fuse.sshfs"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is only available on a local volume.") },
        { QStringLiteral("nfs4"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is only available on a local volume.") },
    };
    // One tree serves the whole list, so each round must overwrite or remove whatever the round
    // before it left behind.
    for (const Case &c : cases) {
        injected.describe(c.type, c.mountOptions, c.superOptions, c.effectiveOptions);
        // setRotational() only writes, so a case without the flag has to remove the file. The case
        // before it wrote "0\n", and a leftover would give the solid-state message instead of the
        // one for an unknown disk.
        if (!c.rotational.isEmpty())
            injected.setRotational(c.rotational);
        else
            QFile::remove(injected.system().sysfsRoot + QStringLiteral("/block/sda/queue/rotational"));
        EXPECT_EQ(eligibility({ item }, injected.system()), c.expected)
            << c.type.toStdString() << " " << c.superOptions.toStdString() << " " << c.effectiveOptions.toStdString();
    }

    // The tree still describes the last case, an nfs4 mount. Both answers below must nevertheless
    // be about the selection: the empty list and the remote item take precedence over the message
    // for a volume that is not local.
    EXPECT_EQ(eligibility({}, injected.system()), QStringLiteral("Select one or more local files first."));
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org:22/x")), QStringLiteral("x"),
        false, false, 1, QDateTime::currentDateTimeUtc(), std::nullopt);
    // The local item comes first, so the remote one has to be found wherever it stands in the
    // list.
    EXPECT_EQ(eligibility({ item, remote }, injected.system()),
        QStringLiteral("Secure Delete is not available for SFTP files."));
}

TEST(SecureErase, ItemsOnOneMountAreProbedOnceAndTheKindIsCached)
{
    // Two files on one volume must cost a single look at the disk, and a second question with the
    // same cache must cost none.
    InjectedSystem injected;
    injected.describe(QStringLiteral("ext4"));
    injected.setRotational("1\n");
    int probes = 0;
    SecureEraseSystem system = injected.system();
    // Counts the calls and passes them on to the real probe, so the answer still comes from the
    // injected sysfs tree. The lambda holds `system` and `probes` by reference, though it is
    // stored inside `system`; all of them have to stay in scope while it may be called.
    system.probe = [&](unsigned major, unsigned minor) {
        ++probes;
        return probeBlockDeviceMedia(system.sysfsRoot, major, minor);
    };
    // Shared by both calls below. The second finds the answer here and stays eligible although the
    // flag on disk now says "0\n".
    SecureEraseMediaCache cache;
    const QList<FileItem> items { injected.item(QStringLiteral("a")), injected.item(QStringLiteral("b")) };
    EXPECT_FALSE(secureEraseEligibilityMessage(items, system, cache).has_value());
    EXPECT_EQ(probes, 1);
    // The disk's answer is kept for the process: a later change of sysfs is not seen.
    injected.setRotational("0\n");
    EXPECT_FALSE(secureEraseEligibilityMessage(items, system, cache).has_value());
    EXPECT_EQ(probes, 1);
}

TEST(SecureErase, FilesFoldersAndLinksAreRemovedAndLinkTargetsKept)
{
    TempTree tree;
    const QByteArray target = "the link's target keeps this";
    tree.writeFile(QStringLiteral("outside/target.txt"), target);
    // One byte past 1 MiB, so an overwrite working in 1 MiB chunks ends with a chunk of a single
    // byte.
    tree.writeFile(QStringLiteral("big.bin"), randomBytes(1'048'577));
    // There is nothing to overwrite in an empty file, yet it still has to be removed without an
    // error.
    tree.writeFile(QStringLiteral("empty"), {});
    tree.writeFile(QStringLiteral("folder/a.txt"), "a");
    tree.writeFile(QStringLiteral("folder/deeper/b.txt"), randomBytes(4096));
    // Two links lead to the same outside file, one inside a folder and one chosen directly. In
    // both cases the link must go while the file behind it stays.
    tree.makeLink(QStringLiteral("folder/link"), tree.path(QStringLiteral("outside/target.txt")));
    tree.makeLink(QStringLiteral("chosen-link"), tree.path(QStringLiteral("outside/target.txt")));
    // An entry that is neither file, folder nor link: it has no contents to overwrite, but must
    // not keep the folder from being removed.
    SocketFile socket(tree.path(QStringLiteral("folder/socket")));

    for (const char *name : { "big.bin", "empty", "folder", "chosen-link" }) {
        EXPECT_EQ(eraseFailure(tree.path(QString::fromUtf8(name))), QString()) << name;
        EXPECT_FALSE(QFileInfo::exists(tree.path(QString::fromUtf8(name)))) << name;
        // exists() follows links, so it would also be false for a link left dangling. Asking about
        // the link itself rules that out.
        EXPECT_FALSE(QFileInfo(tree.path(QString::fromUtf8(name))).isSymLink()) << name;
    }
    EXPECT_EQ(tree.read(QStringLiteral("outside/target.txt")), target);
}

TEST(SecureErase, HardLinksAndMountsInsideRefuseTheItemUnchanged)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("linked.txt"), "shared");
    // Both names share one inode, so overwriting through the first would destroy the data seen
    // through the second.
    ASSERT_EQ(::link(native(tree.path(QStringLiteral("linked.txt"))).constData(),
                  native(tree.path(QStringLiteral("second-name.txt"))).constData()),
        0);
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("linked.txt"))),
        QStringLiteral("linked.txt has other hard links. Secure Delete cannot safely overwrite it."));
    EXPECT_EQ(tree.read(QStringLiteral("second-name.txt")), "shared");

    // The refused entry sits beside an ordinary file whose name sorts before it. If files were
    // erased as they were met, first.txt could be gone by the time the link is found; its survival
    // shows that the folder is examined as a whole first.
    tree.writeFile(QStringLiteral("folder/first.txt"), "first");
    ASSERT_EQ(::link(native(tree.path(QStringLiteral("linked.txt"))).constData(),
                  native(tree.path(QStringLiteral("folder/z-linked.txt"))).constData()),
        0);
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("folder"))),
        QStringLiteral("z-linked.txt has other hard links. Secure Delete cannot safely overwrite it."));
    EXPECT_EQ(tree.read(QStringLiteral("folder/first.txt")), "first");

    // An assertion, not a condition: without root the test fails here rather than passing with its
    // last part left out.
    ASSERT_EQ(::geteuid(), 0u) << "mounting a file system inside the folder needs root";
    tree.writeFile(QStringLiteral("mounted/keep.txt"), "keep");
    tree.makeFolder(QStringLiteral("mounted/inner"));
    const QByteArray inner = native(tree.path(QStringLiteral("mounted/inner")));
    ASSERT_EQ(::mount("tmpfs", inner.constData(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
    // The QFile is a temporary and closes at the end of this statement, so no open handle keeps
    // the tmpfs busy when it is detached.
    QFile(tree.path(QStringLiteral("mounted/inner/on-tmpfs.txt"))).open(QIODevice::WriteOnly);
    // The result is kept and compared only after the mount is gone, so a wrong message cannot
    // leave the tmpfs in place over the temporary folder.
    const QString failure = eraseFailure(tree.path(QStringLiteral("mounted")));
    ASSERT_TRUE(detachMount(tree.path(QStringLiteral("mounted/inner"))));
    EXPECT_EQ(failure, QStringLiteral("inner is on another mounted volume."));
    EXPECT_EQ(tree.read(QStringLiteral("mounted/keep.txt")), "keep");
}

// Whatever takes an entry's place between the check and the erase, or changes it there, the item is
// reported not erased and what the check saw survives with its data.
TEST(SecureErase, AnEntrySwappedAfterTheCheckIsNeverWrittenThroughAndNotReportedErased)
{
    // Must stay equal to the default of `survivorContents` below: this is what gets written, that
    // is what is expected back.
    const QByteArray kept = "must survive";
    struct Case {
        const char *description;
        QString chosen; // relative to the tree
        // Runs as `afterCheck`, once the item has been checked and before its data is overwritten.
        std::function<void(TempTree &)> swap;
        QString expected;
        // Where the data to be spared lies once the swap has run: the checked file under its new
        // path, or a file that the swap itself brought in.
        QString survivor;
        QByteArray survivorContents = "must survive";
    };
    // The moved file keeps its inode, and the new link leads straight back to it. Code that
    // followed the link would find exactly the file it had checked, so the link itself has to be
    // noticed. `name` is captured by value because the argument is gone by the time the swap runs.
    const auto moveAsideForALink = [](const QString &name) {
        return [name](TempTree &tree) {
            QFile::rename(tree.path(name), tree.path(QStringLiteral("aside.txt")));
            QFile::link(tree.path(QStringLiteral("aside.txt")), tree.path(name));
        };
    };
    // The same file, edited: `appended` added, then its first byte written again until its change
    // time moves (the clock behind it may be coarser than the moments between check and edit).
    const auto editInPlace = [](const QString &name, const QByteArray &appended) {
        return [name, appended](TempTree &tree) {
            QFile file(tree.path(name));
            struct stat checked { };
            struct stat now { };
            // A failed assertion in here ends only this lambda; the failure is recorded and the
            // erase still goes on.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && ::fstat(file.handle(), &checked) == 0);
            const QByteArray first = file.read(1);
            // Moves the position to the end, so that the write below appends. With an empty
            // `appended` the size and contents stay as they were, and only the file's times can
            // reveal the edit.
            file.readAll();
            file.write(appended);
            // Ends the wait after ten seconds, should the change time never move.
            const QDeadlineTimer limit(10000);
            do {
                file.seek(0);
                file.write(first);
                // QFile buffers writes; without the flush the kernel would not have seen the byte,
                // and fstat would keep reporting the old change time.
                file.flush();
                ASSERT_EQ(::fstat(file.handle(), &now), 0);
            } while (now.st_ctim.tv_sec == checked.st_ctim.tv_sec && now.st_ctim.tv_nsec == checked.st_ctim.tv_nsec
                && !limit.hasExpired());
        };
    };
    const QList<Case> cases {
        { "a file inside moved aside for a link", QStringLiteral("folder"),
            moveAsideForALink(QStringLiteral("folder/a.txt")),
            QStringLiteral("a.txt changed after it was checked. Secure Delete stopped."), QStringLiteral("aside.txt") },
        { "the chosen file moved aside for a link", QStringLiteral("chosen.txt"),
            moveAsideForALink(QStringLiteral("chosen.txt")),
            QStringLiteral("chosen.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("aside.txt") },
        { "a file inside removed for a link to another", QStringLiteral("folder"),
            [](TempTree &tree) {
                // Unlike the cases above, the link leads to a file that was never checked and must
                // not be written through it.
                QFile::remove(tree.path(QStringLiteral("folder/a.txt")));
                tree.writeFile(QStringLiteral("victim.txt"), "must survive");
                QFile::link(tree.path(QStringLiteral("victim.txt")), tree.path(QStringLiteral("folder/a.txt")));
            },
            QStringLiteral("a.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("victim.txt") },
        { "another file under the chosen name", QStringLiteral("chosen.txt"),
            [](TempTree &tree) {
                // The new file has the name, size and contents of the checked one, so none of
                // these can give the swap away.
                QFile::remove(tree.path(QStringLiteral("chosen.txt")));
                tree.writeFile(QStringLiteral("chosen.txt"), "must survive");
            },
            QStringLiteral("chosen.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("chosen.txt") },
        { "a file added to the folder", QStringLiteral("folder"),
            [](TempTree &tree) { tree.writeFile(QStringLiteral("folder/new.txt"), "must survive"); },
            QStringLiteral("new.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("folder/new.txt") },
        { "the chosen folder moved aside for an empty one", QStringLiteral("folder"),
            [](TempTree &tree) {
                // Going by the name alone, the erase would find an empty folder, remove it and
                // report success, while the data lives on under aside.
                QFile::rename(tree.path(QStringLiteral("folder")), tree.path(QStringLiteral("aside")));
                tree.makeFolder(QStringLiteral("folder"));
            },
            QStringLiteral("folder changed after it was checked. Secure Delete stopped."),
            QStringLiteral("aside/a.txt") },
        { "the chosen file rewritten in place", QStringLiteral("chosen.txt"),
            editInPlace(QStringLiteral("chosen.txt"), {}),
            QStringLiteral("chosen.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("chosen.txt") },
        { "a file inside appended to", QStringLiteral("folder"), editInPlace(QStringLiteral("folder/a.txt"), " too"),
            QStringLiteral("a.txt changed after it was checked. Secure Delete stopped."),
            QStringLiteral("folder/a.txt"), "must survive too" },
    };
    // The swaps rename and remove files, so each case starts from a tree of its own holding both a
    // folder and a single file.
    for (const Case &c : cases) {
        TempTree tree;
        tree.writeFile(QStringLiteral("folder/a.txt"), kept);
        tree.writeFile(QStringLiteral("chosen.txt"), kept);
        EXPECT_EQ(eraseFailure(tree.path(c.chosen), [&] { c.swap(tree); }), c.expected) << c.description;
        EXPECT_EQ(tree.read(c.survivor), c.survivorContents) << c.description;
    }
}

// The folder of a chosen file swapped for a link to another folder after the check: the erase does
// not follow it to the same-named file there.
TEST(SecureErase, AFolderSwappedForALinkAfterTheCheckIsNotFollowed)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("chosen/secret.txt"), "checked");
    tree.writeFile(QStringLiteral("other/secret.txt"), "another folder's file");
    // Here the swap falls between resolving the target and calling secureDeleteItem, earlier than
    // the `afterCheck` hook could place it. The target must therefore remember more than a path to
    // look up again.
    const SecureEraseTarget target = resolveSecureEraseTarget(native(tree.path(QStringLiteral("chosen/secret.txt"))));
    ASSERT_TRUE(QFile::rename(tree.path(QStringLiteral("chosen")), tree.path(QStringLiteral("chosen-aside"))));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("other")), tree.path(QStringLiteral("chosen"))));

    EXPECT_EQ(failureOf([&] { secureDeleteItem(target); }),
        QStringLiteral("secret.txt changed after it was checked. Secure Delete stopped."));
    // The path chosen/secret.txt now leads to this file, so it is the one that would be lost if
    // the path were simply opened again.
    EXPECT_EQ(tree.read(QStringLiteral("other/secret.txt")), "another folder's file");
    EXPECT_EQ(tree.read(QStringLiteral("chosen-aside/secret.txt")), "checked");
}

// The overwrite reaches the file's blocks on ext4, all of them: after a secure delete the image
// holds none of the file's markers, which run to its last byte; after a plain removal it still does.
TEST(SecureErase, OverwriteReachesEveryBlockOfAnExt4Volume)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("SecureEraseBlocks"), 0);
    ASSERT_TRUE(disk.ready() && disk.mount());
    // The process id keeps the text apart from that of other runs, and the two different words let
    // both files be counted in the same image.
    const QByteArray erasedMarker = "CORVALENT-ERASED-MARKER-" + QByteArray::number(::getpid());
    const QByteArray removedMarker = "CORVALENT-REMOVED-MARKER-" + QByteArray::number(::getpid());
    // Past three chunks of the overwrite: a marker every 64 KiB and one ending at the last byte.
    const auto markedFile = [](const QByteArray &marker) {
        // 3 * 1'048'576 + 4097 is 3'149'825 bytes: three full chunks and a remainder that is one
        // byte longer than 4096.
        QByteArray contents = randomBytes(3 * 1'048'576 + 4097);
        // Markers start at 0, 65536 and so on up to 48 * 65536 = 3'145'728, which makes 49. The
        // one placed at the end brings the file to 50, the number the last expectation works out.
        // Replacing equal lengths leaves the size unchanged.
        for (qsizetype at = 0; at + marker.size() <= contents.size(); at += 65536)
            contents.replace(at, marker.size(), marker);
        contents.replace(contents.size() - marker.size(), marker.size(), marker);
        return contents;
    };
    const auto writeSynced = [&](const QString &name, const QByteArray &contents) {
        QFile file(disk.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Empties QFile's buffer into the kernel so that the fsync after it can force the data
        // onto the volume. Without both, the plainly removed file might never reach the image, and
        // its markers would be missing for the wrong reason.
        file.flush();
        ::fsync(file.handle());
    };
    writeSynced(QStringLiteral("erased.bin"), markedFile(erasedMarker));
    writeSynced(QStringLiteral("removed.bin"), markedFile(removedMarker));
    const QString failure = eraseFailure(disk.path() + QStringLiteral("/erased.bin"));
    // The counterpart to the erase: an ordinary removal frees the blocks but leaves their
    // contents, which proves that the search would find markers if they were there.
    QFile::remove(disk.path() + QStringLiteral("/removed.bin"));
    // The image is read as a plain file below, so the volume is unmounted first to have its
    // pending writes carried out.
    ASSERT_TRUE(disk.unmount());
    EXPECT_EQ(failure, QString());

    QFile file(disk.image());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count(erasedMarker), 0);
    // Every marker of the removed file is still there: the image shows what an overwrite left.
    EXPECT_EQ(bytes.count(removedMarker), (3 * 1'048'576 + 4097 - removedMarker.size()) / 65536 + 2);
}

// A bind mount inside the chosen folder shares the folder's device: the mount table finds it, and
// nothing of the folder or of what is bound there is written or removed.
TEST(SecureErase, ABindMountInsideRefusesTheItemBeforeAByteIsWritten)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("SecureEraseBind"), 0);
    ASSERT_TRUE(disk.ready() && disk.mount());
    const QString root = disk.path();
    struct Case {
        QString source, mountPoint; // relative to the volume
        QString expected;
    };
    const QList<Case> cases {
        { QStringLiteral("outside"), QStringLiteral("chosen/inner"),
            QStringLiteral("inner is on another mounted volume.") },
        { QStringLiteral("outside/data.txt"), QStringLiteral("chosen/deeper/bound.txt"),
            QStringLiteral("bound.txt is on another mounted volume.") },
    };
    for (const Case &c : cases) {
        // Creates the parent folders and truncates an existing file, so both cases begin with the
        // same contents.
        const auto write = [&](const QString &relative, const QByteArray &contents) {
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + relative).path());
            QFile file(root + QLatin1Char('/') + relative);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents);
        };
        write(QStringLiteral("outside/data.txt"), "outside's data");
        write(QStringLiteral("chosen/keep.txt"), "keep");
        // A bind mount needs a target of the same kind as its source: a file for a file, a folder
        // for a folder. Writing the empty file also creates chosen/deeper.
        if (c.source.endsWith(QStringLiteral(".txt")))
            write(c.mountPoint, {});
        else
            QDir().mkpath(root + QLatin1Char('/') + c.mountPoint);
        const QString mountPoint = root + QLatin1Char('/') + c.mountPoint;
        ASSERT_TRUE(runTool(QStringLiteral("/bin/mount"),
                        { QStringLiteral("--bind"), root + QLatin1Char('/') + c.source, mountPoint })
            == 0);
        const QString failure = eraseFailure(root + QStringLiteral("/chosen"));
        // Has to succeed before the test goes on: the clean-up at the end of the loop would
        // otherwise descend into the bound folder and delete the outside data.
        ASSERT_TRUE(unmountWhenFree(mountPoint));

        EXPECT_EQ(failure, c.expected) << c.mountPoint.toStdString();
        QFile outside(root + QStringLiteral("/outside/data.txt"));
        ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
        EXPECT_EQ(outside.readAll(), "outside's data") << c.mountPoint.toStdString();
        QFile keep(root + QStringLiteral("/chosen/keep.txt"));
        ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
        EXPECT_EQ(keep.readAll(), "keep") << c.mountPoint.toStdString();
        // Removes what the refused erase left, so the next case does not find the earlier mount
        // point inside the chosen folder.
        QDir(root + QStringLiteral("/chosen")).removeRecursively();
    }
}

// Data journalling leaves copies of the data in the journal: set as the file system's default (the
// mount table does not show it) it refuses the volume with that reason; set on one file (chattr +j)
// it refuses that file and a folder holding it, unchanged.
TEST(SecureErase, DataJournallingRefusesTheVolumeOrTheFile)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("SecureEraseJournal"), 0);
    ASSERT_TRUE(disk.ready());
    const QString journalRefusal = QStringLiteral(
        "Secure Delete is not offered on this EXT4 volume because it journals file data, which leaves copies in the "
        "file system's journal, so overwriting one file cannot be guaranteed.");
    // Sets the default option on the unmounted image, then mounts it and asks. Failures of the
    // setup come back as texts that match no expected answer, because ASSERT macros cannot be used
    // in a lambda that returns a value. A leading ^ makes tune2fs clear the option instead of
    // setting it.
    const auto eligibilityWithJournalling = [&](const char *option) {
        if (runTool(
                QStringLiteral("/sbin/tune2fs"), { QStringLiteral("-o"), QString::fromLatin1(option), disk.image() })
                != 0
            || !disk.mount() || !disk.makeRotational())
            return QStringLiteral("<could not mount>");
        QFile file(disk.path() + QStringLiteral("/secret.txt"));
        file.open(QIODevice::WriteOnly);
        file.write("secret");
        // `file` lives until the lambda returns, so it is closed by hand; an open handle would
        // make the unmount fail.
        file.close();
        // The default SecureEraseSystem is used here in place of the injected one, with the loop
        // volume as the subject.
        const QString answer = eligibility({ FileItem::local(file.fileName()) }, {});
        return disk.unmount() ? answer : QStringLiteral("<could not unmount>");
    };
    // The same volume is asked without, with and again without the option, so the refusal can be
    // put down to the option alone. The last call also resets it: the refusal after the next mount
    // must come from data=journal given at mount time.
    EXPECT_EQ(eligibilityWithJournalling("^journal_data"), QStringLiteral("<eligible>"));
    EXPECT_EQ(eligibilityWithJournalling("journal_data"), journalRefusal);
    ASSERT_EQ(eligibilityWithJournalling("^journal_data"), QStringLiteral("<eligible>"));
    ASSERT_TRUE(disk.mount(QStringLiteral("data=journal")) && disk.makeRotational());
    EXPECT_EQ(eligibility({ FileItem::local(disk.path() + QStringLiteral("/secret.txt")) }, {}), journalRefusal);
    ASSERT_TRUE(disk.unmount());

    // The attribute needs CAP_SYS_RESOURCE, which a container may not grant: set it on the image.
    const QString inode = QStringLiteral("set_inode_field /folder/journalled.txt flags 0x84000");
    ASSERT_TRUE(disk.mount());
    QDir().mkpath(disk.path() + QStringLiteral("/folder"));
    for (const char *name : { "folder/journalled.txt", "folder/plain.txt" }) {
        QFile file(disk.path() + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("journalled contents");
    }
    // debugfs writes to the image directly, so the volume must not be mounted meanwhile: the
    // kernel would hold its own copy of the inode.
    ASSERT_TRUE(disk.unmount());
    ASSERT_TRUE(
        runTool(QStringLiteral("/sbin/debugfs"), { QStringLiteral("-w"), QStringLiteral("-R"), inode, disk.image() })
        == 0);
    ASSERT_TRUE(disk.mount());
    const QString journalled = disk.path() + QStringLiteral("/folder/journalled.txt");
    {
        // Reads the attribute back through the mounted volume instead of relying on the exit code
        // alone. The block closes the file before the erase is tried.
        QFile file(journalled);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int flags = 0;
        ASSERT_EQ(::ioctl(file.handle(), FS_IOC_GETFLAGS, &flags), 0);
        ASSERT_NE(flags & FS_JOURNAL_DATA_FL, 0) << "debugfs did not set the attribute";
    }
    const QString refusal = QStringLiteral("journalled.txt is set to journal its data, which leaves copies in the file "
                                           "system's journal. Secure Delete cannot safely overwrite it.");
    // eraseFailure() does not go through eligibility(), so this refusal comes from the erase
    // itself, looking at the single file.
    EXPECT_EQ(eraseFailure(journalled), refusal);
    EXPECT_EQ(eraseFailure(disk.path() + QStringLiteral("/folder")), refusal);
    // plain.txt has no such attribute, but must survive too: one refused entry holds back the
    // whole folder.
    for (const char *name : { "folder/journalled.txt", "folder/plain.txt" }) {
        QFile file(disk.path() + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), "journalled contents") << name;
    }
}

// The folder holding an item may be reached through a link: the volume is the one the link leads
// to, and the erase works there. The chosen item itself is never followed.
TEST(SecureErase, AnItemReachedThroughALinkToAFolderIsCheckedAndErasedWhereItIs)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("SecureEraseLinked"), 0);
    // The volume must count as rotational, or eligibility would already be refused for the kind of
    // disk.
    ASSERT_TRUE(disk.ready() && disk.mount() && disk.makeRotational());
    QDir().mkpath(disk.path() + QStringLiteral("/documents"));
    QFile secret(disk.path() + QStringLiteral("/documents/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    TempTree tree;
    // The link lies in the temporary tree and its target on the loop volume, so the two sides have
    // different mounts.
    tree.makeLink(QStringLiteral("documents"), disk.path() + QStringLiteral("/documents"));
    const QString throughLink = tree.path(QStringLiteral("documents/secret.txt"));

    // Eligible only if the question is put to the volume behind the link, not to the one holding
    // the link.
    EXPECT_EQ(eligibility({ FileItem::local(throughLink) }, {}), QStringLiteral("<eligible>"));
    EXPECT_EQ(eraseFailure(throughLink), QString());
    // fileName() is the path on the volume itself, so this looks at the real file without going
    // through the link.
    EXPECT_FALSE(QFileInfo::exists(secret.fileName()));
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("documents"))).isSymLink());
}

TEST(SecureErase, ErrorTextsAreTheErrorsOwn)
{
    // The exit code is printed as it was given: 0 gets no special wording, and a negative value
    // keeps its sign.
    EXPECT_EQ(
        ArchiveExtractionError(QStringLiteral("bsdtar"), 1).message(), QStringLiteral("bsdtar failed (exit code 1)"));
    EXPECT_EQ(
        ArchiveExtractionError(QStringLiteral("unzip"), 0).message(), QStringLiteral("unzip failed (exit code 0)"));
    EXPECT_EQ(ArchiveExtractionError(QStringLiteral("zip"), -9).message(), QStringLiteral("zip failed (exit code -9)"));
    // An empty message stays empty, with no default text put in its place.
    EXPECT_EQ(SecureEraseError(QString()).message(), QString());
    EXPECT_EQ(ArchiveBrowseError(QStringLiteral("as given")).message(), QStringLiteral("as given"));
}
