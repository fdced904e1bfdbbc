/*
 * Checks what is reported about an archive: its members' names and sizes, unsafe paths and
 * integrity, first from ArchiveInspector directly and then through ArchiveInspectorModel, which
 * does the work in the background. The archives are made in a temporary tree, either crafted
 * member by member, to get odd names and types, or with real tools such as tar, zip and bsdtar.
 * Names ending in .zip are read by unzip and the others by bsdtar, so some content is tried under
 * both kinds of name. The model's tests have to wait until it is no longer inspecting before they
 * read a result.
 */
#include "storage/ArchiveInspection.h"
#include "storage/ArchiveInspectorModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"

#include "storage/StorageTestSupport.h"
#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the listing's order and any duplicates, so a comparison also catches members that are
// moved or repeated.
QStringList names(const QList<ArchiveEntry> &entries)
{
    QStringList list;
    for (const ArchiveEntry &entry : entries)
        list << entry.name;
    return list;
}

QList<std::pair<QString, qint64>> namesAndSizes(const ArchiveInspection &inspection)
{
    QList<std::pair<QString, qint64>> list;
    for (const ArchiveEntry &entry : inspection.entries)
        list.append({ entry.name, entry.uncompressedBytes });
    return list;
}

// Goes by each entry's own flag and not by `unsafeEntryCount`, so that a test can check the one
// against the other.
QStringList unsafeNames(const ArchiveInspection &inspection)
{
    QStringList list;
    for (const ArchiveEntry &entry : inspection.entries) {
        if (entry.hasUnsafePath)
            list << entry.name;
    }
    return list;
}

} // namespace

TEST(ArchiveInspection, ZipMembersKeepTheirSpacesAndUnsafePathsAreMarked)
{
    TempTree tree;
    const QString archive = zipWith(tree, QStringLiteral("Backup.ZIP"),
        { { "../evil.txt", CraftedEntry::Type::file, "evil" }, { "/etc/hosts", CraftedEntry::Type::file, "h" },
            { "~/x", CraftedEntry::Type::file, "x" }, { "a/../b", CraftedEntry::Type::file, "b" },
            { "dir\\sub\\..\\f", CraftedEntry::Type::file, "f" }, { "a/..b", CraftedEntry::Type::file, "ab" },
            { "a..b/c", CraftedEntry::Type::file, "c" }, { "my  file.txt ", CraftedEntry::Type::file, "12345" },
            { "docs/", CraftedEntry::Type::dir }, { "docs", CraftedEntry::Type::file, "d" },
            { "made-on-windows\\", CraftedEntry::Type::file, "" } });
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    EXPECT_EQ(names(inspection.entries),
        (QStringList { "../evil.txt", "/etc/hosts", "~/x", "a/../b", "dir\\sub\\..\\f", "a/..b", "a..b/c",
            "my  file.txt ", "docs/", "docs", "made-on-windows\\" }));
    // A path is unsafe when it is absolute, starts with "~/" or has ".." as a whole part, with
    // backslashes parting it too. "a/../b" is marked although it ends up inside the folder, while
    // "a/..b" and "a..b/c" only have dots within a longer part.
    EXPECT_EQ(
        unsafeNames(inspection), (QStringList { "../evil.txt", "/etc/hosts", "~/x", "a/../b", "dir\\sub\\..\\f" }));
    EXPECT_EQ(inspection.unsafeEntryCount, 5);
    // Entry 7 is "my  file.txt ", with both its inner spaces and the one at its end kept.
    EXPECT_EQ(inspection.entries[7].uncompressedBytes, 5);
    EXPECT_EQ(inspection.totalUncompressedBytes, 4 + 1 + 1 + 1 + 1 + 2 + 1 + 5 + 0 + 1);
    // "docs/" and "docs" stay two entries, and the slash at the end is what makes the first a
    // folder.
    EXPECT_TRUE(inspection.entries[8].isDirectory);
    EXPECT_FALSE(inspection.entries[9].isDirectory);
    EXPECT_TRUE(inspection.entries[10].isDirectory) << "a name ending in a backslash is a folder's";
    // The id is the position in the listing, so it stays unique even where names repeat.
    for (qsizetype index = 0; index < inspection.entries.size(); ++index)
        EXPECT_EQ(inspection.entries[index].id, index);
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
}

