/*
 * Exercises the checks that stand between an archive and the disk: the verdict on a listing, the
 * free-space limits, and the inspection of the tree an extraction has written. Listing tests craft
 * a tar entry by entry, hand it to examineArchive and compare the unsafe names and the expanded
 * size. Link tests build real links on disk; the chained ones go through the whole path from
 * makeExtractionJob to runExtractionJob. The last test extracts one archive twice, as root and as
 * an unprivileged user, and looks at owners and modes. Tests that touch files do so in TempTree
 * folders of their own.
 */
#include "operations/ArchiveChecks.h"
#include "operations/ArchiveExtraction.h"
#include "operations/EarlyExtraction.h"
#include "operations/OperationErrors.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using Type = CraftedEntry::Type;

TEST(ArchiveChecksTest, ListingsGiveTheUnsafeEntriesAndTheExpandedSize)
{
    TempTree tree;
    const QString hostile = tree.path(QStringLiteral("x.tar"));
    // "d/../../e" goes one level down and two up, so it ends beside the destination, while the
    // "./" of "./ok" leads nowhere and keeps that entry off the list. The expected names come back
    // as written and in archive order.
    craftArchive(hostile,
        { { "docs/", Type::dir }, { "docs/a.txt", Type::file, "abc" }, { "../a", Type::file, "1" },
            { "/b", Type::file, "22" }, { "./ok", Type::file, {}, 1000 }, { "d/../../e", Type::file },
            { "dev", Type::characterDevice } });
    const ArchiveExamination examination = examineArchive(hostile);
    EXPECT_EQ(examination.unsafeEntries,
        (QStringList { QStringLiteral("../a"), QStringLiteral("/b"), QStringLiteral("d/../../e") }));
    // Seven entries of a block each: what the disk gives even a one-byte file or a device.
    EXPECT_EQ(examination.expandedBytes, 7 * 4096);

    // Owner names with spaces cannot shift the size column: owners are listed as numbers.
    const QString plain = tree.path(QStringLiteral("plain.tar"));
    // 5000 bytes spill into a second 4096-byte block, so the expected size is 8192. If the spaces
    // in the owner name moved the columns, another field would be read as the size.
    tree.writeFile(QStringLiteral("src/f.txt"), QByteArray(5000, 'x'));
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("--uname"), QStringLiteral("a b c"), QStringLiteral("-cf"), plain,
                      QStringLiteral("f.txt") },
                  tree.path(QStringLiteral("src"))),
        0);
    EXPECT_EQ(examineArchive(plain).unsafeEntries, QStringList());
    EXPECT_EQ(examineArchive(plain).expandedBytes, 2 * 4096);

    // An archive without entries must give an empty list. It must not be taken for a listing that
    // failed, which gives one placeholder line instead.
    const QString empty = tree.path(QStringLiteral("empty.zip"));
    craftArchive(empty, {});
    EXPECT_EQ(examineArchive(empty).unsafeEntries, QStringList());
}

// Contents that fill the disk exactly still fit; a size or a free space that is not known blocks
// nothing.
TEST(ArchiveChecksTest, ASpaceShortageIsOnlyMoreThanIsFree)
{
    EXPECT_EQ(spaceShortage(qint64(100), qint64(100)), std::nullopt);
    EXPECT_EQ(spaceShortage(qint64(99), qint64(100)), std::nullopt);
    EXPECT_EQ(spaceShortage(qint64(101), qint64(100)),
        QStringLiteral("its contents need 101 bytes, more than the 100 bytes free on that disk"));
    // Not even 0 free bytes block an unknown size, and 1 TiB (1 << 40) passes when the free space
    // is unknown.
    EXPECT_EQ(spaceShortage(std::nullopt, qint64(0)), std::nullopt);
    EXPECT_EQ(spaceShortage(qint64(1) << 40, std::nullopt), std::nullopt);
}

// An early start needs a disk with 1 GiB free; it may then take four times the archive, at least
// 256 MiB and at most half of what is free.
TEST(ArchiveChecksTest, TheEarlyExtractionsAllowanceFollowsTheDiskAndTheArchive)
{
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 gib = qint64(1) << 30;
    // The rows walk through the limits one at a time. Four times 10 MiB is only 40 MiB, so the
    // floor lifts it to 256 MiB; four times 1 GiB is 4 GiB, well below half of 100 GiB, and
    // stands; four times 10 GiB is cut to 2 GiB, half of the 4 GiB free. In the last row four
    // times the archive does not fit in a qint64, so a plain multiplication would overflow before
    // the cap could apply.
    const struct {
        qint64 freeBytes;
        qint64 archiveBytes;
        std::optional<qint64> allowance;
    } cases[] = {
        { gib - 1, 10, std::nullopt },
        { gib, 10, 256 * mib },
        { 100 * gib, 10 * mib, 256 * mib },
        { 100 * gib, gib, 4 * gib },
        { 4 * gib, 10 * gib, 2 * gib },
        { 4 * gib, std::numeric_limits<qint64>::max() / 2, 2 * gib },
    };
    for (const auto &c : cases)
        EXPECT_EQ(earlyExtractionAllowance(c.freeBytes, c.archiveBytes), c.allowance)
            << c.freeBytes << " free, " << c.archiveBytes << " archived";
}

