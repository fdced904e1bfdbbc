// A file that grows between the walk's looks at two of its names. The test program catches
// fstatat (defined here, as the copy race test catches its calls) and appends to the file right
// after the walk has read the status of its first name, so the second name shows another size at
// exactly that moment; everything else runs unchanged.
#include "storage/DuplicateScan.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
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
    return result;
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
