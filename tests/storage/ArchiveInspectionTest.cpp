#include "storage/ArchiveInspection.h"
#include "storage/ArchiveInspectorModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"

#include "storage/StorageTestSupport.h"
#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList names(const QList<ArchiveEntry> &entries)
{
    QStringList list;
    for (const ArchiveEntry &entry : entries)
        list << entry.name;
    return list;
}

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
            { "docs/", CraftedEntry::Type::dir }, { "docs", CraftedEntry::Type::file, "d" } });
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    EXPECT_EQ(names(inspection.entries),
        (QStringList { "../evil.txt", "/etc/hosts", "~/x", "a/../b", "dir\\sub\\..\\f", "a/..b", "a..b/c",
            "my  file.txt ", "docs/", "docs" }));
    EXPECT_EQ(
        unsafeNames(inspection), (QStringList { "../evil.txt", "/etc/hosts", "~/x", "a/../b", "dir\\sub\\..\\f" }));
    EXPECT_EQ(inspection.unsafeEntryCount, 5);
    EXPECT_EQ(inspection.entries[7].uncompressedBytes, 5);
    EXPECT_EQ(inspection.totalUncompressedBytes, 4 + 1 + 1 + 1 + 1 + 2 + 1 + 5 + 0 + 1);
    EXPECT_TRUE(inspection.entries[8].isDirectory);
    EXPECT_FALSE(inspection.entries[9].isDirectory);
    for (qsizetype index = 0; index < inspection.entries.size(); ++index)
        EXPECT_EQ(inspection.entries[index].id, index);
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
}

TEST(ArchiveInspection, ALongListingTakenInWhileItIsWrittenLosesNoMember)
{
    // Long enough that unzip is still writing when its first lines are parsed.
    TempTree tree;
    QList<CraftedEntry> members;
    for (int index = 0; index < 30000; ++index)
        members.append({ QStringLiteral("dossier %1/élément  %2.txt").arg(index / 1000).arg(index).toUtf8(),
            CraftedEntry::Type::file, QByteArray::number(index) });
    const QString archive = tree.path(QStringLiteral("many.zip"));
    craftArchive(archive, members);
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    EXPECT_EQ(names(inspection.entries), zipEntryNames(archive));
    ASSERT_EQ(inspection.entries.size(), 30000);
    qint64 total = 0;
    for (qsizetype index = 0; index < inspection.entries.size(); ++index) {
        ASSERT_EQ(inspection.entries[index].id, index);
        total += QByteArray::number(index).size();
    }
    EXPECT_EQ(inspection.totalUncompressedBytes, total);
    EXPECT_EQ(inspection.entries[29999].name, QStringLiteral("dossier 29/élément  29999.txt"));
    EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid);
}

TEST(ArchiveInspection, OtherArchivesAreListedByBsdtarWithoutSizes)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/photos/a.jpg"), QByteArray(1000, 'a'));
    tree.writeFile(QStringLiteral("src/notes.txt"), "notes");
    const QString source = tree.path(QStringLiteral("src"));
    const QStringList archives { tree.path(QStringLiteral("data.tar.gz")), tree.path(QStringLiteral("disk.7z")),
        tree.path(QStringLiteral("plain")) };
    ASSERT_EQ(
        runTool(QStringLiteral("tar"),
            { QStringLiteral("-czf"), archives[0], QStringLiteral("photos"), QStringLiteral("notes.txt") }, source),
        0);
    ASSERT_EQ(runTool(QStringLiteral("bsdtar"),
                  { QStringLiteral("--format"), QStringLiteral("7zip"), QStringLiteral("-cf"), archives[1],
                      QStringLiteral("photos"), QStringLiteral("notes.txt") },
                  source),
        0);
    ASSERT_EQ(
        runTool(QStringLiteral("tar"), { QStringLiteral("-cf"), archives[2], QStringLiteral("notes.txt") }, source), 0);
    for (const QString &archive : archives) {
        const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
        EXPECT_TRUE(names(inspection.entries).contains(QStringLiteral("notes.txt"))) << archive.toStdString();
        EXPECT_EQ(inspection.totalUncompressedBytes, 0);
        EXPECT_EQ(inspection.integrity, ArchiveIntegrity::valid) << archive.toStdString();
        EXPECT_EQ(inspection.unsafeEntryCount, 0);
    }
    // A ZIP named otherwise goes to bsdtar too, which reads it.
    const QString zip
        = zipWith(tree, QStringLiteral("zip-inside.zip"), { { "inner.txt", CraftedEntry::Type::file, "i" } });
    ASSERT_TRUE(QFile::rename(zip, tree.path(QStringLiteral("zip-inside.bin"))));
    const ArchiveInspection renamed = ArchiveInspector::inspectArchive(tree.path(QStringLiteral("zip-inside.bin")));
    EXPECT_EQ(names(renamed.entries), QStringList { QStringLiteral("inner.txt") });
    EXPECT_EQ(renamed.totalUncompressedBytes, 0);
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
    ASSERT_EQ(runTool(QStringLiteral("zip"),
                  { QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), locked, QStringLiteral("a.txt"),
                      QStringLiteral("b.txt") },
                  tree.path(QStringLiteral("secret"))),
        0);
    const ArchiveInspection encrypted = ArchiveInspector::inspectArchive(locked);
    EXPECT_EQ(names(encrypted.entries), (QStringList { "a.txt", "b.txt" }));
    EXPECT_EQ(encrypted.integrity, ArchiveIntegrity::encrypted);
    EXPECT_TRUE(encrypted.integrityDetail.contains(QStringLiteral("password")));

    // A damaged member named passwords.txt: damaged, not locked.
    const QString damaged = zipWith(tree, QStringLiteral("damaged.zip"),
        { { "passwords.txt", CraftedEntry::Type::file, QByteArray(4000, 'p') + "tail" } });
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[40] = char(bytes[40] ^ 0x55);
    bytes[45] = char(bytes[45] ^ 0x55);
    file.seek(0);
    file.write(bytes);
    file.close();
    const ArchiveInspection broken = ArchiveInspector::inspectArchive(damaged);
    EXPECT_EQ(names(broken.entries), QStringList { QStringLiteral("passwords.txt") });
    EXPECT_EQ(broken.integrity, ArchiveIntegrity::invalid);
    EXPECT_FALSE(broken.integrityDetail.isEmpty());
}

