// Files that change between the walk and the reading. The test program catches fstatat (defined
// here, as the copy race test catches its calls) and changes a file right after the walk has read
// its status: a file that grows between the walk's looks at two of its names, or one that ends
// early or goes on once it is read. It catches read too, to hand out short reads as a network or
// FUSE file system may; everything else runs unchanged.
#include "storage/DuplicateScan.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entries whose names begin with this grow the file at `grownPath` by `grownBy` bytes, once.
constexpr const char *growingNames = "grows-";
std::atomic<bool> growArmed { false };
QByteArray grownPath;
QByteArray grownBy;

void growOnce(const QString &path, const QByteArray &bytes)
{
    grownPath = QFile::encodeName(path);
    grownBy = bytes;
    growArmed = true;
}

void grow()
{
    const int file = ::open(grownPath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0)
        return;
    if (::write(file, grownBy.constData(), std::size_t(grownBy.size())) != grownBy.size())
        ADD_FAILURE() << "the file did not grow";
    ::close(file);
}

// Entries whose names begin with this are counted as the walk meets them: the `changeAt`-th is
// handed to `change`, open for writing, once, and its name kept in `changedName`.
constexpr const char *changingNames = "changes-";
std::atomic<int> changeAt { 0 };
int changingMet = 0;
std::function<void(int)> change;
QString changedName;

void changeOnMeeting(int meeting, std::function<void(int)> changing)
{
    changingMet = 0;
    changedName.clear();
    change = std::move(changing);
    changeAt = meeting;
}

// Reads of files whose names begin with this come back short when armed, each file's reads in a
// cycle of sizes started at a place of its own (the last digit of its name), so that two files
// read side by side get different sizes. What each file gave is added up by name.
constexpr const char *shortReadingNames = "short-";
std::atomic<bool> shortReadsArmed { false };
std::mutex shortReadsGuard;
QHash<QString, qint64> bytesGiven;
QHash<QString, int> readsGiven;

QString nameOfDescriptor(int descriptor)
{
    char target[PATH_MAX];
    const ssize_t length
        = ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    return QFile::decodeName(QByteArray(target, length)).section(QLatin1Char('/'), -1);
}

QStringList namesOf(const DuplicateGroup &group)
{
    QStringList names;
    for (const QUrl &file : group.files)
        names << file.fileName();
    return names;
}

void makeLink(const QString &existing, const QString &name)
{
    ASSERT_EQ(::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()), 0);
}

} // namespace

extern "C" int fstatat(int folder, const char *__restrict name, struct stat *__restrict info, int flags) noexcept
{
    static const auto real
        = reinterpret_cast<int (*)(int, const char *, struct stat *, int)>(::dlsym(RTLD_NEXT, "fstatat"));
    const int result = real(folder, name, info, flags);
    if (std::strncmp(name, growingNames, std::strlen(growingNames)) == 0 && growArmed.exchange(false))
        grow();
    if (std::strncmp(name, changingNames, std::strlen(changingNames)) == 0 && changeAt > 0
        && ++changingMet == changeAt) {
        changeAt = 0;
        const int file = ::openat(folder, name, O_WRONLY | O_CLOEXEC);
        if (file < 0) {
            ADD_FAILURE() << "the file to change could not be opened";
            return result;
        }
        change(file);
        ::close(file);
        changedName = QFile::decodeName(name);
    }
    return result;
}

extern "C" ssize_t read(int descriptor, void *buffer, size_t size)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(::dlsym(RTLD_NEXT, "read"));
    if (!shortReadsArmed)
        return real(descriptor, buffer, size);
    const QString name = nameOfDescriptor(descriptor);
    if (!name.startsWith(QLatin1String(shortReadingNames)))
        return real(descriptor, buffer, size);
    static constexpr std::array<size_t, 4> sizes { 4093, 70001, 1, 524287 };
    int turn = 0;
    {
        const std::lock_guard lock(shortReadsGuard);
        turn = readsGiven[name]++ + name.back().digitValue();
    }
    const ssize_t given = real(descriptor, buffer, std::min(size, sizes[std::size_t(turn) % sizes.size()]));
    if (given > 0) {
        const std::lock_guard lock(shortReadsGuard);
        bytesGiven[name] += given;
    }
    return given;
}