TEST(ArchiveInspection, ALongListingTakenInWhileItIsWrittenLosesNoMember)
{
    // Long enough that unzip is still writing when its first lines are parsed.
    TempTree tree;
    QList<CraftedEntry> members;
    // Each name has two spaces in a row and letters beyond ASCII: index 29999 gives "dossier
    // 29/élément  29999.txt". The contents are the index in digits, so sizes run from 1 to 5
    // bytes.
    for (int index = 0; index < 30000; ++index)
        members.append({ QStringLiteral("dossier %1/élément  %2.txt").arg(index / 1000).arg(index).toUtf8(),
            CraftedEntry::Type::file, QByteArray::number(index) });
    const QString archive = tree.path(QStringLiteral("many.zip"));
    craftArchive(archive, members);
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    // Compared in order with the names zipEntryNames finds in the same file, so a line lost or cut
    // in two shows up where it happened.
    EXPECT_EQ(names(inspection.entries), zipEntryNames(archive));
    // An ASSERT, because the loop and the look at entry 29999 below rely on the size.
    ASSERT_EQ(inspection.entries.size(), 30000);
    qint64 total = 0;
    for (qsizetype index = 0; index < inspection.entries.size(); ++index) {
        ASSERT_EQ(inspection.entries[index].id, index);
        // Adds up the digits of all indexes: 10 × 1 + 90 × 2 + 900 × 3 + 9000 × 4 + 20000 × 5 =
        // 138890 bytes.
        total += QByteArray::number(index).size();
    }
    EXPECT_EQ(inspection.totalUncompressedBytes, total);
    EXPECT_EQ(inspection.entries[29999].name, QStringLiteral("dossier 29/élément  29999.txt"));
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
}

// Each tar made by GNU tar from real files lists its members in the order they were given. Owner
// and group names with spaces in them would shift the columns of a plain `bsdtar -tv`.
TEST(ArchiveInspection, BsdtarArchivesGiveEachMemberTheSizeBsdtarLists)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/notes.txt"), "notes");
    tree.writeFile(QStringLiteral("src/photos/a.jpg"), QByteArray(1000, 'a'));
    tree.writeFile(QStringLiteral("src/my dir/a b.txt"), "twelve bytes");
    // The link's own name holds " -> ", the mark a verbose listing puts between a link and its
    // target, so cutting at the first mark would give the wrong name.
    tree.makeLink(QStringLiteral("src/my dir/link -> x"), QStringLiteral("a b.txt"));
    tree.makeFolder(QStringLiteral("src/links"));
    // Makes a second name for the bytes of `a.jpg`. tar stores the name it meets later as a link
    // without data, so the order of `members` decides which of the two has the 1000 bytes.
    ASSERT_EQ(::link(QFile::encodeName(tree.path(QStringLiteral("src/photos/a.jpg"))).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("src/links/same.jpg"))).constData()),
        0);
    const QString source = tree.path(QStringLiteral("src"));
    const QStringList members { "notes.txt", "photos/a.jpg", "my dir/a b.txt", "my dir/link -> x", "links/same.jpg" };
    // A hard link's bytes are counted once, under the name met first; a link holds none.
    const QList<std::pair<QString, qint64>> expected { { "notes.txt", 5 }, { "photos/a.jpg", 1000 },
        { "my dir/a b.txt", 12 }, { "my dir/link -> x", 0 }, { "links/same.jpg", 0 } };
    // The same members, plain and gzipped: compression must change neither the names nor the
    // sizes.
    for (const auto &[option, name] : { std::pair { "-cf", "data.tar" }, std::pair { "-czf", "data.tar.gz" } }) {
        SCOPED_TRACE(name);
        const QString archive = tree.path(QLatin1String(name));
        ASSERT_EQ(runTool(QStringLiteral("tar"),
                      QStringList { QStringLiteral("--owner=Jane Doe:1234"), QStringLiteral("--group=Staff Group:99"),
                          QLatin1String(option), archive }
                          + members,
                      source),
            0);
        const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
        EXPECT_EQ(namesAndSizes(inspection), expected);
        // 5 + 1000 + 12 = 1017, with nothing added for the two links.
        EXPECT_EQ(inspection.totalUncompressedBytes, 1017);
        EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
        EXPECT_EQ(inspection.unsafeEntryCount, 0);
    }

    // A ZIP named otherwise goes to bsdtar too, which reads it and its sizes.
    const QString zip = zipWith(tree, QStringLiteral("zip-inside.zip"),
        { { "inner.txt", CraftedEntry::Type::file, "inner" }, { "more/", CraftedEntry::Type::dir } });
    // Only the name changes here, not a byte of the contents: the name decides which tool reads
    // the file.
    ASSERT_TRUE(QFile::rename(zip, tree.path(QStringLiteral("zip-inside.bin"))));
    const ArchiveInspection renamed = ArchiveInspector::inspectArchive(tree.path(QStringLiteral("zip-inside.bin")));
    EXPECT_EQ(namesAndSizes(renamed), (QList<std::pair<QString, qint64>> { { "inner.txt", 5 }, { "more/", 0 } }));
    EXPECT_EQ(renamed.totalUncompressedBytes, 5);
}

