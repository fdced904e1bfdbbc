#include "platform/NoReplaceMove.h"
#include "platform/AppError.h"
#include "platform/PathNames.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"
#include "support/TmpfsDisk.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

struct stat statOf(const QString &path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info;
}

void setTimes(const QString &path, time_t seconds)
{
    const struct timespec times[2] = { { seconds, 0 }, { seconds, 500 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A small tree with what a move across file systems must keep: modes, times, links of both kinds
// and extended attributes, of a file and of a folder.
void layOutTree(TempTree &tree)
{
    const QString top = tree.makeFolder(QStringLiteral("src/Album"));
    tree.writeFile(QStringLiteral("src/Album/a.txt"), "alpha");
    tree.writeFile(QStringLiteral("src/Album/inner/b.bin"), QByteArray(200000, 'b'));
    tree.makeLink(QStringLiteral("src/Album/to-a"), QStringLiteral("a.txt"));
    tree.makeLink(QStringLiteral("src/Album/dangling"), QStringLiteral("missing/target"));
    ASSERT_EQ(::link(QFile::encodeName(tree.path(QStringLiteral("src/Album/a.txt"))).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("src/Album/inner/hard-a"))).constData()),
        0);
    ASSERT_EQ(::setxattr(QFile::encodeName(tree.path(QStringLiteral("src/Album/a.txt"))).constData(),
                  "user.xdg.origin.url", "https://example.org/a", 21, 0),
        0);
    ASSERT_EQ(::setxattr(QFile::encodeName(tree.path(QStringLiteral("src/Album/inner"))).constData(),
                  "user.xdg.comment", "inner", 5, 0),
        0);
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("src/Album/a.txt"))).constData(), 0640);
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("src/Album/inner"))).constData(), 0751);
    setTimes(tree.path(QStringLiteral("src/Album/a.txt")), 1000000000);
    setTimes(tree.path(QStringLiteral("src/Album/to-a")), 1100000000);
    setTimes(tree.path(QStringLiteral("src/Album/inner")), 1200000000);
    setTimes(top, 1300000000);
}

void expectSameTree(const QString &copy)
{
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/inner/b.bin")).size(), 200000);
    EXPECT_EQ(statOf(copy + QStringLiteral("/a.txt")).st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(copy + QStringLiteral("/inner")).st_mode & 07777, 0751u);
    EXPECT_EQ(statOf(copy + QStringLiteral("/a.txt")).st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(statOf(copy + QStringLiteral("/a.txt")).st_mtim.tv_nsec, 500);
    EXPECT_EQ(statOf(copy + QStringLiteral("/to-a")).st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(statOf(copy + QStringLiteral("/inner")).st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(statOf(copy).st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/to-a")).symLinkTarget(), copy + QStringLiteral("/a.txt"));
    EXPECT_TRUE(S_ISLNK(statOf(copy + QStringLiteral("/dangling")).st_mode));
    EXPECT_EQ(statOf(copy + QStringLiteral("/a.txt")).st_ino, statOf(copy + QStringLiteral("/inner/hard-a")).st_ino);
    char value[64] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(copy + QStringLiteral("/a.txt")).constData(), "user.xdg.origin.url", value,
                  sizeof value),
        21);
    EXPECT_STREQ(value, "https://example.org/a");
    char comment[16] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(copy + QStringLiteral("/inner")).constData(), "user.xdg.comment", comment,
                  sizeof comment),
        5);
    EXPECT_STREQ(comment, "inner");
}

} // namespace

TEST(NoReplaceMove, NeverReplacesWhatIsAtTheTarget)
{
    for (const QString &base : { QString(), QStringLiteral("/dev/shm") }) {
        TempTree tree;
        TempTree other(base.isEmpty() ? QDir::tempPath() : base);
        const QString source = tree.writeFile(QStringLiteral("item.txt"), "new");
        const QString file = other.writeFile(QStringLiteral("file"), "old");
        const QString folder = other.makeFolder(QStringLiteral("folder"));
        const QString dangling = other.makeLink(QStringLiteral("dangling"), QStringLiteral("nowhere"));
        for (const QString &target : { file, folder, dangling }) {
            EXPECT_THROW(NoReplaceMove::move(source, target), AppError) << qPrintable(target);
            EXPECT_EQ(tree.read(QStringLiteral("item.txt")), "new");
        }
        EXPECT_EQ(other.read(QStringLiteral("file")), "old");
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    }
}

