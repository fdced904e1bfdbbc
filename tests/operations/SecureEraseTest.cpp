#include "operations/SecureErase.h"
#include "operations/OperationErrors.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString eraseFailure(const QString &path, const std::function<void()> &afterCheck = {})
{
    try {
        secureDeleteItem(native(path), afterCheck);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A mount table and a sysfs tree of the test's own, both describing the file system that holds the
// test's temporary folder, with the type, options and disk kind a case asks for.
class InjectedSystem {
public:
    InjectedSystem()
    {
        struct stat info { };
        ::lstat(native(m_tree.path()).constData(), &info);
        m_major = ::major(info.st_dev);
        m_minor = ::minor(info.st_dev);
        m_tree.makeFolder(QStringLiteral("sys/block/sda/sda1"));
        m_tree.writeFile(QStringLiteral("sys/block/sda/sda1/partition"), "1\n");
        m_tree.makeFolder(QStringLiteral("sys/dev/block"));
        m_tree.makeLink(
            QStringLiteral("sys/dev/block/%1:%2").arg(m_major).arg(m_minor), QStringLiteral("../../block/sda/sda1"));
    }

    void describe(const QString &type, const QString &mountOptions = QStringLiteral("rw,relatime"),
        const QString &superOptions = QStringLiteral("rw"))
    {
        // A bogus entry of another device first: the lookup must go by device, not by path alone.
        const QString table = QStringLiteral("20 1 0:99 / / rw - tmpfs tmpfs rw\n"
                                             "21 1 %1:%2 / / %3 - %4 /dev/sda1 %5\n")
                                  .arg(m_major)
                                  .arg(m_minor)
                                  .arg(mountOptions, type, superOptions);
        m_tree.writeFile(QStringLiteral("mountinfo"), table.toUtf8());
    }
    void setRotational(const QByteArray &value)
    {
        m_tree.makeFolder(QStringLiteral("sys/block/sda/queue"));
        m_tree.writeFile(QStringLiteral("sys/block/sda/queue/rotational"), value);
    }
    SecureEraseSystem system() const
    {
        SecureEraseSystem system;
        system.mountTablePath = m_tree.path(QStringLiteral("mountinfo"));
        system.sysfsRoot = m_tree.path(QStringLiteral("sys"));
        return system;
    }
    FileItem item(const QString &name) { return FileItem::local(m_tree.writeFile(name, "x")); }

private:
    TempTree m_tree;
    unsigned m_major = 0;
    unsigned m_minor = 0;
};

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
    struct Case {
        QString type, mountOptions, superOptions;
        QByteArray rotational; // empty: no queue/rotational file
        QString expected;
    };
    const QString rw = QStringLiteral("rw,relatime");
    const QList<Case> cases {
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
            QStringLiteral("Secure Delete is not offered on EXT4") + typeTail },
        { QStringLiteral("ext4"), QStringLiteral("ro,relatime"), QStringLiteral("ro"), "1\n",
            QStringLiteral("The selected volume is read-only.") },
        { QStringLiteral("fuse.sshfs"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is only available on a local volume.") },
        { QStringLiteral("nfs4"), rw, QStringLiteral("rw"), "1\n",
            QStringLiteral("Secure Delete is only available on a local volume.") },
    };
    for (const Case &c : cases) {
        injected.describe(c.type, c.mountOptions, c.superOptions);
        if (!c.rotational.isEmpty())
            injected.setRotational(c.rotational);
        else
            QFile::remove(injected.system().sysfsRoot + QStringLiteral("/block/sda/queue/rotational"));
        EXPECT_EQ(eligibility({ item }, injected.system()), c.expected)
            << c.type.toStdString() << " " << c.superOptions.toStdString();
    }

    EXPECT_EQ(eligibility({}, injected.system()), QStringLiteral("Select one or more local files first."));
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://u@example.org:22/x")), QStringLiteral("x"),
        false, false, 1, QDateTime::currentDateTimeUtc(), std::nullopt);
    EXPECT_EQ(eligibility({ item, remote }, injected.system()),
        QStringLiteral("Secure Delete is not available for SFTP files."));
}

TEST(SecureErase, ItemsOnOneMountAreProbedOnceAndTheKindIsCached)
{
    InjectedSystem injected;
    injected.describe(QStringLiteral("ext4"));
    injected.setRotational("1\n");
    int probes = 0;
    SecureEraseSystem system = injected.system();
    system.probe = [&](unsigned major, unsigned minor) {
        ++probes;
        return probeBlockDeviceMedia(system.sysfsRoot, major, minor);
    };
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
    tree.writeFile(QStringLiteral("big.bin"), randomBytes(1'048'577));
    tree.writeFile(QStringLiteral("empty"), {});
    tree.writeFile(QStringLiteral("folder/a.txt"), "a");
    tree.writeFile(QStringLiteral("folder/deeper/b.txt"), randomBytes(4096));
    tree.makeLink(QStringLiteral("folder/link"), tree.path(QStringLiteral("outside/target.txt")));
    tree.makeLink(QStringLiteral("chosen-link"), tree.path(QStringLiteral("outside/target.txt")));
    SocketFile socket(tree.path(QStringLiteral("folder/socket")));

    for (const char *name : { "big.bin", "empty", "folder", "chosen-link" }) {
        EXPECT_EQ(eraseFailure(tree.path(QString::fromUtf8(name))), QString()) << name;
        EXPECT_FALSE(QFileInfo::exists(tree.path(QString::fromUtf8(name)))) << name;
        EXPECT_FALSE(QFileInfo(tree.path(QString::fromUtf8(name))).isSymLink()) << name;
    }
    EXPECT_EQ(tree.read(QStringLiteral("outside/target.txt")), target);
}

TEST(SecureErase, HardLinksAndMountsInsideRefuseTheItemUnchanged)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("linked.txt"), "shared");
    ASSERT_EQ(::link(native(tree.path(QStringLiteral("linked.txt"))).constData(),
                  native(tree.path(QStringLiteral("second-name.txt"))).constData()),
        0);
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("linked.txt"))),
        QStringLiteral("linked.txt has other hard links. Secure Delete cannot safely overwrite it."));
    EXPECT_EQ(tree.read(QStringLiteral("second-name.txt")), "shared");

    tree.writeFile(QStringLiteral("folder/first.txt"), "first");
    ASSERT_EQ(::link(native(tree.path(QStringLiteral("linked.txt"))).constData(),
                  native(tree.path(QStringLiteral("folder/z-linked.txt"))).constData()),
        0);
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("folder"))),
        QStringLiteral("z-linked.txt has other hard links. Secure Delete cannot safely overwrite it."));
    EXPECT_EQ(tree.read(QStringLiteral("folder/first.txt")), "first");

    ASSERT_EQ(::geteuid(), 0u) << "mounting a file system inside the folder needs root";
    tree.writeFile(QStringLiteral("mounted/keep.txt"), "keep");
    tree.makeFolder(QStringLiteral("mounted/inner"));
    const QByteArray inner = native(tree.path(QStringLiteral("mounted/inner")));
    ASSERT_EQ(::mount("tmpfs", inner.constData(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
    QFile(tree.path(QStringLiteral("mounted/inner/on-tmpfs.txt"))).open(QIODevice::WriteOnly);
    const QString failure = eraseFailure(tree.path(QStringLiteral("mounted")));
    ::umount2(inner.constData(), MNT_DETACH);
    EXPECT_EQ(failure, QStringLiteral("inner is on another mounted volume."));
    EXPECT_EQ(tree.read(QStringLiteral("mounted/keep.txt")), "keep");
}

TEST(SecureErase, AnEntrySwappedAfterTheCheckIsNeverWrittenThrough)
{
    TempTree tree;
    const QByteArray victim = "must survive";
    tree.writeFile(QStringLiteral("victim.txt"), victim);
    tree.writeFile(QStringLiteral("folder/a.txt"), "a");
    const QString a = tree.path(QStringLiteral("folder/a.txt"));
    // A link swapped in: removed as a link; what it points to is not touched.
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("folder")),
                  [&] {
                      QFile::remove(a);
                      QFile::link(tree.path(QStringLiteral("victim.txt")), a);
                  }),
        QString());
    EXPECT_EQ(tree.read(QStringLiteral("victim.txt")), victim);

    // Another file under the checked name: refused before a byte is written to it.
    tree.writeFile(QStringLiteral("chosen.txt"), "checked");
    EXPECT_EQ(eraseFailure(tree.path(QStringLiteral("chosen.txt")),
                  [&] {
                      QFile::remove(tree.path(QStringLiteral("chosen.txt")));
                      tree.writeFile(QStringLiteral("chosen.txt"), victim);
                  }),
        QStringLiteral("chosen.txt changed after it was checked. Secure Delete stopped."));
    EXPECT_EQ(tree.read(QStringLiteral("chosen.txt")), victim);
}

