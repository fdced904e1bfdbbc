/*
 * Stages interrupted saves for tests by running a helper program in its own process, then reads
 * back what is on disk. A test usually lays out a file with a second hard link, lets the helper
 * cut a rewrite of it short, changes files if it wants to, and compares bytes, record names and
 * notices after a clearing. The message builders spell out the full expected texts, so a change of
 * wording must be made here too.
 */
#include "HiddenCopiesFixture.h"

#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace HiddenCopiesFixture {

bool endAbruptly(const QStringList &arguments)
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), arguments);
    if (!helper.waitForFinished(30000) || helper.exitCode() != 0) {
        ADD_FAILURE() << "helper: " << helper.readAllStandardError().constData();
        return false;
    }
    return true;
}

bool endWithinAWrite(const QStringList &arguments)
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), arguments);
    // Only a death by signal counts: Qt reports that as CrashExit, while a helper that returns
    // normally, even with code 0, fails the test.
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::CrashExit) {
        ADD_FAILURE() << "helper: " << helper.exitCode() << " " << helper.readAllStandardError().constData();
        return false;
    }
    return true;
}

std::optional<QStringList> settleInAnotherStart()
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), { QStringLiteral("settle") });
    // A start that hangs must not hang the test with it. The result is then none, which a caller
    // can tell from the empty list of a start that had nothing to say.
    if (!helper.waitForFinished(60000)) {
        helper.kill();
        helper.waitForFinished();
        return std::nullopt;
    }
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    const QString told = QString::fromUtf8(helper.readAllStandardOutput());
    return told.isEmpty() ? QStringList() : told.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList records()
{
    // System makes the list include FIFOs and devices, which tests plant among the records.
    return QDir(HiddenCopies::recordsFolder(AppPaths::applicationFolder()))
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString recordsPath(const QString &name)
{
    return HiddenCopies::recordsFolder(AppPaths::applicationFolder()) + QLatin1Char('/') + name;
}

QByteArray oldBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The block number shifts the alphabet: byte 4095 is 'n' (4095 % 26 = 13), byte 4096 is 'p'
    // (4097 % 26 = 15). Blocks begin with different letters until the pattern repeats after 26 of
    // them.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i / 4096 + i) % 26);
    return bytes;
}

QString layOutLinkedFile(const QString &folder, const QByteArray &old, const QString &name)
{
    const QString file = folder + QLatin1Char('/') + name;
    QFile created(file);
    EXPECT_TRUE(created.open(QIODevice::WriteOnly));
    EXPECT_EQ(created.write(old), old.size());
    created.close();
    // Both names share one inode. The link fails if "other.bin" exists, so this works once per
    // folder.
    EXPECT_EQ(::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(folder + QStringLiteral("/other.bin")).constData()),
        0);
    return file;
}

void writeInPlace(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    // ReadWrite keeps the existing contents, where WriteOnly alone would truncate them. A failed
    // assertion leaves only this function, and the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so tests can compare with QByteArray() to expect
    // no copy.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString putBack(const QString &path)
{
    return QStringLiteral("A save of “%1” was cut short: its contents from before the save were put back.").arg(path);
}

QString keptBeside(const QString &path, const QString &beside)
{
    // Both values go in by one arg() call, so a "%2" within a path is not itself replaced.
    return QStringLiteral("“%1” changed after a save of it was cut short, so it was left as it is. Its contents from "
                          "before the save are in “%2”.")
        .arg(path, beside);
}

QString movedAndKept(const QString &path, const QString &beside)
{
    return QStringLiteral(
        "A save of “%1” was cut short, and that name no longer leads to the file: it was moved, "
        "renamed or replaced since. The file itself, under whatever name it has now, may be left half-written. "
        "Its contents from before the save are in “%2”.")
        .arg(path, beside);
}

QString backupGone(const QString &path, const QString &backup)
{
    return QStringLiteral(
        "A save of “%1” was cut short, and its backup “%2” is no longer there: it was moved, renamed "
        "or removed since. The file itself, under whatever name it has now, may be left half-written; "
        "the backup, wherever it is, holds its contents from before the save.")
        .arg(path, backup);
}

QString notPutBack(const QString &path, const QString &reason, const QString &copy)
{
    return QStringLiteral("A save of “%1” was cut short, and its contents from before the save could not be put back "
                          "(%2). They are kept in “%3”, and the next start tries again.")
        .arg(path, reason, copy);
}

QString notKeptBeside(const QString &path, const QString &reason, const QString &copy)
{
    return QStringLiteral("“%1” changed after a save of it was cut short, so it was left as it is. Its contents from "
                          "before the save could not be put beside it (%2) and are kept in “%3”.")
        .arg(path, reason, copy);
}

} // namespace HiddenCopiesFixture