// A run's copy goes into its sidecar without looking its target up again: a name taken after the
// run's look-up (a file, a folder, a dangling link) fails the naming, which keeps what is there and
// takes the copy's sidecar away.
TEST(NoReplaceMove, ARunsCopyMeetingANameTakenSinceItsLookUpLeavesThatEntryAndNoSidecar)
{
    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("src/item.txt"), "new");
    const QString folder = tree.makeFolder(QStringLiteral("dst"));
    struct Taker {
        const char *name;
        std::function<void(const QString &)> take;
    };
    const QList<Taker> takers {
        { "file", [&](const QString &) { tree.writeFile(QStringLiteral("dst/file"), "old"); } },
        { "folder", [&](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); } },
        { "dangling", [&](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), path)); } },
    };
    for (const Taker &taker : takers) {
        const QString target = folder + QLatin1Char('/') + QString::fromLatin1(taker.name);
        const QString sidecar = NoReplaceMove::sidecarFor(target);
        std::optional<NoReplaceMove::EntryIdentity> made;
        NoReplaceMove::copyToSidecar(source, target, sidecar, {}, &made);
        ASSERT_TRUE(made) << taker.name;
        taker.take(target);
        NoReplaceMove::syncCopies({ sidecar });
        EXPECT_THROW(NoReplaceMove::nameCopy(sidecar, target, &made), AppError) << taker.name;
        EXPECT_FALSE(QFileInfo::exists(sidecar)) << taker.name;
        EXPECT_TRUE(QFileInfo(target).isSymLink() || QFileInfo(target).exists()) << taker.name;
    }
    EXPECT_EQ(tree.read(QStringLiteral("dst/file")), "old");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/folder")).isDir());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/folder")).isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/dangling")).isSymLink());
    EXPECT_EQ(tree.read(QStringLiteral("src/item.txt")), "new");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);
}

// A copy keeps the owner, the group and the mode with its set-id and sticky bits, of a file, a folder
// and a pipe alike, and a link's owner and group: of the user's own entries (which the copy already
// has as their owner) and, for root, of another user's, and of its own file in another group than
// its default one.
TEST(NoReplaceMove, ACopyKeepsOwnerGroupAndSetIdBits)
{
    TempTree tree;
    enum class Kind { file, folder, link, pipe };
    struct Case {
        const char *name;
        Kind kind;
        uid_t owner;
        gid_t group;
        mode_t mode; // not read for a link
    };
    QList<Case> cases { { "own.txt", Kind::file, ::geteuid(), ::getegid(), 0644 },
        { "own-setgid", Kind::file, ::geteuid(), ::getegid(), 02750 },
        { "own-sticky-folder", Kind::folder, ::geteuid(), ::getegid(), 01777 },
        { "own-setgid-folder", Kind::folder, ::geteuid(), ::getegid(), 02750 },
        { "own-pipe", Kind::pipe, ::geteuid(), ::getegid(), 0666 } };
    if (::geteuid() == 0)
        cases.append(
            { { "others", Kind::file, 65534, 65534, 0640 }, { "others-setuid", Kind::file, 65534, 65534, 04755 },
                { "own-other-group", Kind::file, ::geteuid(), 65534, 0660 },
                { "others-folder", Kind::folder, 65534, 65534, 0750 },
                { "own-folder-other-group", Kind::folder, ::geteuid(), 65534, 02770 },
                { "others-link", Kind::link, 65534, 65534, 0 }, { "others-pipe", Kind::pipe, 65534, 65534, 0620 } });
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const QString name = QString::fromLatin1(item.name);
        const QString made = tree.path(QStringLiteral("src/") + name);
        switch (item.kind) {
        case Kind::file:
            tree.writeFile(QStringLiteral("src/") + name, "data");
            break;
        case Kind::folder:
            tree.writeFile(QStringLiteral("src/") + name + QStringLiteral("/inside"), "data");
            break;
        case Kind::link:
            tree.makeLink(QStringLiteral("src/") + name, QStringLiteral("elsewhere"));
            break;
        case Kind::pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(made).constData(), 0600), 0);
            break;
        }
        const QByteArray source = QFile::encodeName(made);
        ASSERT_EQ(::lchown(source.constData(), item.owner, item.group), 0);
        if (item.kind != Kind::link) {
            ASSERT_EQ(::chmod(source.constData(), item.mode), 0);
        }
        const QString target = tree.path(QStringLiteral("dst-") + name);
        NoReplaceMove::copy(made, target);
        const struct stat copied = statOf(target);
        EXPECT_EQ(copied.st_uid, item.owner);
        EXPECT_EQ(copied.st_gid, item.group);
        if (item.kind != Kind::link) {
            EXPECT_EQ(copied.st_mode & 07777, item.mode);
        }
        if (item.kind == Kind::file) {
            EXPECT_EQ(tree.read(QStringLiteral("dst-") + name), "data");
        } else if (item.kind == Kind::folder) {
            EXPECT_EQ(tree.read(QStringLiteral("dst-") + name + QStringLiteral("/inside")), "data");
        } else if (item.kind == Kind::link) {
            EXPECT_EQ(QFile::symLinkTarget(target), tree.path(QStringLiteral("elsewhere")));
        }
        EXPECT_EQ(copied.st_mode & S_IFMT, statOf(made).st_mode & S_IFMT);
    }
}