// bsdtar writes a 7-Zip archive's names, stored as Unicode, only in a locale that can hold them:
// in the C locale it skipped "café.txt" and failed the test.
TEST(ArchiveInspection, NamesStoredAsUnicodeAreListedWhateverTheUsersLocale)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/café.txt"), QByteArray(300, 'c'));
    tree.writeFile(QStringLiteral("src/plain.txt"), "plain");
    const QString archive = tree.path(QStringLiteral("disk.7z"));
    ASSERT_EQ(runTool(QStringLiteral("bsdtar"),
                  { QStringLiteral("--format"), QStringLiteral("7zip"), QStringLiteral("-cf"), archive,
                      QStringLiteral("café.txt"), QStringLiteral("plain.txt") },
                  tree.path(QStringLiteral("src"))),
        0);
    // The tools inherit this process's environment, so in the "C" round the right names come out
    // only if the inspection does not simply pass the user's locale on.
    for (const char *locale : { "C.UTF-8", "C" }) {
        SCOPED_TRACE(locale);
        const QByteArray before = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        // The variable belongs to the whole test process, so it is put back at the end of each
        // round, also when an exception ends it.
        const auto restore = qScopeGuard([&] { qputenv("LC_ALL", before); });
        const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
        QList<std::pair<QString, qint64>> listed = namesAndSizes(inspection);
        // The order inside the 7-Zip archive is not what is tested, so the entries are sorted
        // before they are compared.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (QList<std::pair<QString, qint64>> { { "café.txt", 300 }, { "plain.txt", 5 } }));
        EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid) << inspection.integrityDetail.toStdString();
    }
}

// Names that hold what the verbose listing uses as columns and link marks, and entries that list
// no size of their own: each member keeps its own.
TEST(ArchiveInspection, NamesLikeColumnsOrLinksAndDevicesKeepTheirOwnSizes)
{
    TempTree tree;
    const QString archive = tree.path(QStringLiteral("odd.tar"));
    // For a link the fifth value is its target. "Jan  1 12:00 12345" reads like a date column and
    // a number, yet the member holds the 4 bytes of "four". For devices the verbose listing has
    // device numbers where a size would be, and these must not be taken for one.
    craftArchive(archive,
        { { "a -> b", CraftedEntry::Type::file, "1234567" }, { "c -> d", CraftedEntry::Type::symlink, {}, 0, "e -> f" },
            { "g link to h", CraftedEntry::Type::hardlink, {}, 0, "a -> b" },
            { "dev/null", CraftedEntry::Type::characterDevice }, { "dev/sda", CraftedEntry::Type::blockDevice },
            { "pipe", CraftedEntry::Type::fifo }, { "  spaced  name  ", CraftedEntry::Type::file, "xx" },
            { "line\nbreak", CraftedEntry::Type::file, "abc" },
            { "Jan  1 12:00 12345", CraftedEntry::Type::file, "four" },
            { "sep\u2028x.txt", CraftedEntry::Type::file, "12345" } });
    // U+2028 is the three bytes E2 80 A8 in UTF-8, which in octal are 342, 200 and 250: hence
    // "sep\\342\\200\\250x.txt" below. The size is still that of the contents, 5.
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    // bsdtar writes a line break, or any other character that does not print, as an escape.
    EXPECT_EQ(namesAndSizes(inspection),
        (QList<std::pair<QString, qint64>> { { "a -> b", 7 }, { "c -> d", 0 }, { "g link to h", 0 }, { "dev/null", 0 },
            { "dev/sda", 0 }, { "pipe", 0 }, { "  spaced  name  ", 2 }, { "line\\nbreak", 3 },
            { "Jan  1 12:00 12345", 4 }, { "sep\\342\\200\\250x.txt", 5 } }));
    // 7 + 2 + 3 + 4 + 5 = 21; the links, devices and pipe add nothing.
    EXPECT_EQ(inspection.totalUncompressedBytes, 21);
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
}