TEST(ArchiveChecksTest, AnUnreadableListingBlocksTheArchive)
{
    TempTree tree;
    // A failed listing is reported through the same list as unsafe names, as one sentence in place
    // of a path. A caller that blocks on a non-empty list therefore blocks here too.
    const QStringList placeholder { QStringLiteral("the archive listing could not be read") };
    // Not an archive at all.
    const QString text = tree.writeFile(QStringLiteral("notes.zip"), "just some text\n");
    EXPECT_EQ(examineArchive(text).unsafeEntries, placeholder);
    // The task must come to the same verdict as the direct call.
    EXPECT_EQ(awaitTask(archiveUnsafeEntries(QUrl::fromLocalFile(text))), placeholder);
    EXPECT_EQ(examineArchive(tree.path(QStringLiteral("missing.zip"))).unsafeEntries, placeholder);

    // A cut archive: bsdtar lists the entries it reaches, then ends with status 1.
    const QString whole = tree.path(QStringLiteral("whole.tar"));
    craftArchive(
        whole, { { "a.txt", Type::file, QByteArray(4000, 'a') }, { "b.txt", Type::file, QByteArray(4000, 'b') } });
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The cut at 3000 bytes falls inside the 4000 bytes of a.txt. Its name is harmless and can
    // still be listed, so the names alone would let the archive through; the exit status has to
    // count as well.
    ASSERT_TRUE(file.resize(3000));
    file.close();
    EXPECT_EQ(examineArchive(whole).unsafeEntries, placeholder);
}

TEST(ArchiveChecksTest, NamesThatAreNotPlainTextAreJudgedAsListed)
{
    TempTree tree;
    const QString archive = tree.path(QStringLiteral("names.tar"));
    // Written raw, the first name would spread over two lines of the listing, and the byte 0xff in
    // the second is not valid UTF-8.
    craftArchive(archive, { { "line\nfeed", Type::file, "1" }, { "byte\xff", Type::file, "2" } });
    // bsdtar writes both escaped ("line\nfeed", "byte\377"): neither climbs out.
    EXPECT_EQ(examineArchive(archive).unsafeEntries, QStringList());
}

TEST(ArchiveChecksTest, TreeCheckRefusesLinksOutAndSpecialFiles)
{
    // The links lie in root/deep, so ".." there means the root. "sub/../.." ends at the root and
    // is allowed; "sub/../../.." goes one step further and is refused. Neither "sub" nor "current"
    // exists in that folder, so a target is judged even when it leads to nothing.
    const struct {
        const char *name;
        QString target; // a link to this, or a FIFO when empty
        bool allowed;
    } cases[] = {
        { "lib", QStringLiteral("current/lib"), true },
        { "self", QStringLiteral("."), true },
        { "back", QStringLiteral("sub/../../.."), false },
        { "root", QStringLiteral("sub/../.."), true },
        { "up", QStringLiteral("../.."), false },
        { "abs", QStringLiteral("/etc"), false },
        { "pipe", QString(), false },
    };
    for (const auto &c : cases) {
        TempTree tree;
        const QString root = tree.makeFolder(QStringLiteral("root"));
        tree.writeFile(QStringLiteral("root/deep/er/still/file.txt"), "x");
        const QString entry = tree.path(QStringLiteral("root/deep/") + QLatin1String(c.name));
        if (c.target.isEmpty())
            ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0644), 0);
        else
            tree.makeLink(QStringLiteral("root/deep/") + QLatin1String(c.name), c.target);
        if (c.allowed) {
            EXPECT_NO_THROW(validateExtractedTree(QUrl::fromLocalFile(root), UnpackedFor::browsing)) << c.name;
            continue;
        }
        try {
            validateExtractedTree(QUrl::fromLocalFile(root), UnpackedFor::browsing);
            ADD_FAILURE() << c.name << " passed";
        } catch (const ArchiveBrowseError &error) {
            // The message must name the entry by its last component alone. The space after the
            // name makes sure that the whole name is matched, not just the start of a longer one.
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("Archive browsing was blocked because ") + QLatin1String(c.name) + QLatin1Char(' ')))
                << error.message().toStdString();
        }
    }

    // An absolute link into the root, and one to the root itself, stay.
    TempTree tree;
    const QString root = tree.makeFolder(QStringLiteral("root"));
    // Nothing exists at a/b: the link dangles, but it points inside the root, and that is what
    // counts.
    tree.makeLink(QStringLiteral("root/in"), root + QStringLiteral("/a/b"));
    tree.makeLink(QStringLiteral("root/top"), root);
    EXPECT_NO_THROW(validateExtractedTree(QUrl::fromLocalFile(root), UnpackedFor::browsing));
}

