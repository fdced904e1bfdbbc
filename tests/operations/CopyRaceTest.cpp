// Another program takes the target's name between the job's check and its create. The test
// program catches mkdir (defined here, as the crash helper catches its calls) so the other
// program's folder appears at exactly that moment; everything else runs unchanged.
#include "OperationTestServices.h"
#include "operations/LocalTransferJob.h"
#include "platform/AppError.h"
#include "platform/NoReplaceMove.h"
#include "platform/Trash.h"

#include <QFile>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace {

// The path whose creation is raced, and the marker file the other program puts in its folder.
std::string racedPath;

int realMkdir(const char *path, mode_t mode)
{
    static const auto real = reinterpret_cast<int (*)(const char *, mode_t)>(::dlsym(RTLD_NEXT, "mkdir"));
    return real(path, mode);
}

void race(const QString &path)
{
    racedPath = QFile::encodeName(path).toStdString();
}

} // namespace

extern "C" int mkdir(const char *path, mode_t mode)
{
    if (!racedPath.empty() && racedPath == path) {
        racedPath.clear();
        realMkdir(path, 0755);
        QFile marker(QFile::decodeName(path) + QStringLiteral("/theirs.txt"));
        if (marker.open(QIODevice::WriteOnly))
            marker.write("theirs");
    }
    return realMkdir(path, mode);
}

TEST(CopyRace, AFailedCopyRemovesOnlyWhatItMade)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/Folder/mine.txt"), "mine");
    const QString target = tree.path(QStringLiteral("dest/Folder"));
    tree.makeFolder(QStringLiteral("dest"));
    race(target);
    EXPECT_THROW(NoReplaceMove::copy(tree.path(QStringLiteral("src/Folder")), target), AppError);
    EXPECT_EQ(tree.read(QStringLiteral("dest/Folder/theirs.txt")), "theirs");
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/Folder/mine.txt")));
}

TEST(CopyRace, AFailedMoveLeavesTheOtherProgramsItemWhereItIs)
{
    // Across file systems the move copies: the other program's folder appears just before the copy
    // makes its own, the copy fails, and the rollback must neither remove nor trash that folder.
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString source = tree.path(QStringLiteral("src/Folder"));
    tree.writeFile(QStringLiteral("src/Folder/mine.txt"), "mine");
    OperationTestServices services;
    race(shm.path(QStringLiteral("Folder")));
    const LocalTransferOutcome outcome = awaitTask(
        runLocalTransfer(LocalTransferRequest { { QUrl::fromLocalFile(source) }, QUrl::fromLocalFile(shm.path()), true },
            LocalTransferServices { services.journal, services.progress, services.undo }, {}));
    EXPECT_FALSE(outcome.success);
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("Folder: "))) << outcome.errorLines.first().toStdString();
    EXPECT_EQ(shm.read(QStringLiteral("Folder/theirs.txt")), "theirs");
    EXPECT_EQ(tree.read(QStringLiteral("src/Folder/mine.txt")), "mine");
    EXPECT_TRUE(Trash::entriesFor(shm.path(QStringLiteral("Folder"))).isEmpty());
}
