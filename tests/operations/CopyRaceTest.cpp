// Another program takes a name the copy is about to create, between the job's check and its
// create. A copy is made in a hidden sidecar and takes the target's name with a rename, so the
// two names it creates are raced: the sidecar's (at its mkdir) and the target's (at that rename).
// The test program catches mkdir and renameat2 (defined here, as the crash helper catches its
// calls) so the other program's folder appears at exactly that moment; everything else runs
// unchanged.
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

// The folder and the name whose sidecar's creation is raced.
std::string racedSidecarFolder;
std::string racedSidecarOf;
// The target whose naming (the rename of a copy's sidecar) is raced.
std::string racedTarget;

int realMkdir(const char *path, mode_t mode)
{
    static const auto real = reinterpret_cast<int (*)(const char *, mode_t)>(::dlsym(RTLD_NEXT, "mkdir"));
    return real(path, mode);
}

// The other program's folder, with a file of its own, at `path`.
void makeTheirs(const char *path)
{
    realMkdir(path, 0755);
    QFile marker(QFile::decodeName(path) + QStringLiteral("/theirs.txt"));
    if (marker.open(QIODevice::WriteOnly))
        marker.write("theirs");
}

// A hidden sidecar of an entry called `name` in `folder`: "<folder>/.<name>.corvalent-…".
bool isSidecarOf(const std::string &path, const std::string &folder, const std::string &name)
{
    return path.rfind(folder + "/." + name + ".corvalent-", 0) == 0;
}

void raceSidecar(const QString &folder, const QString &name)
{
    racedSidecarFolder = QFile::encodeName(folder).toStdString();
    racedSidecarOf = QFile::encodeName(name).toStdString();
}

void raceTarget(const QString &path)
{
    racedTarget = QFile::encodeName(path).toStdString();
}

} // namespace

extern "C" int mkdir(const char *path, mode_t mode)
{
    if (!racedSidecarOf.empty() && isSidecarOf(path, racedSidecarFolder, racedSidecarOf)) {
        racedSidecarOf.clear();
        makeTheirs(path);
    }
    return realMkdir(path, mode);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    static const auto real
        = reinterpret_cast<int (*)(int, const char *, int, const char *, unsigned)>(::dlsym(RTLD_NEXT, "renameat2"));
    // Only the rename that names a finished copy: a move's first attempt (across file systems,
    // refused with EXDEV) renames the source itself.
    const std::string target = to;
    if (!racedTarget.empty() && racedTarget == target) {
        const std::string name = target.substr(target.rfind('/') + 1);
        if (isSidecarOf(from, target.substr(0, target.rfind('/')), name)) {
            racedTarget.clear();
            makeTheirs(to);
        }
    }
    return real(fromFolder, from, toFolder, to, flags);
}

TEST(CopyRace, AFailedCopyRemovesOnlyWhatItMade)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/Folder/mine.txt"), "mine");
    const QString target = tree.path(QStringLiteral("dest/Folder"));
    tree.makeFolder(QStringLiteral("dest"));
    raceTarget(target);
    EXPECT_THROW(NoReplaceMove::copy(tree.path(QStringLiteral("src/Folder")), target), AppError);
    EXPECT_TRUE(racedTarget.empty()) << "the copy never named its sidecar";
    EXPECT_EQ(tree.read(QStringLiteral("dest/Folder/theirs.txt")), "theirs");
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/Folder/mine.txt")));
    // The copy's own sidecar is gone; nothing else of it is left.
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("Folder") });
}

TEST(CopyRace, AFailedCopyLeavesAnItemThatTookItsSidecarsName)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/Folder/mine.txt"), "mine");
    const QString dest = tree.path(QStringLiteral("dest"));
    tree.makeFolder(QStringLiteral("dest"));
    raceSidecar(dest, QStringLiteral("Folder"));
    EXPECT_THROW(NoReplaceMove::copy(tree.path(QStringLiteral("src/Folder")), tree.path(QStringLiteral("dest/Folder"))),
        AppError);
    EXPECT_TRUE(racedSidecarOf.empty()) << "the copy never made its sidecar";
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/Folder")));
    const QStringList left = entryNames(dest);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("dest/") + left.first() + QStringLiteral("/theirs.txt")), "theirs");
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/") + left.first() + QStringLiteral("/mine.txt")));
}

TEST(CopyRace, AFailedMoveLeavesTheOtherProgramsItemWhereItIs)
{
    // Across file systems the move copies: the other program's folder appears just before the
    // finished copy takes its name, the copy fails, and the rollback must neither remove nor trash
    // that folder.
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString source = tree.path(QStringLiteral("src/Folder"));
    tree.writeFile(QStringLiteral("src/Folder/mine.txt"), "mine");
    OperationTestServices services;
    raceTarget(shm.path(QStringLiteral("Folder")));
    const LocalTransferOutcome outcome = awaitTask(runLocalTransfer(
        LocalTransferRequest { { QUrl::fromLocalFile(source) }, QUrl::fromLocalFile(shm.path()), true },
        LocalTransferServices { services.journal, services.progress, services.undo }, {}));
    EXPECT_TRUE(racedTarget.empty()) << "the copy never named its sidecar";
    EXPECT_FALSE(outcome.success);
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("Folder: ")))
        << outcome.errorLines.first().toStdString();
    EXPECT_EQ(shm.read(QStringLiteral("Folder/theirs.txt")), "theirs");
    EXPECT_FALSE(shm.exists(QStringLiteral("Folder/mine.txt")));
    EXPECT_EQ(tree.read(QStringLiteral("src/Folder/mine.txt")), "mine");
    EXPECT_TRUE(Trash::entriesFor(shm.path(QStringLiteral("Folder"))).isEmpty());
    EXPECT_EQ(entryNames(shm.path()), QStringList { QStringLiteral("Folder") });
}