// A user copying or moving a file of another user (root's, here) across file systems: only root
// may give the copy away, so it becomes the user's, with the file's mode and both its times.
TEST(NoReplaceMove, AUsersCopyOfAnotherUsersFileKeepsItsModeAndTimes)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("shared"));
    for (const QString &name : { QStringLiteral("copied.sh"), QStringLiteral("moved.sh") }) {
        const QByteArray path = QFile::encodeName(tree.writeFile(QStringLiteral("shared/") + name, "#!/bin/sh\n"));
        ASSERT_EQ(::chmod(path.constData(), 0755), 0);
        // Read in 2002, changed in 2001.
        const struct timespec times[2] = { { 1030000000, 0 }, { 1000000000, 123 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    ASSERT_TRUE(handToUnprivilegedUser(folder));
    runAsUnprivilegedUser([&] {
        TempTree shm(QStringLiteral("/dev/shm"));
        NoReplaceMove::copy(folder + QStringLiteral("/copied.sh"), shm.path(QStringLiteral("copied.sh")));
        NoReplaceMove::move(folder + QStringLiteral("/moved.sh"), shm.path(QStringLiteral("moved.sh")));
        for (const QString &name : { QStringLiteral("copied.sh"), QStringLiteral("moved.sh") }) {
            SCOPED_TRACE(name.toStdString());
            const struct stat made = statOf(shm.path(name));
            EXPECT_EQ(made.st_uid, ::geteuid());
            EXPECT_EQ(made.st_mode & 07777, 0755u);
            EXPECT_EQ(made.st_mtim.tv_sec, 1000000000);
            EXPECT_EQ(made.st_mtim.tv_nsec, 123);
            EXPECT_EQ(made.st_atim.tv_sec, 1030000000);
            EXPECT_EQ(shm.read(name), "#!/bin/sh\n");
        }
        EXPECT_EQ(entryNames(folder), QStringList { QStringLiteral("copied.sh") });
    });
}

TEST(NoReplaceMove, SameFileSystemIsOneRename)
{
    TempTree tree;
    layOutTree(tree);
    const ino_t inode = statOf(tree.path(QStringLiteral("src/Album/a.txt"))).st_ino;
    int steps = 0;
    EXPECT_EQ(NoReplaceMove::renameOrCopy(
                  tree.path(QStringLiteral("src/Album")), tree.path(QStringLiteral("Album")), [&] { ++steps; }),
        NoReplaceMove::Outcome::Renamed);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(tree.exists(QStringLiteral("src/Album")));
    EXPECT_EQ(statOf(tree.path(QStringLiteral("Album/a.txt"))).st_ino, inode);
}

TEST(NoReplaceMove, AcrossFileSystemsCopiesEverythingThenRemovesTheSourceOnRequest)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    layOutTree(tree);
    const QString source = tree.path(QStringLiteral("src/Album"));
    const QString target = shm.path(QStringLiteral("Album"));
    int copied = 0;
    EXPECT_EQ(NoReplaceMove::renameOrCopy(source, target, [&] { ++copied; }), NoReplaceMove::Outcome::Copied);
    EXPECT_EQ(copied, 7); // the folder, four entries, the inner folder and its two
    EXPECT_TRUE(tree.exists(QStringLiteral("src/Album/inner/b.bin"))); // the source waits for removeSource
    expectSameTree(target);

    int removed = 0;
    NoReplaceMove::removeTree(source, [&] { ++removed; });
    EXPECT_EQ(removed, 7);
    EXPECT_FALSE(tree.exists(QStringLiteral("src/Album")));

    NoReplaceMove::move(target, source);
    expectSameTree(source);
    EXPECT_FALSE(shm.exists(QStringLiteral("Album")));
}

TEST(NoReplaceMove, ACopyCutShortLeavesNoPartialTargetAndARemovalCutShortLeavesASmallerTree)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    layOutTree(tree);
    const QString source = tree.path(QStringLiteral("src/Album"));
    const QString target = shm.path(QStringLiteral("Album"));
    int copied = 0;
    const auto stopAtThird = [&] {
        if (++copied == 3)
            throw AppError(QStringLiteral("stopped"));
    };
    EXPECT_THROW(NoReplaceMove::renameOrCopy(source, target, stopAtThird), AppError);
    EXPECT_FALSE(shm.exists(QStringLiteral("Album")));
    expectSameTree(source);

    int removed = 0;
    EXPECT_THROW(NoReplaceMove::removeTree(source,
                     [&] {
                         if (++removed == 2)
                             throw AppError(QStringLiteral("stopped"));
                     }),
        AppError);
    EXPECT_TRUE(QFileInfo(source).isDir());
    int left = 0;
    for (QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
             QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++left;
    EXPECT_EQ(left, 4); // six entries below the folder, two removed
}

namespace {

constexpr qint64 sparseSize = qint64(1) << 30;
constexpr qint64 mebibyte = qint64(1) << 20;

// A 1 GiB file holding 64 KiB of data at 4 MiB and at 512 MiB, holes everywhere else (the last
// one up to its end).
const QList<std::pair<qint64, char>> sparseData { { 4 * mebibyte, 'd' }, { 512 * mebibyte, 'e' } };

void writeSparseFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto &[offset, fill] : sparseData) {
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(QByteArray(64 << 10, fill)), 64 << 10);
    }
    ASSERT_TRUE(file.resize(sparseSize));
}

