#include "platform/AppError.h"
#include "platform/NoReplaceMove.h"
#include "platform/RenameNoReplace.h"
#include "platform/Trash.h"

#include "remote/RemoteTestSupport.h"
#include "support/SshfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// Renames on an sshfs mount, whose file system refuses RENAME_NOREPLACE. What each step left is
// read on the server's side, past the mount's caches.
class RenameOnSshfs : public RemoteTest {
protected:
    // Lays out `files` (each holding its own name) and `folders` in a folder of the server's user,
    // links (name, target) beside them, and mounts it.
    void mountWith(const SFTPFixtures &f, const QStringList &files, const QStringList &folders = {},
        const QList<QPair<QString, QString>> &links = {})
    {
        m_remote = writableFolder(f.passwordUserHome, f.passwordUser);
        for (const QString &name : folders)
            ASSERT_TRUE(QDir().mkpath(server(name)));
        for (const QString &name : files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(server(name)).path()));
            writeTestFile(server(name), name.toUtf8());
        }
        for (const auto &[name, target] : links)
            ASSERT_TRUE(QFile::link(target, server(name)));
        giveToUser(m_remote->path(), f.passwordUser);
        m_mount = std::make_unique<SshfsMount>(f);
        ASSERT_TRUE(m_mount->mount(m_remote->path()));
    }

    QString mounted(const QString &relative) const { return m_mount->path() + QLatin1Char('/') + relative; }
    QString server(const QString &relative) const { return m_remote->path() + QLatin1Char('/') + relative; }
    bool onServer(const QString &relative) const
    {
        return QFileInfo(server(relative)).exists() || QFileInfo(server(relative)).isSymLink();
    }

    // 0, or the errno renameNoReplace left.
    int rename(const QString &from, const QString &to) const
    {
        errno = 0;
        if (renameNoReplace(QFile::encodeName(mounted(from)).constData(), QFile::encodeName(mounted(to)).constData())
            == 0)
            return 0;
        return errno;
    }

    void TearDown() override { m_mount.reset(); }

    std::unique_ptr<QTemporaryDir> m_remote;
    std::unique_ptr<SshfsMount> m_mount;
};

TEST_F(RenameOnSshfs, FilesFoldersAndLinksTakeAFreeName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    mountWith(f, { QStringLiteral("a.txt"), QStringLiteral("Album/inner.txt") }, { QStringLiteral("Other") },
        { { QStringLiteral("link"), QStringLiteral("a.txt") } });
    struct Case {
        QString from, to;
    };
    const Case cases[] = {
        { QStringLiteral("a.txt"), QStringLiteral("b.txt") },
        { QStringLiteral("b.txt"), QStringLiteral("Other/b.txt") },
        { QStringLiteral("Album"), QStringLiteral("Renamed") },
        { QStringLiteral("Renamed"), QStringLiteral("Other/Album") },
        { QStringLiteral("link"), QStringLiteral("Other/link") },
    };
    for (const Case &step : cases) {
        SCOPED_TRACE(qPrintable(step.from + QStringLiteral(" → ") + step.to));
        // As the pane's rename does.
        EXPECT_NO_THROW(NoReplaceMove::move(mounted(step.from), mounted(step.to)));
        EXPECT_FALSE(onServer(step.from));
        EXPECT_TRUE(onServer(step.to));
    }
    EXPECT_EQ(readTestFile(server(QStringLiteral("Other/b.txt"))), "a.txt");
    EXPECT_EQ(readTestFile(server(QStringLiteral("Other/Album/inner.txt"))), "Album/inner.txt");
    EXPECT_EQ(QFileInfo(server(QStringLiteral("Other/link"))).symLinkTarget(), server(QStringLiteral("Other/a.txt")))
        << "the link itself moved, not a copy of what it names";
}