// Reading targets as text is not enough here. "r/.." looks like the folder itself, but "r" is a
// link to the folder, so the ".." after it climbs to the folder's parent; "sub/up/.." gets out the
// same way. In the chain that stays, "b" goes through "a" to sub, into inner and back, and ends at
// sub/file.txt. The loop leads nowhere, so it cannot lead outside and is allowed.
TEST(ArchiveChecksTest, ChainsOfLinksAreFollowedInsideTheExtractedFolder)
{
    // Each archive is made by bsdtar from real links; the extraction's folder is "x" beside "x-1".
    const struct {
        const char *what;
        QList<std::pair<QString, QString>> links; // name, target ("@" stands for the folder's path)
        bool allowed;
    } cases[] = {
        { "a chain that climbs through a link to its folder", { { "r", "." }, { "q", "r/.." }, { "q2", "q/.." } },
            false },
        { "a link to a folder's link up", { { "sub/up", ".." }, { "esc", "sub/up/.." } }, false },
        { "an absolute path through a link", { { "r", "." }, { "abs", "@/r/.." } }, false },
        { "a sibling whose name extends the folder's", { { "sib", "../x-1/secret" } }, false },
        { "a sibling by its absolute path", { { "sib", "@-1/secret" } }, false },
        { "a chain that stays", { { "a", "sub" }, { "b", "a/inner/../file.txt" }, { "c", "b" } }, true },
        { "a link to the folder itself", { { "r", "." }, { "in", "r/sub/file.txt" } }, true },
        { "a loop", { { "x1", "x2" }, { "x2", "x1/.." } }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString folder = tree.makeFolder(QStringLiteral("work"));
        // The path of "x-1" starts with the whole path of "x". A check that compared bare string
        // prefixes, without a separator after the folder's name, would take this file for one
        // inside the folder.
        tree.writeFile(QStringLiteral("work/x-1/secret"), "secret");
        const QString destination = folder + QStringLiteral("/x");
        tree.writeFile(QStringLiteral("src/sub/file.txt"), "inside");
        tree.makeFolder(QStringLiteral("src/sub/inner"));
        // "@/r/.." becomes an absolute path through the destination, and "@-1/secret" becomes
        // work/x-1/secret. The target is copied first because replace changes the string it is
        // called on.
        for (const auto &[name, target] : c.links)
            tree.makeLink(QStringLiteral("src/") + name, QString(target).replace(QLatin1Char('@'), destination));
        const QString archive = tree.path(QStringLiteral("x.tar"));
        // bsdtar stores the links themselves, not what they point to. The archive is written
        // outside src, so it does not become one of its own entries.
        ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"), { QStringLiteral("-cf"), archive, QStringLiteral(".") },
                      tree.path(QStringLiteral("src"))),
            0);
        QSet<QString> reserved;
        const ArchiveExtractionJob job
            = makeExtractionJob(QUrl::fromLocalFile(archive), QUrl::fromLocalFile(folder), reserved);
        // The absolute targets above were written for work/x before the job chose its folder. With
        // any other destination those rows would test nothing, so the test stops here.
        ASSERT_EQ(job.destination.toLocalFile(), destination);
        if (c.allowed) {
            EXPECT_NO_THROW(runExtractionJob(job, folder));
            EXPECT_EQ(fileBytes(destination + QStringLiteral("/sub/file.txt")), QByteArray("inside"));
            continue;
        }
        try {
            runExtractionJob(job, folder);
            ADD_FAILURE() << "extracted";
        } catch (const ArchiveBrowseError &error) {
            // An extraction job words its refusal differently from the browsing check in the test
            // above, though both throw ArchiveBrowseError.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Extraction was blocked because ")));
            EXPECT_TRUE(error.message().endsWith(QStringLiteral(" links outside the archive.")));
        }
        // A refusal has to take back the whole destination, not only the link at fault, and must
        // leave the neighbouring folder as it was.
        EXPECT_FALSE(QFileInfo::exists(destination)) << "the refused folder stayed";
        EXPECT_EQ(fileBytes(folder + QStringLiteral("/x-1/secret")), QByteArray("secret"));
    }
}

