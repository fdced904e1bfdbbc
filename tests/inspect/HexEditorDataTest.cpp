/*
 * Checks the functions beneath the hex editor: parsing hex text, finding bytes within a range, and
 * loading and saving a whole file. Parsing and searching are tried on literals, while loads and
 * saves work on real files in a temporary tree, which is listed after a save to catch leftovers.
 * Refused loads and saves are expected as exceptions, and the size limit has a type of its own
 * that carries the size. A load returns a version beside the bytes, which can be handed back to a
 * save.
 */
#include "inspect/HexEditorData.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes ints so that values above 0x7F need no cast at each use; a zero is appended like any other
// byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

} // namespace

TEST(HexEditorData, ParsesPairsOfDigitsWithAnyWhiteSpaceAndRefusesTheRest)
{
    // White space goes before the digits are paired, so "DEA DBEEF" gives four bytes, while "DEA"
    // leaves a digit over and is refused. A pair may be a sign and a digit: "+F" is 15 and "-0" is
    // 0, but "-1" is refused.
    const QByteArray deadBeef = bytes({ 0xDE, 0xAD, 0xBE, 0xEF });
    const struct {
        QString text;
        // Unset means the text is refused, which blank text is too, rather than parsed to no
        // bytes.
        std::optional<QByteArray> expected;
    } cases[] = {
        { QStringLiteral("DE AD BE EF"), deadBeef },
        { QStringLiteral("deadbeef"), deadBeef },
        { QStringLiteral("DEA DBEEF"), deadBeef },
        { QStringLiteral("\tde\nad be\u00A0ef\u2003"), deadBeef },
        { QStringLiteral("+F"), bytes({ 0x0F }) },
        { QStringLiteral("-0 00"), bytes({ 0x00, 0x00 }) },
        { QStringLiteral("0xDE"), std::nullopt },
        { QStringLiteral("DE,AD"), std::nullopt },
        { QStringLiteral("DEA"), std::nullopt },
        { QStringLiteral("-1"), std::nullopt },
        { QStringLiteral("G1"), std::nullopt },
        { QStringLiteral("  "), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto &each : cases)
        EXPECT_EQ(parseHexBytes(each.text), each.expected) << each.text.toStdString();
}

TEST(HexEditorData, FindsOnlyOccurrencesWhollyInsideTheRange)
{
    const QByteArray data("ABCDABCD");
    EXPECT_EQ(findBytes("BC", data, 0), 1);
    EXPECT_EQ(findBytes("BC", data, 2), 5);
    EXPECT_EQ(findBytes("CD", data, 0, 3), std::nullopt); // would end past the end given
    // The end is exclusive: CD fills offsets 2 and 3, so 4 is the lowest end that admits it.
    EXPECT_EQ(findBytes("CD", data, 0, 4), 2);
    // A start beyond the end is an empty range, not an error.
    EXPECT_EQ(findBytes("AB", data, 5, 4), std::nullopt);
    EXPECT_EQ(findBytes("ABCDABCDA", data, 0), std::nullopt);
    EXPECT_EQ(findBytes("XY", data, 0), std::nullopt);
    EXPECT_EQ(findBytes("D", data, 7), 7);
}

TEST(HexEditorData, LoadsUpToTheLimitAndRefusesOneByteMoreBeforeReading)
{
    TempTree tree;
    const QString exact = tree.writeFile(QStringLiteral("exact.bin"));
    ASSERT_TRUE(QFile::resize(exact, 8'388'608));
    EXPECT_EQ(loadHexEditorData(QUrl::fromLocalFile(exact)).bytes.size(), 8'388'608);

    const QString larger = tree.writeFile(QStringLiteral("larger.bin"));
    ASSERT_TRUE(QFile::resize(larger, 8'388'609));
    try {
        loadHexEditorData(QUrl::fromLocalFile(larger));
        ADD_FAILURE() << "a file of 8,388,609 bytes loaded";
    } catch (const HexEditorError &error) {
        EXPECT_EQ(error.size(), 8'388'609);
        // Both sizes count 1,000,000 bytes to the MB and are rounded, so one byte over the limit
        // reads the same as the limit.
        EXPECT_EQ(
            error.message(), QStringLiteral("This file is 8.4 MB. Hex Editor currently supports files up to 8.4 MB."));
    }

    // 4 GiB costs one fstat: refused long before a read could finish.
    const QString huge = tree.writeFile(QStringLiteral("huge.bin"));
    // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int.
    ASSERT_TRUE(QFile::resize(huge, qint64(4) << 30));
    try {
        loadHexEditorData(QUrl::fromLocalFile(huge));
        ADD_FAILURE() << "4 GiB loaded";
    } catch (const HexEditorError &error) {
        EXPECT_EQ(error.size(), qint64(4) << 30);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("This file is 4.29 GB."))) << error.what();
    }
}