// Cut inside a member's bytes: the members read before the cut, with their sizes as listed, and
// the archive is damaged. Cut before its first member is read: the file could not be read.
TEST(ArchiveInspection, ACutArchiveKeepsTheMembersBeforeTheCutAndIsDamaged)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/first.txt"), QByteArray(600, 'a'));
    tree.writeFile(QStringLiteral("src/second.txt"), QByteArray(600, 'b'));
    tree.writeFile(QStringLiteral("src/large.bin"), QByteArray(50000, 'c'));
    const QString whole = tree.path(QStringLiteral("whole.tar"));
    ASSERT_EQ(runTool(QStringLiteral("tar"),
                  { QStringLiteral("-cf"), whole, QStringLiteral("first.txt"), QStringLiteral("second.txt"),
                      QStringLiteral("large.bin") },
                  tree.path(QStringLiteral("src"))),
        0);
    // tar works in blocks of 512 bytes. Each small file takes a header and two blocks, 1536 bytes,
    // so the header of `large.bin` begins at 3072 and its data at 3584. A cut at 30000 falls
    // inside that data.
    const QString cut = tree.writeFile(QStringLiteral("cut.tar"), tree.read(QStringLiteral("whole.tar")).first(30000));
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(cut);
    // `large.bin` is listed with all of its 50000 bytes, since the size stands in its header,
    // which lies before the cut.
    EXPECT_EQ(namesAndSizes(inspection),
        (QList<std::pair<QString, qint64>> { { "first.txt", 600 }, { "second.txt", 600 }, { "large.bin", 50000 } }));
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::invalid);
    EXPECT_TRUE(inspection.integrityDetail.contains(QStringLiteral("Truncated input file")))
        << inspection.integrityDetail.toStdString();

    const QString compressed = tree.path(QStringLiteral("whole.tar.gz"));
    ASSERT_EQ(runTool(QStringLiteral("gzip"), { QStringLiteral("-k"), whole }), 0);
    // gzip's fixed header takes 10 bytes, and the stored name "whole.tar" with its closing zero
    // takes 10 more, so the first 20 bytes hold no compressed data and no member can be read.
    const QString early
        = tree.writeFile(QStringLiteral("early.tar.gz"), tree.read(QStringLiteral("whole.tar.gz")).first(20));
    ASSERT_TRUE(QFile::exists(compressed));
    try {
        ArchiveInspector::inspectArchive(early);
        ADD_FAILURE() << "a cut archive was inspected";
    } catch (const AppError &error) {
        // The app's sentence comes first and the tool's own words follow after an empty line.
        EXPECT_EQ(error.message(),
            QStringLiteral("“early.tar.gz” could not be read as an archive.\n\n"
                           "bsdtar: Error opening archive: truncated gzip input"));
    }
}

TEST(ArchiveInspection, EmptyEncryptedAndDamagedZips)
{
    TempTree tree;
    // unzip calls an empty ZIP a warning (status 1): nothing is wrong with it.
    const QString empty = zipWith(tree, QStringLiteral("empty.zip"), {});
    const ArchiveInspection none = ArchiveInspector::inspectArchive(empty);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_EQ(none.totalUncompressedBytes, 0);
    EXPECT_EQ(none.integrity, ArchiveIntegrity::valid);

    tree.writeFile(QStringLiteral("secret/a.txt"), "top secret");
    tree.writeFile(QStringLiteral("secret/b.txt"), "also secret");
    const QString locked = tree.path(QStringLiteral("locked.zip"));
    // ZIP encryption covers the contents but not the names, so both members can be listed without
    // the password and only the test of their contents is held up.
    ASSERT_EQ(runTool(QStringLiteral("zip"),
                  { QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), locked, QStringLiteral("a.txt"),
                      QStringLiteral("b.txt") },
                  tree.path(QStringLiteral("secret"))),
        0);
    const ArchiveInspection encrypted = ArchiveInspector::inspectArchive(locked);
    EXPECT_EQ(names(encrypted.entries), (QStringList { "a.txt", "b.txt" }));
    EXPECT_EQ(encrypted.integrity, ArchiveIntegrity::encrypted);
    // The detail speaks of a password, a word the next archive has in a member's name.
    EXPECT_TRUE(encrypted.integrityDetail.contains(QStringLiteral("password")));

    // A damaged member named passwords.txt: damaged, not locked.
    const QString damaged = zipWith(tree, QStringLiteral("damaged.zip"),
        { { "passwords.txt", CraftedEntry::Type::file, QByteArray(4000, 'p') + "tail" } });
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // A ZIP member begins with a header of 30 bytes and then its name, 13 bytes here. Offset 40 is
    // therefore the first "t" of ".txt" and offset 45 lies past the name. The list of members at
    // the end of the file is untouched, so "passwords.txt" is still listed.
    bytes[40] = char(bytes[40] ^ 0x55);
    bytes[45] = char(bytes[45] ^ 0x55);
    // readAll() left the position at the end; without going back, the changed bytes would be added
    // after the old ones.
    file.seek(0);
    file.write(bytes);
    // Closing writes out what is still buffered, before another process reads the file.
    file.close();
    const ArchiveInspection broken = ArchiveInspector::inspectArchive(damaged);
    EXPECT_EQ(names(broken.entries), QStringList { QStringLiteral("passwords.txt") });
    // The member's name may turn up in the tool's complaint, so finding "password" there is not
    // enough to call the archive encrypted.
    EXPECT_EQ(broken.integrity, ArchiveIntegrity::invalid);
    EXPECT_FALSE(broken.integrityDetail.isEmpty());
}