// bsdtar writes a control byte as a backslash escape, and a backslash also counts as a separator.
// Unless the escape is told apart from a real backslash, "\001name" would read as an absolute path
// and a harmless file would block its archive.
TEST(ArchiveChecksTest, EscapedNamesAreJudgedAsTheNamesTheyStandFor)
{
    const struct {
        QByteArray name;
        bool unsafe;
    } cases[] = {
        { "\x01name", false }, // listed "\001name"
        { "a/..\x01", false }, // listed "a/..\001", the escape last: no ".." and no backslash
        { "\x1b[1m", false },
        { "\ttab", false },
        { "\\etc\\x", true }, // a real backslash still reads as a separator
        { "..\\up", true },
        { "a\\..\\..\\b", true },
        { "\\\\server", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("names.tar"));
        craftArchive(archive, { { c.name, Type::file, "1" } });
        EXPECT_EQ(examineArchive(archive).unsafeEntries.size(), c.unsafe ? 1 : 0);
    }
}

namespace {

// Extracts `archive` (bytes) in a fresh folder as the process's user, and checks that every entry
// of it belongs to that user, with no set-id or sticky bit and nothing writable beyond umask 022.
void expectExtractedAsOwnOpenNowhere(const QByteArray &archive)
{
    TempTree tree;
    const QString made = tree.writeFile(QStringLiteral("owned.tar"), archive);
    const QString folder = tree.makeFolder(QStringLiteral("work"));
    QSet<QString> reserved;
    const ArchiveExtractionJob job
        = makeExtractionJob(QUrl::fromLocalFile(made), QUrl::fromLocalFile(folder), reserved);
    // The umask belongs to the whole process, so it is set to a known value for the extraction
    // only and then put back.
    const mode_t previous = ::umask(022);
    runExtractionJob(job, folder);
    ::umask(previous);
    for (const char *name : { "tool", "open", "shared", "shared/f.txt" }) {
        SCOPED_TRACE(name);
        // lstat describes the entry itself and does not follow links.
        struct stat info { };
        ASSERT_EQ(
            ::lstat(
                QFile::encodeName(job.destination.toLocalFile() + QLatin1Char('/') + QLatin1String(name)).constData(),
                &info),
            0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_gid, ::getegid());
        // 07000 covers the set-id and sticky bits, 022 writing by group and others. The fixture's
        // 06755 would leave 06000 here, 0777 would leave 022 and 03777 would leave 03022; a mode
        // such as 0755 leaves 0.
        EXPECT_EQ(info.st_mode & 07022, 0u);
    }
}

} // namespace

TEST(ArchiveChecksTest, AnExtractionKeepsNeitherForeignOwnersNorSetIdBits)
{
    // Only root can make the fixture, and only for root would bsdtar restore the owners and the
    // modes; every user gets the umask.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempTree tree;
    const QString tool = tree.writeFile(QStringLiteral("src/tool"), "#!/bin/sh\n");
    const QString open = tree.writeFile(QStringLiteral("src/open"), "anyone's");
    const QString shared = tree.makeFolder(QStringLiteral("src/shared"));
    tree.writeFile(QStringLiteral("src/shared/f.txt"), "f");
    for (const auto &[path, mode] :
        { std::pair { tool, 06755 }, std::pair { open, 0777 }, std::pair { shared, 03777 } }) {
        const QByteArray native = QFile::encodeName(path);
        // The owner is changed before the mode because Linux clears the set-id bits of an
        // executable file when its owner changes. In the other order 06755 would reach the archive
        // as 0755, and the test would prove nothing about those bits.
        ASSERT_EQ(::chown(native.constData(), 54321, 54321), 0);
        ASSERT_EQ(::chmod(native.constData(), mode_t(mode)), 0);
    }
    const QString archive = tree.path(QStringLiteral("owned.tar"));
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("-cf"), archive, QStringLiteral("tool"), QStringLiteral("open"),
                      QStringLiteral("shared") },
                  tree.path(QStringLiteral("src"))),
        0);
    // The archive is passed on as bytes, so each run writes a copy as its own user and needs no
    // access to this root-owned tree.
    const QByteArray bytes = fileBytes(archive);

    expectExtractedAsOwnOpenNowhere(bytes);
    runAsUnprivilegedUser([&bytes] { expectExtractedAsOwnOpenNowhere(bytes); });
}