// The overwrite reaches the file's blocks on ext4: after a secure delete the image no longer holds
// the file's marker, after a plain removal it still does.
TEST(SecureErase, OverwriteReachesTheBlocksOfAnExt4Volume)
{
    ASSERT_EQ(::geteuid(), 0u) << "loop-mounting an image needs root";
    TempTree tree;
    const QString image = tree.path(QStringLiteral("volume.img"));
    const QString mountPoint = tree.makeFolder(QStringLiteral("mnt"));
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    };
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/truncate"), { QStringLiteral("-s"), QStringLiteral("32M"), image }));
    ASSERT_TRUE(run(QStringLiteral("/sbin/mkfs.ext4"), { QStringLiteral("-q"), QStringLiteral("-F"), image }));

    const auto markedFile = [](const QByteArray &marker) {
        QByteArray contents = randomBytes(1'048'577);
        for (qsizetype at = 0; at + marker.size() <= contents.size(); at += 65536)
            contents.replace(at, marker.size(), marker);
        return contents;
    };
    const QByteArray erasedMarker = "CORVALENT-ERASED-MARKER-" + QByteArray::number(::getpid());
    const QByteArray removedMarker = "CORVALENT-REMOVED-MARKER-" + QByteArray::number(::getpid());

    ASSERT_TRUE(run(QStringLiteral("/bin/mount"), { QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint }));
    const auto writeSynced = [&](const QString &name, const QByteArray &contents) {
        QFile file(mountPoint + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.flush();
        ::fsync(file.handle());
    };
    writeSynced(QStringLiteral("erased.bin"), markedFile(erasedMarker));
    writeSynced(QStringLiteral("removed.bin"), markedFile(removedMarker));
    const QString failure = eraseFailure(mountPoint + QStringLiteral("/erased.bin"));
    QFile::remove(mountPoint + QStringLiteral("/removed.bin"));
    ASSERT_TRUE(run(QStringLiteral("/bin/umount"), { mountPoint }));
    EXPECT_EQ(failure, QString());

    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(erasedMarker));
    EXPECT_TRUE(bytes.contains(removedMarker));
}

TEST(SecureErase, ErrorTextsAreTheErrorsOwn)
{
    EXPECT_EQ(
        ArchiveExtractionError(QStringLiteral("bsdtar"), 1).message(), QStringLiteral("bsdtar failed (exit code 1)"));
    EXPECT_EQ(
        ArchiveExtractionError(QStringLiteral("unzip"), 0).message(), QStringLiteral("unzip failed (exit code 0)"));
    EXPECT_EQ(ArchiveExtractionError(QStringLiteral("zip"), -9).message(), QStringLiteral("zip failed (exit code -9)"));
    EXPECT_EQ(SecureEraseError(QString()).message(), QString());
    EXPECT_EQ(ArchiveBrowseError(QStringLiteral("as given")).message(), QStringLiteral("as given"));
}
