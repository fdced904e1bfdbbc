/*
 * Checks the rules for opening a file to read and for creating a new one. Reading accepts a
 * regular file, directly or through a link, and refuses anything else with a message that names
 * the path's last part. Creating must fail when the name is taken, even by a dangling link, and
 * picks the permissions by where the file lies. The tests use real FIFOs, sockets and links in a
 * temporary folder and look at the files afterwards.
 */
#include "platform/FileAccess.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

TEST(FileAccess, ReadsARegularFileAndALinkToOneInBlockingMode)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("data.txt"), "contents");
    tree.makeLink(QStringLiteral("link.txt"), QStringLiteral("data.txt"));
    for (const QString &name : { QStringLiteral("data.txt"), QStringLiteral("link.txt") }) {
        const UniqueFd file = FileAccess::openForReading(tree.path(name));
        // Opening with O_NONBLOCK is the usual way not to hang on a FIFO, but the descriptor
        // handed back must no longer carry the flag.
        EXPECT_EQ(::fcntl(file.get(), F_GETFL) & O_NONBLOCK, 0) << name.toStdString();
        char buffer[64];
        const std::size_t count = FileAccess::readChunk(file, buffer, sizeof buffer, tree.path(name));
        // The buffer is larger than the file and not zero-terminated, so the returned count, 8
        // here, gives the text its length. The next call returns 0, which marks the end of the
        // file.
        EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(count)), "contents");
        EXPECT_EQ(FileAccess::readChunk(file, buffer, sizeof buffer, tree.path(name)), 0u);
    }
}

// A FIFO without a writer would block open(2) for ever; it must be refused at once instead, as must
// every other thing that is not a regular file, also behind a link.
TEST(FileAccess, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempTree tree;
    ASSERT_EQ(::mkfifo(native(tree.path(QStringLiteral("fifo"))).constData(), 0600), 0);
    tree.makeLink(QStringLiteral("fifo-link"), QStringLiteral("fifo"));
    // The object is kept in a variable so that the socket is still there when the cases run.
    const SocketFile socket(tree.path(QStringLiteral("socket")));
    tree.makeFolder(QStringLiteral("folder"));

    // The messages carry the name that was asked for, so a refused link is reported under its own
    // name and not its target's.
    const struct {
        QString path;
        const char *expected;
    } cases[] = {
        { tree.path(QStringLiteral("fifo")), "“fifo” is not a regular file" },
        { tree.path(QStringLiteral("fifo-link")), "“fifo-link” is not a regular file" },
        { tree.path(QStringLiteral("socket")), "“socket” is not a regular file" },
        { QStringLiteral("/dev/null"), "“null” is not a regular file" },
        { tree.path(QStringLiteral("folder")), "“folder” is a folder" },
        { tree.path(QStringLiteral("missing")), "The file “missing” could not be opened: No such file or directory" },
    };
    for (const auto &each : cases) {
        try {
            FileAccess::openForReading(each.path);
            // Unlike FAIL, this records the failure and goes on, so the remaining cases are still
            // tried.
            ADD_FAILURE() << "opened " << each.path.toStdString();
        } catch (const AppError &error) {
            // Just the beginning is compared, which leaves room for a message to say more after
            // it.
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(each.expected))) << error.what();
        }
    }
}

TEST(FileAccess, ExclusiveCreateNeverOpensOrFollowsWhatIsThere)
{
    TempTree tree;
    const QString existing = tree.writeFile(QStringLiteral("existing"), "keep");
    const QString victim = tree.writeFile(QStringLiteral("victim"), "keep too");
    const QString link = tree.makeLink(QStringLiteral("link"), QStringLiteral("victim"));
    const QString dangling = tree.makeLink(QStringLiteral("dangling"), QStringLiteral("nowhere"));
    // The dangling link is the subtle case: an ordinary creating open would follow it and make the
    // file "nowhere". O_EXCL refuses a link whether or not its target exists.
    for (const QString &path : { existing, link, dangling })
        EXPECT_THROW(FileAccess::createExclusive(path), AppError) << path.toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("existing")), "keep");
    EXPECT_EQ(tree.read(QStringLiteral("victim")), "keep too");
    EXPECT_FALSE(tree.exists(QStringLiteral("nowhere")));
}

TEST(FileAccess, ExclusiveCreateIsPrivateOnlyInsideTheTemporaryBase)
{
    // The mask belongs to the whole process and would vary with whoever runs the tests. With 022
    // the usual 0666 becomes 0644, a fixed value to compare with, and the old mask is put back
    // afterwards.
    const mode_t previous = ::umask(022);
    TempTree tree;
    const QString inside = AppPaths::makeRequestFolder(AppPaths::privateTempBase()) + QStringLiteral("/part");
    const QString outside = tree.path(QStringLiteral("new.txt"));
    {
        // The inner block closes both descriptors before the permissions and the content are
        // checked by path.
        const UniqueFd privateFile = FileAccess::createExclusive(inside);
        const UniqueFd ordinaryFile = FileAccess::createExclusive(outside);
        ASSERT_TRUE(privateFile.isValid() && ordinaryFile.isValid());
        EXPECT_EQ(::write(ordinaryFile.get(), "x", 1), 1);
    }
    ::umask(previous);
    // Mask 022 takes nothing from 0600, so these bits must come from the creation itself; with the
    // ordinary mode the file would be readable by everyone.
    EXPECT_EQ(permissionBits(inside), 0600u);
    EXPECT_EQ(permissionBits(outside), 0644u);
    EXPECT_EQ(tree.read(QStringLiteral("new.txt")), "x");
}