// The data where it was written, and zeros around it and at the end (reading all of a gibibyte of
// holes would take the test seconds).
void expectSparseContents(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto expectAt = [&](qint64 offset, const QByteArray &expected) {
        ASSERT_TRUE(file.seek(offset));
        EXPECT_EQ(file.read(expected.size()), expected) << "at " << offset;
    };
    const QByteArray zeros(64 << 10, '\0');
    for (const auto &[offset, fill] : sparseData) {
        expectAt(offset, QByteArray(64 << 10, fill));
        expectAt(offset - zeros.size(), zeros);
        expectAt(offset + zeros.size(), zeros);
    }
    expectAt(0, zeros);
    expectAt(sparseSize - zeros.size(), zeros);
}

} // namespace

// A disk image takes no more room after a copy or a move to another file system than its data.
TEST(NoReplaceMove, ASparseFileKeepsItsHolesOnEveryFileSystem)
{
    struct Case {
        const char *name;
        QString from;
        QString to;
    };
    const QString shm = QStringLiteral("/dev/shm");
    for (const Case &c : { Case { "copy on one file system", QDir::tempPath(), QDir::tempPath() },
             Case { "move to another", QDir::tempPath(), shm }, Case { "move back from it", shm, QDir::tempPath() } }) {
        SCOPED_TRACE(c.name);
        TempTree source(c.from);
        TempTree target(c.to);
        const QString image = source.path(QStringLiteral("disk.img"));
        writeSparseFile(image);
        const struct stat before = statOf(image);
        ASSERT_LT(before.st_blocks * 512, 4 * mebibyte) << "the file system keeps no holes";
        const QString copy = target.path(QStringLiteral("disk.img"));
        if (c.from == c.to) {
            NoReplaceMove::copy(image, copy);
        } else {
            NoReplaceMove::move(image, copy);
            EXPECT_FALSE(QFileInfo::exists(image));
        }
        const struct stat after = statOf(copy);
        EXPECT_EQ(after.st_size, sparseSize);
        EXPECT_LE(after.st_blocks, before.st_blocks);
        expectSparseContents(copy);
    }
}