TEST_F(RenameOnSshfs, WhatHasTheNameIsNeverReplaced)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    mountWith(f, { QStringLiteral("file"), QStringLiteral("taken"), QStringLiteral("Full/x") },
        { QStringLiteral("Folder"), QStringLiteral("Empty") },
        { { QStringLiteral("dangling"), QStringLiteral("nowhere") } });
    struct Case {
        QString from, to;
    };
    // A plain rename would replace the file, and the empty folder under a folder.
    const Case cases[] = {
        { QStringLiteral("file"), QStringLiteral("taken") },
        { QStringLiteral("file"), QStringLiteral("Folder") },
        { QStringLiteral("file"), QStringLiteral("dangling") },
        { QStringLiteral("Full"), QStringLiteral("Empty") },
        { QStringLiteral("Full"), QStringLiteral("taken") },
    };
    for (const Case &step : cases) {
        SCOPED_TRACE(qPrintable(step.from + QStringLiteral(" → ") + step.to));
        EXPECT_EQ(rename(step.from, step.to), EEXIST) << std::strerror(errno);
        EXPECT_THROW(NoReplaceMove::move(mounted(step.from), mounted(step.to)), AppError);
    }
    EXPECT_EQ(readTestFile(server(QStringLiteral("file"))), "file");
    EXPECT_EQ(readTestFile(server(QStringLiteral("taken"))), "taken");
    EXPECT_EQ(readTestFile(server(QStringLiteral("Full/x"))), "Full/x");
    EXPECT_TRUE(QFileInfo(server(QStringLiteral("Empty"))).isDir());
    EXPECT_TRUE(QFileInfo(server(QStringLiteral("Folder"))).isDir());
    EXPECT_TRUE(QFileInfo(server(QStringLiteral("dangling"))).isSymLink());
}

TEST_F(RenameOnSshfs, AFolderMovedIntoItselfStaysRefused)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    mountWith(f, { QStringLiteral("Album/Inner/x") });
    EXPECT_EQ(rename(QStringLiteral("Album"), QStringLiteral("Album/Inner/Album")), EINVAL);
    EXPECT_EQ(rename(QStringLiteral("Album"), QStringLiteral("Album/Album")), EINVAL);
    EXPECT_EQ(rename(QStringLiteral("missing"), QStringLiteral("somewhere")), ENOENT);
    EXPECT_EQ(entryNames(m_remote->path()), QStringList { QStringLiteral("Album") });
    EXPECT_EQ(entryNames(server(QStringLiteral("Album"))), QStringList { QStringLiteral("Inner") });
    EXPECT_EQ(readTestFile(server(QStringLiteral("Album/Inner/x"))), "Album/Inner/x");
}

// sshfs numbers its entries by name, so a file named by a hard link gets a new inode number: the
// identity a copy reports must be the one its result has under its final name.
TEST_F(RenameOnSshfs, ACopyOntoTheMountReportsTheIdentityOfItsResult)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    mountWith(f, {});
    TempTree local;
    const QString source = local.writeFile(QStringLiteral("photo.jpg"), "jpeg");
    std::optional<NoReplaceMove::EntryIdentity> made;
    NoReplaceMove::copy(source, mounted(QStringLiteral("photo.jpg")), {}, {}, {}, &made);
    EXPECT_EQ(readTestFile(server(QStringLiteral("photo.jpg"))), "jpeg");
    ASSERT_TRUE(made);
    EXPECT_TRUE(NoReplaceMove::identityOf(mounted(QStringLiteral("photo.jpg"))) == made);
}

TEST_F(RenameOnSshfs, AFileGoesToTheTrashAndComesBack)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    mountWith(f, { QStringLiteral("draft.txt") });
    const QString inTrash = Trash::moveToTrash(mounted(QStringLiteral("draft.txt")));
    EXPECT_FALSE(onServer(QStringLiteral("draft.txt")));
    // The mount gives the trash folder it made another owner, so the item went to the home trash;
    // the folder made for nothing is gone again.
    EXPECT_FALSE(onServer(QStringLiteral(".Trash-") + QString::number(::getuid())));
    EXPECT_EQ(readTestFile(inTrash), "draft.txt");
    Trash::restore(inTrash, mounted(QStringLiteral("draft.txt")));
    EXPECT_EQ(readTestFile(server(QStringLiteral("draft.txt"))), "draft.txt");
    EXPECT_FALSE(QFileInfo::exists(inTrash));
}