// Text and random bytes, under a name that goes to unzip or to bsdtar: the app's sentence, never the
// tool's own words.
TEST(ArchiveInspection, AFileThatIsNoArchiveIsSaidSoInTheAppsWords)
{
    TempTree tree;
    QByteArray noise(8192, '\0');
    // A fixed seed gives the same noise in every run. The buffer is filled as 8192 / 4 = 2048
    // numbers of 32 bits.
    QRandomGenerator(20240101).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    for (const char *name : { "notes.txt", "noise.bin", "notes.zip", "noise.zip" }) {
        SCOPED_TRACE(name);
        // The start of the name picks the contents and its ending the tool, so the four names
        // cover both contents with both tools.
        const QString path = tree.writeFile(
            QString::fromLatin1(name), QByteArrayView(name).startsWith("notes") ? "just some text\n" : noise);
        try {
            ArchiveInspector::inspectArchive(path);
            ADD_FAILURE() << "no archive was inspected";
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("Archive Inspector cannot read “%1”: it is not an archive, or not of a kind it knows.")
                    .arg(QLatin1String(name)));
        }
    }
    // `notes.zip` is left over from the loop. With a callback that answers false the inspection
    // ends as cancelled, and not with the message about the file being no archive.
    EXPECT_THROW(
        ArchiveInspector::inspectArchive(tree.path(QStringLiteral("notes.zip")), [] { return false; }), CancelledError);
}

TEST(ArchiveInspectorModel, FilterFoldsCaseAndTrimsTheQuery)
{
    TempTree tree;
    const QString archive = zipWith(tree, QStringLiteral("pics.zip"),
        { { "icon.png", CraftedEntry::Type::file, "i" }, { "Photos/IMG.PNG", CraftedEntry::Type::file, "p" },
            { "Résumé.pdf", CraftedEntry::Type::file, "r" }, { "notes.txt", CraftedEntry::Type::file, "n" } });
    ArchiveInspectorModel model(QUrl::fromLocalFile(archive));
    // Before any inspection there are no entries to filter, and asking for them is allowed.
    EXPECT_TRUE(model.filteredEntries().isEmpty());
    model.inspect();
    // inspect() only starts the work; the result arrives while waitUntil waits.
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    ASSERT_TRUE(model.inspection());
    // "  PNG " is trimmed and matched without regard to case, so it finds both "icon.png" and
    // "Photos/IMG.PNG". A query of spaces alone filters nothing out, and "resume" finds
    // "Résumé.pdf", so accents are folded as well. Matches keep the archive's order.
    const std::pair<QString, QStringList> cases[] = {
        { QStringLiteral("  PNG "), { "icon.png", "Photos/IMG.PNG" } },
        { QStringLiteral("  "), { "icon.png", "Photos/IMG.PNG", "Résumé.pdf", "notes.txt" } },
        { QStringLiteral("resume"), { "Résumé.pdf" } },
        { QStringLiteral("zzz"), {} },
    };
    for (const auto &[query, expected] : cases) {
        model.setQuery(query);
        EXPECT_EQ(names(model.filteredEntries()), expected) << query.toStdString();
    }
}