namespace {

// Makes `levels` nested folders named `name` below `top` through descriptors (a path would pass
// the system's limit), a file and a link to `outside` in the deepest; gives the path's length.
qsizetype makeDeepChain(const QString &top, const QByteArray &name, int levels, const QString &outside)
{
    int folder = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(folder, 0);
    qsizetype length = top.size();
    for (int level = 0; level < levels && folder >= 0; ++level) {
        EXPECT_EQ(::mkdirat(folder, name.constData(), 0755), 0);
        const int child = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = child;
        length += name.size() + 1;
    }
    EXPECT_GE(folder, 0);
    const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(file, 0);
    ::close(file);
    EXPECT_EQ(::symlinkat(QFile::encodeName(outside).constData(), folder, "out"), 0);
    ::close(folder);
    return length;
}

// The soft limit on open files, lowered while the object lives.
class FewOpenFiles {
public:
    explicit FewOpenFiles(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(limit, m_saved.rlim_cur);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FewOpenFiles() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    FewOpenFiles(const FewOpenFiles &) = delete;
    FewOpenFiles &operator=(const FewOpenFiles &) = delete;

private:
    rlimit m_saved {};
};

} // namespace

TEST(NoReplaceMove, RemovesATreeWhosePathsPassTheSystemLimitWithoutFollowingItsLinks)
{
    struct Case {
        const char *what;
        QByteArray name;
        int levels;
    };
    const Case cases[] = {
        { "long names", QByteArray(250, 'n'), 24 },
        // Deeper than the open files allowed below: the removal cannot hold a descriptor a level.
        { "many levels", "deep", 900 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString kept = tree.writeFile(QStringLiteral("outside/kept.txt"), "kept");
        const QString top = tree.makeFolder(QStringLiteral("made"));
        EXPECT_GT(makeDeepChain(top, c.name, c.levels, tree.path(QStringLiteral("outside"))), 4096);
        int removed = 0;
        {
            const FewOpenFiles few(200);
            EXPECT_NO_THROW(NoReplaceMove::removeTree(top, [&] { ++removed; }));
        }
        EXPECT_FALSE(tree.exists(QStringLiteral("made")));
        EXPECT_EQ(removed, c.levels + 3); // the folders, the file, the link and the top
        EXPECT_EQ(tree.read(QStringLiteral("outside/kept.txt")), QByteArray("kept"));
        EXPECT_EQ(entryNames(tree.path(QStringLiteral("outside"))), QStringList { QStringLiteral("kept.txt") });
    }
}

TEST(NoReplaceMove, AMadeTreeLosesItsReadOnlyFoldersWhileAUsersOwnReadOnlyFolderStays)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        for (const QString &top : { QStringLiteral("made"), QStringLiteral("users") }) {
            tree.writeFile(top + QStringLiteral("/locked/inner/a.txt"), "a");
            tree.makeLink(top + QStringLiteral("/locked/inner/up"), QStringLiteral("../../.."));
            tree.writeFile(top + QStringLiteral("/closed/b.txt"), "b");
            ASSERT_EQ(
                ::chmod(QFile::encodeName(tree.path(top + QStringLiteral("/locked/inner"))).constData(), 0555), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(tree.path(top + QStringLiteral("/locked"))).constData(), 0555), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(tree.path(top + QStringLiteral("/closed"))).constData(), 0), 0);
        }
        EXPECT_NO_THROW(NoReplaceMove::removeMadeTree(tree.path(QStringLiteral("made"))));
        EXPECT_FALSE(tree.exists(QStringLiteral("made")));

        // A user's own read-only folder is a choice the removal keeps; the failure names the entry.
        try {
            NoReplaceMove::removeTree(tree.path(QStringLiteral("users")));
            ADD_FAILURE() << "a read-only folder was emptied";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("Permission denied"))) << error.what();
            EXPECT_TRUE(error.message().contains(tree.path(QStringLiteral("users/")))) << error.what();
        }
        EXPECT_EQ(permissionBits(tree.path(QStringLiteral("users/locked"))), 0555u);
        EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("users/locked/inner/up"))).isSymLink());
        // Put back so that the temporary folder can go.
        for (const char *folder : { "users/locked", "users/locked/inner", "users/closed" })
            ::chmod(QFile::encodeName(tree.path(QString::fromLatin1(folder))).constData(), 0755);
    });
}

