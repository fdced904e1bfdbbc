#pragma once

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "platform/AppPaths.h"
#include "remote/RemoteTestSupport.h"
#include "sftp_tools/SFTPFolderSyncModel.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

// A connected manager, a server folder of the password user and a local folder, with a sync model
// over the two that reports to the shared progress centre and queue.
class SFTPSyncTest : public RemoteFolderTest {
protected:
    void start(const SFTPFixtures &f, int port = 0)
    {
        connect(f, port);
        model = SFTPFolderSyncModel::create(at(""),
            [this](const QList<QUrl> &folders) {
                ++finishedRuns;
                changedFolders = folders;
            },
            { manager.get(), nullptr, nullptr });
        model->setVerifyWithHash(false);
    }

    QString localPath(const QString &relative) const { return local.path() + QLatin1Char('/') + relative; }

    void writeLocal(const QString &relative, const QByteArray &contents)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(localPath(relative)).path()));
        writeTestFile(localPath(relative), contents);
    }

    void writeRemote(const QString &relative, const QByteArray &contents)
    {
        const QString path = root + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeTestFile(path, contents);
        giveToUser(root, fixtures.passwordUser);
    }

    // Sets a file's modification time to `seconds` since 1970 plus `nanoseconds`.
    static void setTime(const QString &path, qint64 seconds, long nanoseconds = 0)
    {
        const timespec times[2] = { { time_t(seconds), nanoseconds }, { time_t(seconds), nanoseconds } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // Compares with `folder` (the local folder when empty) and waits for the result.
    void compare(const QString &folder = {})
    {
        model->chooseLocalFolder(QUrl::fromLocalFile(folder.isEmpty() ? local.path() : folder));
        ASSERT_TRUE(waitUntil([this] { return !model->isComparing(); }, 30000));
    }

    // Each entry as "<path> <state>" and a "/" after a folder's path.
    QStringList describedEntries() const
    {
        QStringList lines;
        for (const SFTPFolderSyncEntry &entry : model->entries())
            lines << entry.relativePath() + (entry.isDirectory ? QStringLiteral("/ ") : QStringLiteral(" "))
                    + SFTPFolderSyncStates::rawValue(entry.state);
        return lines;
    }

    QString stateOf(const QString &relative) const
    {
        for (const SFTPFolderSyncEntry &entry : model->entries())
            if (entry.relativePath() == relative)
                return SFTPFolderSyncStates::rawValue(entry.state);
        return QStringLiteral("<none>");
    }

    // Runs a sync in one direction with `choice` and waits for its end and the compare after it.
    QString sync(bool download, const QString &choice)
    {
        model->setConflictChoice(choice);
        const int before = finishedRuns;
        model->startSync(download);
        if (!waitUntil([&] { return finishedRuns > before && !model->isComparing(); }, 60000))
            return QStringLiteral("<no end>");
        return ProgressCenter::shared().completionMessageText();
    }

    static QStringList sftpTemporaryEntries()
    {
        return QDir(AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir local;
    std::shared_ptr<SFTPFolderSyncModel> model;
    int finishedRuns = 0;
    // The local folders the last run reported changed.
    QList<QUrl> changedFolders;
};
