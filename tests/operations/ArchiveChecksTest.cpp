#include "operations/ArchiveChecks.h"
#include "operations/OperationErrors.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using Type = CraftedEntry::Type;

TEST(ArchiveChecksTest, ListingsGiveTheUnsafeEntriesAndTheExpandedSize)
{
    TempTree tree;
    const QString hostile = tree.path(QStringLiteral("x.tar"));
    craftArchive(hostile,
        { { "docs/", Type::dir }, { "docs/a.txt", Type::file, "abc" }, { "../a", Type::file, "1" },
            { "/b", Type::file, "22" }, { "./ok", Type::file, {}, 1000 }, { "d/../../e", Type::file },
            { "dev", Type::characterDevice } });
    const ArchiveExamination examination = examineArchive(hostile);
    EXPECT_EQ(examination.unsafeEntries,
        (QStringList { QStringLiteral("../a"), QStringLiteral("/b"), QStringLiteral("d/../../e") }));
    EXPECT_EQ(examination.expandedBytes, 3 + 1 + 2 + 1000); // a device's "1,3" counts nothing

    // Owner names with spaces cannot shift the size column: owners are listed as numbers.
    const QString plain = tree.path(QStringLiteral("plain.tar"));
    tree.writeFile(QStringLiteral("src/f.txt"), QByteArray(5000, 'x'));
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("--uname"), QStringLiteral("a b c"), QStringLiteral("-cf"), plain,
                      QStringLiteral("f.txt") },
                  tree.path(QStringLiteral("src"))),
        0);
    EXPECT_EQ(examineArchive(plain).unsafeEntries, QStringList());
    EXPECT_EQ(examineArchive(plain).expandedBytes, 5000);

    const QString empty = tree.path(QStringLiteral("empty.zip"));
    craftArchive(empty, {});
    EXPECT_EQ(examineArchive(empty).unsafeEntries, QStringList());
}

TEST(ArchiveChecksTest, AnUnreadableListingBlocksTheArchive)
{
    TempTree tree;
    const QStringList placeholder { QStringLiteral("the archive listing could not be read") };
    // Not an archive at all.
    const QString text = tree.writeFile(QStringLiteral("notes.zip"), "just some text\n");
    EXPECT_EQ(examineArchive(text).unsafeEntries, placeholder);
    EXPECT_EQ(awaitTask(archiveUnsafeEntries(QUrl::fromLocalFile(text))), placeholder);
    EXPECT_EQ(examineArchive(tree.path(QStringLiteral("missing.zip"))).unsafeEntries, placeholder);

    // A cut archive: bsdtar lists the entries it reaches, then ends with status 1.
    const QString whole = tree.path(QStringLiteral("whole.tar"));
    craftArchive(
        whole, { { "a.txt", Type::file, QByteArray(4000, 'a') }, { "b.txt", Type::file, QByteArray(4000, 'b') } });
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(3000));
    file.close();
    EXPECT_EQ(examineArchive(whole).unsafeEntries, placeholder);
}

TEST(ArchiveChecksTest, NamesThatAreNotPlainTextAreJudgedAsListed)
{
    TempTree tree;
    const QString archive = tree.path(QStringLiteral("names.tar"));
    craftArchive(archive, { { "line\nfeed", Type::file, "1" }, { "byte\xff", Type::file, "2" } });
    // bsdtar writes both escaped ("line\nfeed", "byte\377"): neither climbs out.
    EXPECT_EQ(examineArchive(archive).unsafeEntries, QStringList());
}

TEST(ArchiveChecksTest, TreeCheckRefusesLinksOutAndSpecialFiles)
{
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
            EXPECT_NO_THROW(validateExtractedTree(QUrl::fromLocalFile(root))) << c.name;
            continue;
        }
        try {
            validateExtractedTree(QUrl::fromLocalFile(root));
            ADD_FAILURE() << c.name << " passed";
        } catch (const ArchiveBrowseError &error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("Archive browsing was blocked because ") + QLatin1String(c.name) + QLatin1Char(' ')))
                << error.message().toStdString();
        }
    }

    // An absolute link into the root, and one to the root itself, stay.
    TempTree tree;
    const QString root = tree.makeFolder(QStringLiteral("root"));
    tree.makeLink(QStringLiteral("root/in"), root + QStringLiteral("/a/b"));
    tree.makeLink(QStringLiteral("root/top"), root);
    EXPECT_NO_THROW(validateExtractedTree(QUrl::fromLocalFile(root)));
}
