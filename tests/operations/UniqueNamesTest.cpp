/*
 * Checks how a free destination name is picked and how items are moved to the trash, using real
 * files in a temporary tree that each test makes for itself. Expected names go through the same
 * urlIn helper as the inputs, so a comparison covers the folder as well as the file name.
 */
#include "operations/UniqueNames.h"
#include "operations/TrashHelpers.h"
#include "platform/AppError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QUrl urlIn(const TempTree &tree, const QString &name)
{
    return QUrl::fromLocalFile(tree.path(name));
}

} // namespace

TEST(UniqueNames, TakenNamesGetTheNextFreeNumberBeforeTheExtension)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("report.pdf"));
    tree.writeFile(QStringLiteral("archive.tar.gz"));
    tree.writeFile(QStringLiteral("notes"));
    tree.makeFolder(QStringLiteral("Release.old"));
    tree.makeFolder(QStringLiteral("Photos"));
    tree.writeFile(QStringLiteral(".bashrc"));
    // The link's target does not exist, so a check that follows links would take this name for
    // free.
    tree.makeLink(QStringLiteral("New File.txt"), QStringLiteral("gone/nowhere"));

    const struct {
        const char *taken;
        const char *expected;
    } cases[] = {
        { "report.pdf", "report 2.pdf" },
        { "archive.tar.gz", "archive.tar 2.gz" },
        { "notes", "notes 2" },
        { "Release.old", "Release 2.old" },
        { "Photos", "Photos 2" },
        { ".bashrc", ".bashrc 2" },
        { "New File.txt", "New File 2.txt" }, // a dangling link counts as taken
        { "free.txt", "free.txt" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            uniqueDestinationURL(urlIn(tree, QString::fromUtf8(c.taken))), urlIn(tree, QString::fromUtf8(c.expected)))
            << c.taken;
    }

    // With 2 now taken as well, the search has to go on counting: report.pdf gives "report 3.pdf".
    tree.writeFile(QStringLiteral("report 2.pdf"));
    EXPECT_EQ(
        uniqueDestinationURL(urlIn(tree, QStringLiteral("report.pdf"))), urlIn(tree, QStringLiteral("report 3.pdf")));
}

TEST(UniqueNames, ReservedPathsCountAsTaken)
{
    TempTree tree;
    const QUrl photos = urlIn(tree, QStringLiteral("Photos"));
    // Nothing named Photos is on disk here, so only the reserved paths can push the result to 2
    // and then to 3.
    EXPECT_EQ(uniqueDestinationURL(photos, { photos.toLocalFile() }), urlIn(tree, QStringLiteral("Photos 2")));
    EXPECT_EQ(uniqueDestinationURL(photos, { photos.toLocalFile(), tree.path(QStringLiteral("Photos 2")) }),
        urlIn(tree, QStringLiteral("Photos 3")));
    EXPECT_FALSE(fileOrLinkExists(photos));
}

TEST(TrashHelpers, TrashReturnsThePlaceInTheTrashAndFailuresAreReportedOrIgnored)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("draft.txt"), "words");
    const QUrl trashed = trashItemReturningURL(QUrl::fromLocalFile(file));
    EXPECT_FALSE(tree.exists(QStringLiteral("draft.txt")));
    // Reading the words back through the returned URL shows that it leads to the moved file and
    // not to its old place.
    QFile moved(trashed.toLocalFile());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "words");

    const QUrl missing = urlIn(tree, QStringLiteral("missing.txt"));
    // The same missing file goes to both functions: one must throw, while an exception escaping
    // from the other would fail the test.
    EXPECT_THROW(trashItemReturningURL(missing), AppError);
    trashItem(missing); // nothing to report

    const QString other = tree.writeFile(QStringLiteral("other.txt"));
    trashItem(QUrl::fromLocalFile(other));
    EXPECT_FALSE(tree.exists(QStringLiteral("other.txt")));
}
