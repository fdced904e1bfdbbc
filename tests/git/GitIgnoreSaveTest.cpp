/*
 * Checks saving a .gitignore, first through readGitIgnoreFile and writeGitIgnoreFile and then
 * through GitToolsModel. A read returns a version that the write takes back, and a file that
 * changed in between is left alone with an error. Inode numbers show how a save was done: a new
 * number means another file took the name, the same number means the text went into the existing
 * file, as happens when the file has a second hard link.
 */
#include "GitRepositoryFixture.h"

#include "git/GitIgnoreFile.h"
#include "git/GitToolsModel.h"
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "support/FileSizeLimit.h"
#include "support/LoopMount.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString &path)
{
    // Zeroed first because the result of lstat is not checked. lstat describes a symbolic link
    // itself, not its target.
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// True means that the model came to rest, not that the text was written: a refused save gives true
// as well. Callers look at errorMessage() or the file's bytes for the outcome.
bool saved(GitToolsModel &model)
{
    model.saveGitIgnore();
    return waitUntil([&] { return !model.isSavingGitIgnore() && !model.isWorking(); });
}

} // namespace

// A save never writes into the file it replaces: one that fails midway leaves the old file byte
// for byte, and one that succeeds puts a new file in its place.
TEST(GitIgnoreSave, AFailedWriteLeavesTheOldFileAndASaveReplacesIt)
{
    TempTree tree;
    QByteArray old;
    // Stops at the first line that reaches 3000 bytes: 10 lines of 9 bytes, 90 of 10 and 183 of 11
    // make 3003. That stays under the 4096 limit below, while the longer text, 9003 bytes, goes
    // over it.
    for (int line = 0; old.size() < 3000; ++line)
        old += "build-" + QByteArray::number(line) + "/\n";
    const QString path = tree.writeFile(QStringLiteral(".gitignore"), old);
    const GitIgnoreRead read = readGitIgnoreFile(path);
    ASSERT_TRUE(read.version);
    const ino_t inode = statOf(path).st_ino;
    const QByteArray longer = old + QByteArray(6000, '#');
    {
        // Kept to this block, since the same 9003 bytes have to get through afterwards.
        const FileSizeLimit limit(4096);
        try {
            writeGitIgnoreFile(path, longer, read.version);
            ADD_FAILURE() << "written past the limit";
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("The new contents of “.gitignore” could not be written: File too large"));
        }
    }
    EXPECT_EQ(tree.read(QStringLiteral(".gitignore")), old);
    // Same bytes, same inode and no second entry: the failed save neither touched the old file nor
    // left its unfinished copy behind.
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral(".gitignore") });

    // The version from the first read still fits, because the failed save did not change the file.
    writeGitIgnoreFile(path, longer, read.version);
    EXPECT_EQ(tree.read(QStringLiteral(".gitignore")), longer);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number.
    EXPECT_NE(statOf(path).st_ino, inode);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral(".gitignore") });
    EXPECT_EQ(QDir(HiddenCopies::recordsFolder(AppPaths::applicationFolder())).entryList(QDir::Files), QStringList());
}

TEST(GitIgnoreSave, WhatAnotherProgramWroteSinceTheReadIsNotSavedOver)
{
    GitRepositoryFixture repository;
    const QString path = repository.path(QStringLiteral(".gitignore"));
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));

    // Read as missing; made meanwhile.
    repository.write(QStringLiteral(".gitignore"), "theirs/\n");
    model.setGitIgnoreText(QStringLiteral("mine/\n"));
    // Holds although the save is refused; the message and the bytes below show the refusal.
    ASSERT_TRUE(saved(model));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("“.gitignore” changed on disk since it was opened."));
    EXPECT_EQ(fileBytes(path), QByteArray("theirs/\n"));

    // Read again, then rewritten by another program.
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));
    // The refresh also replaced the refused "mine/" in the editor with the text on disk.
    ASSERT_EQ(model.gitIgnoreText(), QStringLiteral("theirs/\n"));
    repository.write(QStringLiteral(".gitignore"), "theirs, longer now/\n");
    model.setGitIgnoreText(QStringLiteral("mine/\n"));
    ASSERT_TRUE(saved(model));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("“.gitignore” changed on disk since it was opened."));
    EXPECT_EQ(fileBytes(path), QByteArray("theirs, longer now/\n"));

    // Read again: saves follow one another, each over what the one before wrote.
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));
    model.setGitIgnoreText(QStringLiteral("first/\n"));
    // No refresh comes between the two saves, so the second must go by the version the first one
    // left. With the version of the last refresh it would be refused and "first/" would stay.
    model.saveGitIgnore();
    ASSERT_TRUE(waitUntil([&] { return !model.isSavingGitIgnore(); }));
    model.setGitIgnoreText(QStringLiteral("second/\n"));
    ASSERT_TRUE(saved(model));
    EXPECT_EQ(fileBytes(path), QByteArray("second/\n"));
}

// Root editing a work tree of another user, whose .gitignore is also linked from elsewhere.
TEST(GitIgnoreSave, TheFileKeepsItsOwnerAndItsOtherName)
{
    // Giving a file to another user takes root.
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral(".gitignore"), "old/\n");
    const QString other = tree.path(QStringLiteral("shared-ignore"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 23456), 0);
    writeGitIgnoreFile(path, "new/\n", readGitIgnoreFile(path).version);
    // The other name shows the new text because the save wrote into the shared file. A rename over
    // the path would have left "old/" here.
    EXPECT_EQ(fileBytes(other), QByteArray("new/\n"));
    EXPECT_EQ(statOf(path).st_ino, statOf(other).st_ino);
    EXPECT_EQ(statOf(path).st_uid, 12345u);
    EXPECT_EQ(statOf(path).st_gid, 23456u);

    // With one name left, a file newly made by root would belong to root, so the owner and group
    // have to be carried over.
    ASSERT_EQ(::unlink(QFile::encodeName(other).constData()), 0);
    writeGitIgnoreFile(path, "newer/\n", readGitIgnoreFile(path).version);
    EXPECT_EQ(fileBytes(path), QByteArray("newer/\n"));
    EXPECT_EQ(statOf(path).st_uid, 12345u);
    EXPECT_EQ(statOf(path).st_gid, 23456u);
}