TEST(NoReplaceMove, AUsersReadOnlyTreeCopiesWithItsModesAndACopyCutShortLeavesNoSidecar)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        TempTree shm(QStringLiteral("/dev/shm"));
        tree.writeFile(QStringLiteral("album/locked/a.txt"), "a");
        const QString album = tree.path(QStringLiteral("album"));
        for (const QString &folder : { tree.path(QStringLiteral("album/locked")), album })
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

        const QString whole = shm.path(QStringLiteral("whole"));
        NoReplaceMove::copy(album, whole);
        EXPECT_EQ(shm.read(QStringLiteral("whole/locked/a.txt")), "a");
        EXPECT_EQ(permissionBits(whole), 0555u);
        EXPECT_EQ(permissionBits(whole + QStringLiteral("/locked")), 0555u);

        // Cut short once every folder of the copy is read-only: the partial copy is ours to remove.
        int steps = 0;
        EXPECT_THROW(NoReplaceMove::copy(album, shm.path(QStringLiteral("cut")),
                         [&] {
                             if (++steps == 3)
                                 throw AppError(QStringLiteral("stopped"));
                         }),
            AppError);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(entryNames(shm.path()), QStringList { QStringLiteral("whole") });

        for (const QString &folder :
            { album, tree.path(QStringLiteral("album/locked")), whole, whole + QStringLiteral("/locked") })
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    });
}

// A move to another file system whose source could not leave its folder (an undo of a move, a
// folder made read-only since) is refused before its first byte is copied.
TEST(NoReplaceMove, AMoveWhoseSourceCouldNotLeaveItsFolderCopiesNothing)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        TempTree shm(QStringLiteral("/dev/shm"));
        tree.writeFile(QStringLiteral("closed/notes.txt"), "notes");
        tree.writeFile(QStringLiteral("closed/Album/one.jpg"), "one");
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path(QStringLiteral("closed"))).constData(), 0555), 0);
        for (const QString &name : { QStringLiteral("notes.txt"), QStringLiteral("Album") }) {
            SCOPED_TRACE(name.toStdString());
            try {
                NoReplaceMove::move(tree.path(QStringLiteral("closed/") + name), shm.path(name));
                ADD_FAILURE() << "moved";
            } catch (const AppError &error) {
                EXPECT_EQ(error.message(), systemErrorText(EACCES));
            }
        }
        EXPECT_EQ(entryNames(shm.path()), QStringList());
        EXPECT_EQ(tree.read(QStringLiteral("closed/notes.txt")), "notes");
        EXPECT_EQ(tree.read(QStringLiteral("closed/Album/one.jpg")), "one");
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("closed"))).constData(), 0755);
    });
}