TEST(ArchiveInspection, AFileThatIsNoArchiveFailsWithTheToolsText)
{
    TempTree tree;
    const QString fake = tree.writeFile(QStringLiteral("notes.zip"), "just some text, not a ZIP\n");
    try {
        ArchiveInspector::inspectArchive(fake);
        ADD_FAILURE() << "a text file was inspected";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("End-of-central-directory signature not found")))
            << error.what();
    }
    EXPECT_THROW(ArchiveInspector::inspectArchive(fake, [] { return false; }), CancelledError);
}

TEST(ArchiveInspectorModel, FilterFoldsCaseAndTrimsTheQuery)
{
    TempTree tree;
    const QString archive = zipWith(tree, QStringLiteral("pics.zip"),
        { { "icon.png", CraftedEntry::Type::file, "i" }, { "Photos/IMG.PNG", CraftedEntry::Type::file, "p" },
            { "Résumé.pdf", CraftedEntry::Type::file, "r" }, { "notes.txt", CraftedEntry::Type::file, "n" } });
    ArchiveInspectorModel model(QUrl::fromLocalFile(archive));
    EXPECT_TRUE(model.filteredEntries().isEmpty());
    model.inspect();
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    ASSERT_TRUE(model.inspection());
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
    QObject::connect(&model, &ArchiveInspectorModel::inspectionChanged, [&] { ++results; });
    model.inspectArchiveAt(QUrl::fromLocalFile(first));
    model.inspectArchiveAt(QUrl::fromLocalFile(second));
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    ASSERT_TRUE(detachedWorkSettled());
    EXPECT_EQ(results, 1);
    EXPECT_EQ(names(model.inspection()->entries), QStringList { QStringLiteral("two.txt") });

    model.inspectArchiveAt(QUrl::fromLocalFile(fake));
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    EXPECT_FALSE(model.inspection());
    EXPECT_TRUE(model.errorMessage().contains(QStringLiteral("End-of-central-directory")))
        << model.errorMessage().toStdString();
}

TEST(ArchiveInspectorModel, CancelKillsTheToolAndKeepsTheEarlierResult)
{
    TempTree tree;
    const QString small = zipWith(tree, QStringLiteral("small.zip"), { { "a.txt", CraftedEntry::Type::file, "a" } });
    ArchiveInspectorModel model(QUrl::fromLocalFile(small));
    model.inspect();
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    ASSERT_TRUE(model.inspection());

    // A pipe named like an archive: the listing and the test both wait on it until they are killed.
    const QString pipe = tree.path(QStringLiteral("stalled.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto running = [&](const QString &option) {
        return runTool(
                   QStringLiteral("pgrep"), { QStringLiteral("-f"), QStringLiteral("unzip %1 ").arg(option) + pipe })
            == 0;
    };
    model.inspectArchiveAt(QUrl::fromLocalFile(pipe));
    ASSERT_TRUE(waitUntil([&] { return running(QStringLiteral("-l")) && running(QStringLiteral("-tqq")); }));
    model.cancelInspection();
    EXPECT_FALSE(model.isInspecting());
    EXPECT_TRUE(waitUntil([&] { return !running(QStringLiteral("-l")) && !running(QStringLiteral("-tqq")); }));
    ASSERT_TRUE(detachedWorkSettled());
    ASSERT_TRUE(model.inspection());
    EXPECT_EQ(names(model.inspection()->entries), QStringList { QStringLiteral("a.txt") });
    EXPECT_TRUE(model.errorMessage().isEmpty());
}
