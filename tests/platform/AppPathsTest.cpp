/*
 * Checks where the application keeps its data and temporary files, and that those folders are
 * closed to other users. Expected paths come from XDG_DATA_HOME, the temp path and the user id,
 * and modes are read from disk. The last test swaps the temp base for unacceptable ones, so it
 * comes after the test that needs a usable base.
 */
#include "platform/AppPaths.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    // lstat() does not follow links, so a link would show its own mode. The zeroed struct yields
    // mode 0 if the call fails.
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

TEST(AppPaths, ApplicationFolderIsPrivateUnderDataHome)
{
    const QString folder = AppPaths::applicationFolder();
    EXPECT_EQ(folder, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Corvalent"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(AppPaths, TempBaseIsPrivateAndNamedFoldersLiveInside)
{
    const QString base = AppPaths::privateTempBase();
    EXPECT_EQ(base, QDir::tempPath() + QStringLiteral("/corvalent-") + QString::number(::getuid()));
    EXPECT_EQ(modeOf(base), 0700u);
    const QString sftp = AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP"));
    EXPECT_EQ(sftp, base + QStringLiteral("/Corvalent-SFTP"));
    // Two calls with the same parent must give different folders, so requests do not share files.
    const QString first = AppPaths::makeRequestFolder(sftp);
    const QString second = AppPaths::makeRequestFolder(sftp);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(sftp + QLatin1Char('/')));
}

TEST(AppPaths, TempBaseRefusesALinkOrAnOpenFolder)
{
    const QString base = QDir::tempPath() + QStringLiteral("/corvalent-") + QString::number(::getuid());
    // A base left by an earlier test would make symlink() fail.
    QDir(base).removeRecursively();
    const QString elsewhere = QDir::tempPath() + QStringLiteral("/elsewhere");
    // The target is itself private, so being reached through a link is the reason for refusal.
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(base).constData()), 0);
    EXPECT_THROW(AppPaths::privateTempBase(), AppError);

    ASSERT_EQ(::unlink(QFile::encodeName(base).constData()), 0);
    // A base that others can read is refused, not quietly tightened to 0700.
    ASSERT_EQ(::mkdir(QFile::encodeName(base).constData(), 0755), 0);
    EXPECT_THROW(AppPaths::privateTempBase(), AppError);
}