// A move across file systems of a folder holding one the user could not empty: a read-only
// folder, a sticky folder of root's with root's file in it. The copy's reading of the tree finds it
// before the first entry is copied, and the refusal names it. A sticky folder of root's holding
// only the user's entries, and the user's own sticky folder holding root's file, may be emptied:
// those folders move.
TEST(NoReplaceMove, AMoveOfAFolderHoldingOneTheUserCouldNotEmptyCopiesNothing)
{
    CORVALENT_REQUIRE_ROOT();
    TmpfsDisk disk;
    ASSERT_TRUE(disk.mounted());
    const QString own = disk.path() + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(handToUnprivilegedUser(own));
    // Root's sticky folders, and the user's own, with root's file in two of them.
    const auto makeSticky = [](const QString &folder) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    };
    const auto writeRoots = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("root's");
    };
    for (const QString &album : { QStringLiteral("/Shared"), QStringLiteral("/Mine"), QStringLiteral("/Drop") }) {
        ASSERT_TRUE(QDir().mkpath(own + album));
        ASSERT_TRUE(handToUnprivilegedUser(own + album));
        makeSticky(own + album + QStringLiteral("/box"));
    }
    writeRoots(own + QStringLiteral("/Shared/box/roots.txt"));
    writeRoots(own + QStringLiteral("/Drop/box/roots.txt"));
    ASSERT_TRUE(handToUnprivilegedUser(own + QStringLiteral("/Drop/box")));

    runAsUnprivilegedUser([&] {
        TempTree home;
        TempTree album(own);
        album.writeFile(QStringLiteral("Locked/one.jpg"), "one");
        album.writeFile(QStringLiteral("Locked/deep/closed/two.jpg"), "two");
        const QString closed = album.path(QStringLiteral("Locked/deep/closed"));
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
        QFile mine(own + QStringLiteral("/Mine/box/mine.txt"));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        const struct {
            QString source;
            QString refusal; // empty: it moves
        } cases[] = {
            { album.path(QStringLiteral("Locked")), closed + QStringLiteral(": Permission denied") },
            { own + QStringLiteral("/Shared"), own + QStringLiteral("/Shared/box/roots.txt: Operation not permitted") },
            { own + QStringLiteral("/Mine"), {} },
            { own + QStringLiteral("/Drop"), {} },
        };
        for (const auto &example : cases) {
            SCOPED_TRACE(example.source.toStdString());
            const QString target = home.path(PathNames::lastComponent(example.source));
            int copied = 0;
            try {
                EXPECT_EQ(NoReplaceMove::renameOrCopy(example.source, target, [&] { ++copied; }),
                    NoReplaceMove::Outcome::Copied);
                EXPECT_TRUE(example.refusal.isEmpty()) << "copied";
                NoReplaceMove::removeTree(example.source);
                EXPECT_FALSE(QFileInfo::exists(example.source));
            } catch (const AppError &error) {
                EXPECT_EQ(error.message(), example.refusal);
                EXPECT_EQ(copied, 0);
                EXPECT_EQ(entryNames(home.path()), QStringList());
                EXPECT_TRUE(QFileInfo(example.source).isDir());
            }
        }
        EXPECT_EQ(album.read(QStringLiteral("Locked/deep/closed/two.jpg")), "two");
        EXPECT_EQ(home.read(QStringLiteral("Mine/box/mine.txt")), "mine");
        EXPECT_EQ(home.read(QStringLiteral("Drop/box/roots.txt")), "root's");
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
    });
}

// A folder moved away while its tree is being removed stops the removal as it climbs back: it never
// goes on in the folder it reached instead, whose entries may bear the names it still has to remove.
TEST(NoReplaceMove, ARemovalStopsWhenAFolderIsMovedAwayBelowIt)
{
    TempTree tree;
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        names << QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0'));
        tree.writeFile(QStringLiteral("top/a/") + names.last(), "removed");
        tree.writeFile(QStringLiteral("outside/") + names.last(), "kept");
    }
    tree.writeFile(QStringLiteral("top/a/b/f1"), "1");
    tree.writeFile(QStringLiteral("top/a/b/f2"), "2");
    const QString inner = tree.path(QStringLiteral("top/a/b"));
    bool moved = false;
    const auto moveAwayInside = [&] {
        // Once the removal is inside b: one of its two files is gone.
        if (!moved && QFileInfo::exists(inner) && entryNames(inner).size() == 1) {
            ASSERT_EQ(::rename(QFile::encodeName(inner).constData(),
                          QFile::encodeName(tree.path(QStringLiteral("outside/b"))).constData()),
                0);
            moved = true;
        }
    };
    try {
        NoReplaceMove::removeTree(tree.path(QStringLiteral("top")), moveAwayInside);
        ADD_FAILURE() << "the removal went on";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(),
            tree.path(QStringLiteral("top/a")) + QStringLiteral(" was moved while it was being removed."));
    }
    ASSERT_TRUE(moved);
    for (const QString &name : std::as_const(names))
        EXPECT_EQ(tree.read(QStringLiteral("outside/") + name), "kept") << qPrintable(name);
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("outside/b"))).isDir());
}