TEST(ArchiveInspectorModel, FailuresClearTheResultAndOnlyTheLatestRequestLands)
{
    TempTree tree;
    const QString first = zipWith(tree, QStringLiteral("first.zip"), { { "one.txt", CraftedEntry::Type::file, "1" } });
    const QString second
        = zipWith(tree, QStringLiteral("second.zip"), { { "two.txt", CraftedEntry::Type::file, "2" } });
    const QString fake = tree.writeFile(QStringLiteral("fake.zip"), "plain text");
    ArchiveInspectorModel model;
    model.inspect(); // no archive: nothing happens
    EXPECT_FALSE(model.isInspecting());

    int results = 0;
    // Connected after the call without an archive, so `results` counts only the two requests
    // below.
    QObject::connect(&model, &ArchiveInspectorModel::inspectionChanged, [&] { ++results; });
    model.inspectArchiveAt(QUrl::fromLocalFile(first));
    // Asked for while the first inspection is still under way: this request replaces it, and the
    // first result must not be shown even if it is ready sooner.
    model.inspectArchiveAt(QUrl::fromLocalFile(second));
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    // The model stops inspecting when the latest request is done, but the replaced one may still
    // be running. Counting before it has settled could miss a result that lands late.
    ASSERT_TRUE(detachedWorkSettled());
    EXPECT_EQ(results, 1);
    EXPECT_EQ(names(model.inspection()->entries), QStringList { QStringLiteral("two.txt") });

    model.inspectArchiveAt(QUrl::fromLocalFile(fake));
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    // A failed inspection removes the earlier result, "two.txt" here, whereas a cancelled one
    // keeps it, as the next test shows.
    EXPECT_FALSE(model.inspection());
    EXPECT_EQ(model.errorMessage(),
        QStringLiteral("Archive Inspector cannot read “fake.zip”: it is not an archive, or not of a kind it knows."));
}

TEST(ArchiveInspectorModel, CancelKillsTheToolAndKeepsTheEarlierResult)
{
    TempTree tree;
    const QString small = zipWith(tree, QStringLiteral("small.zip"), { { "a.txt", CraftedEntry::Type::file, "a" } });
    ArchiveInspectorModel model(QUrl::fromLocalFile(small));
    model.inspect();
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    // This result has to be there first, as it is what both cancelled rounds below must leave in
    // place.
    ASSERT_TRUE(model.inspection());

    // A pipe named like an archive: the listing and the test both wait on it until they are killed.
    const struct {
        const char *name;
        // The beginnings of the command lines to look for; the pipe's path is added to each. The
        // listing and the test run side by side, so both are expected at once.
        QStringList runs;
    } pipes[] = {
        { "stalled.zip", { "unzip -l ", "unzip -tqq " } },
        { "stalled.tar", { "bsdtar -tf ", "bsdtar --numeric-owner -tvf " } },
    };
    for (const auto &[name, runs] : pipes) {
        SCOPED_TRACE(name);
        const QString pipe = tree.path(QLatin1String(name));
        // Opening a pipe for reading blocks until something opens it for writing, which nothing
        // here does, so the tools cannot end by themselves.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Counts how many of the expected commands are alive. pgrep -f searches whole command
        // lines and exits with 0 on a match; the path in this test's own tree keeps other runs of
        // the tools out of the count.
        const auto running = [&] {
            return std::count_if(runs.begin(), runs.end(), [&](const QString &run) {
                return runTool(QStringLiteral("pgrep"), { QStringLiteral("-f"), run + pipe }) == 0;
            });
        };
        model.inspectArchiveAt(QUrl::fromLocalFile(pipe));
        // Both tools must be up before the cancel, or the check that they are gone would prove
        // nothing.
        ASSERT_TRUE(waitUntil([&] { return running() == runs.size(); }));
        model.cancelInspection();
        // The model is free as soon as cancelInspection() returns, while the processes may take a
        // moment longer to go, which is why the next check waits.
        EXPECT_FALSE(model.isInspecting());
        EXPECT_TRUE(waitUntil([&] { return running() == 0; }));
        // A killed tool looks like a failed one to the work that waits for it. Once that work has
        // settled, nothing can still replace the result or set an error, so the checks below are
        // final.
        ASSERT_TRUE(detachedWorkSettled());
        ASSERT_TRUE(model.inspection());
        EXPECT_EQ(names(model.inspection()->entries), QStringList { QStringLiteral("a.txt") });
        EXPECT_TRUE(model.errorMessage().isEmpty());
    }
}
