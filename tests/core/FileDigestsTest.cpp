#include "core/FileDigests.h"
#include "platform/CancelledError.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

namespace {

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The digest that a coreutils tool prints for `path`.
QString toolDigest(const QString &tool, const QString &path)
{
    QProcess process;
    process.start(tool, { path });
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString();
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

int openDescriptorCount()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// The read position of the descriptor this process holds open on `path`, or -1 when there is none.
qint64 readPositionOf(const QString &path)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() != path)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray position = info.readLine().trimmed(); // "pos:\t<offset>"
        return position.mid(position.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

TEST(FileDigests, EmptyFileGivesTheStandardDigestsOfNothing)
{
    TempTree tree;
    const QUrl url = fileUrl(tree.writeFile(QStringLiteral("empty")));
    const FileChecksums checksums = computeFileChecksums(url);
    EXPECT_EQ(checksums.url, url);
    EXPECT_EQ(checksums.value(ChecksumAlgorithm::md5), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(checksums.value(ChecksumAlgorithm::sha1), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(checksums.value(ChecksumAlgorithm::sha256),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(checksums.value(ChecksumAlgorithm::sha512),
        QStringLiteral("cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
                       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"));
    EXPECT_EQ(sha256HexDigest(url), checksums.value(ChecksumAlgorithm::sha256));
}

// Sizes around the chunk boundary: one full chunk then an empty read, one byte into a second
// chunk, and several chunks with a short tail.
TEST(FileDigests, MatchTheCoreutilsToolsAcrossChunkBoundaries)
{
    TempTree tree;
    const struct {
        ChecksumAlgorithm algorithm;
        const char *tool;
    } tools[] = { { ChecksumAlgorithm::md5, "/usr/bin/md5sum" }, { ChecksumAlgorithm::sha1, "/usr/bin/sha1sum" },
        { ChecksumAlgorithm::sha256, "/usr/bin/sha256sum" }, { ChecksumAlgorithm::sha512, "/usr/bin/sha512sum" } };
    for (const qsizetype size :
        { qsizetype(1), digestChunkSize - 1, digestChunkSize, digestChunkSize + 1, 3 * digestChunkSize + 12345 }) {
        const QString path = tree.writeFile(QStringLiteral("data-%1").arg(size), randomBytes(size));
        const FileChecksums checksums = computeFileChecksums(fileUrl(path));
        for (const auto &each : tools)
            EXPECT_EQ(checksums.value(each.algorithm), toolDigest(QString::fromLatin1(each.tool), path))
                << each.tool << " of " << size << " bytes";
        EXPECT_EQ(sha256HexDigest(fileUrl(path)), checksums.value(ChecksumAlgorithm::sha256));
    }
}

// The start of a file: the digest of those bytes alone (checked against a file holding only them),
// the whole file when it is shorter.
TEST(FileDigests, DigestOfTheStartCoversOnlyThoseBytes)
{
    TempTree tree;
    const QByteArray data = randomBytes(digestChunkSize + 70000);
    const QString path = tree.writeFile(QStringLiteral("data"), data);
    for (const qint64 count : { qint64(1), qint64(65536), qint64(digestChunkSize), qint64(digestChunkSize + 1) }) {
        const QString head = tree.writeFile(QStringLiteral("head-%1").arg(count), data.left(count));
        EXPECT_EQ(sha256HexDigestOfStart(fileUrl(path), count), toolDigest(QStringLiteral("/usr/bin/sha256sum"), head))
            << count;
    }
    EXPECT_EQ(sha256HexDigestOfStart(fileUrl(path), 10 * digestChunkSize), sha256HexDigest(fileUrl(path)));
}

// A stream fed a file in parts, the start first, gives the start's digest and then the whole
// file's, whatever the boundary; past the end it feeds nothing more.
TEST(FileDigests, AStreamContinuesFromTheStartWithoutReadingItAgain)
{
    TempTree tree;
    const QByteArray data = randomBytes(2 * digestChunkSize + 4321);
    const QString path = tree.writeFile(QStringLiteral("data"), data);
    const QString whole = toolDigest(QStringLiteral("/usr/bin/sha256sum"), path);
    for (const qint64 split : { qint64(1), qint64(65536), qint64(digestChunkSize + 3), qint64(data.size()) }) {
        Sha256Stream stream;
        EXPECT_EQ(stream.updateFromFile(path, 0, split), split);
        const QString head = tree.writeFile(QStringLiteral("head-%1").arg(split), data.left(split));
        EXPECT_EQ(stream.hexDigest(), toolDigest(QStringLiteral("/usr/bin/sha256sum"), head)) << split;
        EXPECT_EQ(stream.updateFromFile(path, split, std::numeric_limits<qint64>::max()), data.size() - split);
        EXPECT_EQ(stream.hexDigest(), whole) << split;
    }
}

TEST(FileDigests, HexTextIsLowerCaseTwoDigitsPerByteWithoutSeparators)
{
    EXPECT_EQ(hexDigestString(QByteArrayView("\x00\x0f\xab\xff\x10", 5)), QStringLiteral("000fabff10"));
    EXPECT_EQ(hexDigestString({}), QString());
}

TEST(FileDigests, UnreadableThingsThrowAndGiveNoResult)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QUrl urls[] = { fileUrl(tree.path(QStringLiteral("folder"))), fileUrl(tree.path(QStringLiteral("missing"))),
        fileUrl(tree.path(QStringLiteral("pipe"))), fileUrl(QStringLiteral("/dev/zero")),
        QUrl(QStringLiteral("sftp://host/file")) };
    for (const QUrl &url : urls) {
        EXPECT_THROW(computeFileChecksums(url), AppError) << url.toString().toStdString();
        EXPECT_THROW(sha256HexDigest(url), AppError) << url.toString().toStdString();
    }
}

// /proc/self/mem opens as a regular file whose first read fails: a stop requested before the call
// must win over that read error, which proves nothing was read; the file is closed either way.
TEST(FileDigests, StopRequestedBeforeTheCallEndsItBeforeTheFirstRead)
{
    const QUrl memory = fileUrl(QStringLiteral("/proc/self/mem"));
    const int descriptorsBefore = openDescriptorCount();
    try {
        computeFileChecksums(memory);
        ADD_FAILURE() << "reading /proc/self/mem at offset 0 should fail";
    } catch (const CancelledError &) {
        ADD_FAILURE() << "nothing asked to stop";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("could not be read"))) << error.what();
    }
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(computeFileChecksums(memory, source.get_token()), CancelledError);
    EXPECT_THROW(sha256HexDigest(memory, source.get_token()), CancelledError);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

// A sparse file of 1 TiB takes many minutes to hash: only a pass that looks for the stop between
// chunks ends within the test's limit.
TEST(FileDigests, StopDuringThePassEndsItBetweenChunks)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("huge"));
    ASSERT_TRUE(QFile::resize(path, qint64(1) << 40));
    std::stop_source source;
    QFuture<QString> pass = QtConcurrent::run([url = fileUrl(path), token = source.get_token()] {
        try {
            computeFileChecksums(url, token);
            return QStringLiteral("finished");
        } catch (const CancelledError &) {
            return QStringLiteral("stopped");
        } catch (const AppError &error) {
            return error.message();
        }
    });
    // Whatever goes wrong below, the pass must not go on hashing for the rest of the run.
    const auto stopAtEnd = qScopeGuard([&] {
        source.request_stop();
        pass.waitForFinished();
    });
    ASSERT_TRUE(waitUntil([&] { return readPositionOf(path) > 0; }));
    source.request_stop();
    ASSERT_TRUE(waitUntil([&] { return pass.isFinished(); }, 30000));
    EXPECT_EQ(pass.result(), QStringLiteral("stopped"));
    EXPECT_EQ(readPositionOf(path), -1);
}