TEST(HexEditorData, LoadsTheExactBytesOfSmallAndEmptyFiles)
{
    TempTree tree;
    QByteArray all;
    // 10,240 bytes, each of the 256 values 40 times, so a stop at a zero byte or a line-end
    // conversion would show.
    for (int i = 0; i < 256 * 40; ++i)
        all.append(char(i));
    EXPECT_EQ(loadHexEditorData(QUrl::fromLocalFile(tree.writeFile(QStringLiteral("all.bin"), all))).bytes, all);
    EXPECT_EQ(loadHexEditorData(QUrl::fromLocalFile(tree.writeFile(QStringLiteral("empty.bin")))).bytes, QByteArray());
}

// What reports no size or is no regular file is never read without end, nor waited on.
TEST(HexEditorData, ReadsOnlyRegularFilesAndBoundsThoseThatReportNoSize)
{
    TempTree tree;
    // Nothing opens the pipe for writing, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    tree.makeFolder(QStringLiteral("folder"));
    for (const QString &path : { tree.path(QStringLiteral("pipe")), tree.path(QStringLiteral("folder")),
             QStringLiteral("/dev/zero"), tree.path(QStringLiteral("missing")) }) {
        EXPECT_THROW(loadHexEditorData(QUrl::fromLocalFile(path)), AppError) << path.toStdString();
    }
    EXPECT_THROW(loadHexEditorData(QUrl(QStringLiteral("sftp://host/file"))), AppError);
    // A /proc file reports size 0 and still has contents.
    const QByteArray status = loadHexEditorData(QUrl::fromLocalFile(QStringLiteral("/proc/self/status"))).bytes;
    EXPECT_TRUE(status.startsWith("Name:")) << status.left(40).constData();
}

TEST(HexEditorData, SaveReplacesTheBytesKeepsTheModeAndLeavesNoSidecar)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("tool.bin"), "old bytes");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    saveHexEditorData("new bytes", QUrl::fromLocalFile(path), std::nullopt);
    EXPECT_EQ(tree.read(QStringLiteral("tool.bin")), "new bytes");
    EXPECT_EQ(permissionBits(path), 0755u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("tool.bin") });
}

// Root saving another user's file: it stays that user's.
TEST(HexEditorData, SaveKeepsTheOwnerAndGroup)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("theirs.bin"), "old bytes");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 23456), 0);
    const QUrl url = QUrl::fromLocalFile(path);
    // The load follows the chown, so the version describes the file as it stands when it is saved.
    saveHexEditorData("new bytes", url, loadHexEditorData(url).version);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    EXPECT_EQ(tree.read(QStringLiteral("theirs.bin")), "new bytes");
}

TEST(HexEditorData, SaveOfAFileThatIsGoneMakesNothing)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("gone.bin"));
    EXPECT_THROW(saveHexEditorData("bytes", QUrl::fromLocalFile(path), std::nullopt), AppError);
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
}

// An immutable file cannot be renamed over, even by root: the one-step replace fails.
TEST(HexEditorData, AFailedReplaceLeavesTheFileAndNoSidecar)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("locked.bin"), "old bytes");
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    int flags = 0;
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(descriptor);
        GTEST_SKIP() << "no file attributes here";
    }
    // The file's other attributes are kept, and flags still holds the old set for the restore
    // below.
    const int locked = flags | FS_IMMUTABLE_FL;
    if (::ioctl(descriptor, FS_IOC_SETFLAGS, &locked) != 0) {
        ::close(descriptor);
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    }
    // EXPECT rather than ASSERT, so that the attribute is restored even when this fails; a file
    // left immutable could not be deleted afterwards.
    EXPECT_THROW(saveHexEditorData("new bytes", QUrl::fromLocalFile(path), std::nullopt), AppError);
    ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
    ::close(descriptor);
    EXPECT_EQ(tree.read(QStringLiteral("locked.bin")), "old bytes");
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("locked.bin") });
}