// The file is met under its first size and then under a larger one, where another file with a name
// to spare stands: it stays one file of its first size with both its names, and the other file
// takes none of them.
TEST(DuplicateRace, AFileMetAgainUnderAnotherSizeStaysWithItsFirstSize)
{
    TempTree tree;
    TempTree outside;
    const QString grows = tree.writeFile(QStringLiteral("grows-1"), QByteArray(5000, 'g'));
    makeLink(grows, tree.path(QStringLiteral("grows-2")));
    // Of the size the growing file reaches, with a third name outside the scanned folder.
    const QString other = tree.writeFile(QStringLiteral("other-1"), QByteArray(6000, 'o'));
    makeLink(other, tree.path(QStringLiteral("other-2")));
    makeLink(other, outside.path(QStringLiteral("other-3")));
    growOnce(grows, QByteArray(1000, 'g'));

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    EXPECT_FALSE(growArmed) << "the walk never read the growing file's status";
    EXPECT_EQ(QFileInfo(grows).size(), 6000);
    ASSERT_EQ(groups.size(), 2);
    const bool growingFirst = groups[0].size == 5000;
    const DuplicateGroup &grown = groups[growingFirst ? 0 : 1];
    const DuplicateGroup &unrelated = groups[growingFirst ? 1 : 0];
    EXPECT_EQ(namesOf(grown), (QStringList { "grows-1", "grows-2" }));
    EXPECT_EQ(grown.size, 5000);
    EXPECT_EQ(grown.distinctFiles, 1);
    EXPECT_EQ(namesOf(unrelated), (QStringList { "other-1", "other-2" }));
    EXPECT_EQ(unrelated.size, 6000);
    EXPECT_EQ(unrelated.distinctFiles, 1);
}

// Several reads long, with a last one of a few bytes.
constexpr qsizetype changingSize = 3 * 1024 * 1024 + 5;

QByteArray varied(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) % 256);
    return bytes;
}

// Three copies, one of which ends early or goes on past the size the walk listed it with by the time
// it is read: the other two are copies, the changed one belongs with neither, whether it is the one
// met first (the others are compared with it) or one compared with it.
TEST(DuplicateRace, AFileThatChangesSizeAfterTheWalkIsNoCopyOfTheOthers)
{
    const qsizetype size = changingSize;
    const QByteArray content = varied(size);
    const auto truncatedTo
        = [](off_t length) { return [length](int file) { ASSERT_EQ(::ftruncate(file, length), 0); }; };
    const std::function<void(int)> appendingOne = [](int file) {
        ASSERT_EQ(::lseek(file, 0, SEEK_END), changingSize);
        ASSERT_EQ(::write(file, "x", 1), 1);
    };
    const struct {
        const char *change;
        std::function<void(int)> changing;
    } changes[] = {
        { "without its last byte", truncatedTo(size - 1) },
        { "cut at a whole read", truncatedTo(1024 * 1024) },
        { "cut within its start", truncatedTo(100) },
        { "emptied", truncatedTo(0) },
        { "one byte longer", appendingOne },
    };
    for (const auto &[what, changing] : changes) {
        for (const int meeting : { 1, 2 }) {
            SCOPED_TRACE(std::string(what) + ", met " + std::to_string(meeting));
            TempTree tree;
            for (const char *name : { "changes-a", "changes-b", "changes-c" })
                tree.writeFile(QLatin1String(name), content);
            changeOnMeeting(meeting, changing);

            const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
            ASSERT_FALSE(changedName.isEmpty()) << "the walk never met the file to change";
            EXPECT_NE(QFileInfo(tree.path(changedName)).size(), size);
            QStringList unchanged { "changes-a", "changes-b", "changes-c" };
            unchanged.removeOne(changedName);
            ASSERT_EQ(groups.size(), 1);
            EXPECT_EQ(namesOf(groups[0]), unchanged);
            EXPECT_EQ(groups[0].size, size);
            EXPECT_EQ(groups[0].distinctFiles, 2);
            EXPECT_EQ(groups[0].id,
                QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        }
    }
}

// Copies on a file system that hands out short reads are still told alike in the one pass, each
// read once: a read is filled up to the size asked for unless the file ends.
TEST(DuplicateRace, ShortReadsStillFindCopiesReadingEachOnce)
{
    const qsizetype size = changingSize;
    TempTree tree;
    for (const char *name : { "short-1", "short-2", "short-3" })
        tree.writeFile(QLatin1String(name), varied(size));
    bytesGiven.clear();
    readsGiven.clear();
    shortReadsArmed = true;
    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    shortReadsArmed = false;

    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(namesOf(groups[0]), (QStringList { "short-1", "short-2", "short-3" }));
    EXPECT_EQ(
        groups[0].id, QString::fromLatin1(QCryptographicHash::hash(varied(size), QCryptographicHash::Sha256).toHex()));
    const QHash<QString, qint64> once { { "short-1", size }, { "short-2", size }, { "short-3", size } };
    EXPECT_EQ(bytesGiven, once);
    // The reads did come back short: far more of them than whole reads would take.
    EXPECT_GT(readsGiven.value(QStringLiteral("short-1")), 10);
}
