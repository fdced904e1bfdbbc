/*
 * Runs moveItemsToQuarantine against real temporary folders and compares what it returns, a moved
 * count and error lines, with what is left on disk. The cases cover names already taken in the
 * target, a source on another file system next to a missing one, and a target folder that cannot
 * be created. Every test builds its own TempTree, so the tests share no state and can run in any
 * order.
 */
#include "operations/Quarantine.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(Quarantine, ItemsTakeTheNextFreeNameAndNothingIsReplaced)
{
    TempTree tree;
    const QString folder = tree.path(QStringLiteral("Quarantine"));
    tree.writeFile(QStringLiteral("Quarantine/setup.pkg"), "first");
    tree.writeFile(QStringLiteral("Quarantine/setup 2.pkg"), "second");
    tree.makeFolder(QStringLiteral("Quarantine/Tools"));
    // The link points at nothing, so a check that follows links would call this name free. It must
    // still count as taken, which is why the incoming script.sh ends up as "script 2.sh".
    tree.makeLink(QStringLiteral("Quarantine/script.sh"), QStringLiteral("/nowhere/gone"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    const QList<QUrl> sources { url(tree.writeFile(QStringLiteral("in/setup.pkg"), "third")),
        url(tree.makeFolder(QStringLiteral("in/Tools"))), url(tree.writeFile(QStringLiteral("in/script.sh"), "run")) };
    const QuarantineResult result = moveItemsToQuarantine(sources, folder);

    EXPECT_EQ(result.movedCount, 3);
    EXPECT_TRUE(result.errorLines.isEmpty()) << result.errorLines.join(u'\n').toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("Quarantine/setup.pkg")), "first");
    // Both "setup.pkg" and "setup 2.pkg" are taken, so the count goes on to 3, placed before the
    // extension.
    EXPECT_EQ(tree.read(QStringLiteral("Quarantine/setup 3.pkg")), "third");
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("Quarantine/Tools 2"))).isDir());
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("Quarantine/script.sh"))).isSymLink());
    EXPECT_EQ(tree.read(QStringLiteral("Quarantine/script 2.sh")), "run");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("in"))), QStringList());
    // The folder was opened to 0755 above, so an existing folder must be tightened to owner-only
    // access as well.
    EXPECT_EQ(permissionBits(folder), 0700u);
}

TEST(Quarantine, AnItemFromAnotherFileSystemArrivesIntactAndAFailedItemIsReported)
{
    TempTree tree;
    // /dev/shm is normally a mount of its own, where a plain rename to the other tree fails and
    // the data has to be copied.
    TempTree shm(QStringLiteral("/dev/shm"));
    QByteArray contents(3 * 1024 * 1024, 'z');
    contents.append("end");
    const QString source = shm.writeFile(QStringLiteral("payload.run"), contents);
    const QString folder = tree.path(QStringLiteral("app/Quarantine"));

    // The missing item comes first, so the test also shows that one failure does not stop the
    // items after it.
    const QuarantineResult result
        = moveItemsToQuarantine({ url(tree.path(QStringLiteral("missing.run"))), url(source) }, folder);

    EXPECT_EQ(result.movedCount, 1);
    ASSERT_EQ(result.errorLines.size(), 1);
    EXPECT_TRUE(result.errorLines[0].startsWith(QStringLiteral("missing.run: "))) << result.errorLines[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(
        QCryptographicHash::hash(tree.read(QStringLiteral("app/Quarantine/payload.run")), QCryptographicHash::Sha256),
        QCryptographicHash::hash(contents, QCryptographicHash::Sha256));
    EXPECT_EQ(permissionBits(folder), 0700u);
}

TEST(Quarantine, AFolderThatCannotBeMadeMovesNothing)
{
    TempTree tree;
    // A regular file as the parent makes creating the folder fail for every user, which removed
    // write permission would not do for root.
    const QString blocker = tree.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    const QString source = tree.writeFile(QStringLiteral("setup.run"), "x");
    const QuarantineResult result = moveItemsToQuarantine({ url(source) }, blocker + QStringLiteral("/Quarantine"));
    EXPECT_EQ(result.movedCount, 0);
    ASSERT_EQ(result.errorLines.size(), 1);
    EXPECT_TRUE(result.errorLines[0].startsWith(QStringLiteral("Could not create Corvalent Quarantine: ")));
    EXPECT_TRUE(QFileInfo::exists(source));
}
