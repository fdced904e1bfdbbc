#pragma once

#include "core/SFTPConnectionActivity.h"
#include "platform/AppError.h"
#include "remote/SFTPConnectionManager.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A manager of the test's own, with its own activity model, whose host-key prompts are
// recorded and answered as `trustAnswer` says (none: left open).
class RemoteTest : public ::testing::Test {
protected:
    void makeManager(SFTPTimeLimits limits = {})
    {
        manager = std::make_unique<SFTPConnectionManager>(&activity, limits);
        QObject::connect(manager.get(), &SFTPConnectionManager::hostKeyPromptRequested, manager.get(),
            [this](const HostKeyTrustPrompt &prompt) {
                prompts.append(prompt);
                if (trustAnswer)
                    manager->answerHostKeyPrompt(prompt.id, *trustAnswer);
            });
    }

    static SFTPConnectionRequest passwordRequest(const SFTPFixtures &f, int port = 0)
    {
        SFTPConnectionRequest request;
        request.host = f.host;
        request.port = port ? port : f.port;
        request.username = f.passwordUser;
        request.password = f.password;
        return request;
    }

    static SFTPConnectionRequest keyRequest(const SFTPFixtures &f, int port = 0)
    {
        SFTPConnectionRequest request;
        request.host = f.host;
        request.port = port ? port : f.port;
        request.username = f.keyUser;
        request.privateKeyPath = f.keyFile;
        request.privateKeyPassphrase = f.keyPassphrase;
        return request;
    }

    // The text of the error a call ends with; empty when it succeeds.
    template<typename T> static QString failureText(QCoro::Task<T> &&task)
    {
        try {
            awaitTask(std::move(task));
            return {};
        } catch (const AppError &error) {
            return error.message();
        }
    }

    // A folder in `home` that the server's user can read, removed after the test.
    static std::unique_ptr<QTemporaryDir> readableFolder(const QString &home)
    {
        auto folder = std::make_unique<QTemporaryDir>(home + QStringLiteral("/test-XXXXXX"));
        QFile::setPermissions(folder->path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        return folder;
    }

    // Hands `path` and everything under it to `user` (links themselves, never their targets), so
    // that the server, signed in as that user, may change them.
    static void giveToUser(const QString &path, const QString &user)
    {
        const passwd *account = ::getpwnam(user.toUtf8().constData());
        ASSERT_NE(account, nullptr);
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid), 0);
        QDirIterator entries(
            path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (entries.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(entries.next()).constData(), account->pw_uid, account->pw_gid), 0);
    }

    // A folder in `home` that the server's user owns, removed after the test.
    static std::unique_ptr<QTemporaryDir> writableFolder(const QString &home, const QString &user)
    {
        auto folder = readableFolder(home);
        giveToUser(folder->path(), user);
        return folder;
    }

    SFTPConnectionActivity activity;
    std::unique_ptr<SFTPConnectionManager> manager;
    QList<HostKeyTrustPrompt> prompts;
    std::optional<bool> trustAnswer = true;
};

// What a call that waited out the server's time limit reports.
inline const QString timedOutText = QStringLiteral("The server stopped responding. Check the network and try again.");

inline void writeTestFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The file's contents, or "<missing>".
inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The same for a path given as raw bytes, which a QString may not carry.
inline QByteArray readRawFile(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

inline bool rawPathExists(const QByteArray &path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0;
}

// A connected manager and a folder of the password user that the server may change.
class RemoteFolderTest : public RemoteTest {
protected:
    // `port` and `limits` serve the tests that use a private server.
    void connect(const SFTPFixtures &f, int port = 0, SFTPTimeLimits limits = {})
    {
        fixtures = f;
        folder = writableFolder(f.passwordUserHome, f.passwordUser);
        root = folder->path();
        makeManager(limits);
        request = passwordRequest(f, port);
        awaitTask(manager->connect(request));
    }

    QUrl at(const QString &relative) const
    {
        return SFTPConnectionManager::remoteURL(
            request, relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    }

    // Lays out files and folders as root, then hands them to the server's user.
    void layOut(const QStringList &folders, const QStringList &files, const QList<QPair<QString, QString>> &links = {})
    {
        for (const QString &name : folders)
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + name));
        for (const QString &name : files)
            writeTestFile(root + QLatin1Char('/') + name, name.toUtf8());
        for (const auto &[name, target] : links)
            ASSERT_TRUE(QFile::link(target, root + QLatin1Char('/') + name));
        giveToUser(root, fixtures.passwordUser);
    }

    // The server folder's path as bytes, with `relative` (raw bytes, not always UTF-8) below it.
    QByteArray rootBytes(const QByteArray &relative) const { return QFile::encodeName(root) + '/' + relative; }
    // Makes a file holding `contents`, or a folder, from raw bytes as root, then hands it to the
    // server's user.
    void layOutRaw(const QByteArray &relative, const QByteArray &contents, bool isFolder = false)
    {
        const QByteArray path = rootBytes(relative);
        if (isFolder) {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
            ::close(fd);
        }
        const passwd *account = ::getpwnam(fixtures.passwordUser.toUtf8().constData());
        ASSERT_NE(account, nullptr);
        ASSERT_EQ(::lchown(path.constData(), account->pw_uid, account->pw_gid), 0);
    }

    SFTPFixtures fixtures;
    std::unique_ptr<QTemporaryDir> folder;
    QString root;
    SFTPConnectionRequest request;
};

// Bytes that differ at every offset, so that a chunk written twice or skipped shows.
inline QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 65'536) & 0xff);
    return bytes;
}

// Writes `size` patterned bytes in pieces (for files too large to hold twice) and gives the digest.
inline QByteArray writeLargeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray piece = patterned(8 * 1024 * 1024 + 13);
    for (qint64 written = 0; written < size;) {
        const qint64 length = qMin<qint64>(piece.size(), size - written);
        file.write(piece.constData(), length);
        hash.addData(QByteArrayView(piece.constData(), length));
        written += length;
    }
    return hash.result();
}

inline QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return "<unreadable>";
    return hash.result();
}

inline qint64 sizeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

// The first entry of `folder` whose name contains `part`, or empty.
inline QString entryContaining(const QString &folder, const QString &part)
{
    for (const QString &name : entryNames(folder))
        if (name.contains(part))
            return folder + QLatin1Char('/') + name;
    return {};
}

// A transfer that runs on while the test waits for conditions; it must outlive the transfer.
struct BackgroundTransfer {
    explicit BackgroundTransfer(QCoro::Task<void> transfer)
    {
        [](QCoro::Task<void> running, bool &done, QString &error) -> QCoro::Task<void> {
            try {
                co_await std::move(running);
            } catch (const AppError &e) {
                error = e.message();
            }
            done = true;
        }(std::move(transfer), finished, failure);
    }
    BackgroundTransfer(const BackgroundTransfer &) = delete;
    BackgroundTransfer &operator=(const BackgroundTransfer &) = delete;

    bool finished = false;
    QString failure; // empty when it succeeded
};
