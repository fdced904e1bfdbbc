#pragma once

#include "platform/DetachedTask.h"
#include "support/ArchiveFixtures.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

// A ZIP written entry by entry at `name` in `tree`, whatever the case of its extension.
inline QString zipWith(TempTree &tree, const QString &name, const QList<CraftedEntry> &entries)
{
    // The crafting script picks the format by the lower-case name.
    const QString crafted = tree.path(name.toLower() + QStringLiteral(".crafted.zip"));
    craftArchive(crafted, entries);
    const QString path = tree.path(name);
    EXPECT_TRUE(QFile::rename(crafted, path));
    return path;
}

// Waits until the detached-work pool has run every action given to it, and delivers here the
// hops back to this thread that they posted, until a round starts nothing new: work started
// before has then landed or been dropped, and nothing more of it arrives. False when the pool is
// still busy after `timeoutMs`.
inline bool detachedWorkSettled(int timeoutMs = 30000)
{
    QThreadPool &pool = detachedWorkPool();
    do {
        if (!pool.waitForDone(timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
    } while (pool.activeThreadCount() > 0);
    return true;
}

// Gives `path` the modification (and access) time `seconds` after the epoch.
inline void stampTime(const QString &path, qint64 seconds)
{
    const timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Left and right folders with one path of each status: "a-same" alike on both sides, "b-changed"
// of another size, "c-left" and "d-right" on one side each.
struct CompareTrees {
    TempTree tree;
    QString left = tree.makeFolder(QStringLiteral("left"));
    QString right = tree.makeFolder(QStringLiteral("right"));

    CompareTrees()
    {
        const qint64 noon = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        for (const char *side : { "left/", "right/" })
            stampTime(tree.writeFile(QLatin1String(side) + QStringLiteral("a-same.txt"), "same"), noon);
        stampTime(tree.writeFile(QStringLiteral("left/b-changed.txt"), "short"), noon);
        stampTime(tree.writeFile(QStringLiteral("right/b-changed.txt"), "much longer"), noon);
        tree.writeFile(QStringLiteral("left/c-left.txt"), "left");
        tree.writeFile(QStringLiteral("right/d-right.txt"), "right");
    }
};

// Two fresh tmpfs mounted at "first" and "second" in a new tree (needs root). Each numbers its first
// file alike, so `write` makes one file on each with one inode number, which only their devices
// tell apart: a scan that knows a file by its inode alone takes the two for one.
struct TwinFileSystems {
    TempTree tree;
    QString first = tree.makeFolder(QStringLiteral("first"));
    QString second = tree.makeFolder(QStringLiteral("second"));
    ScopedMount firstMount { tmpfs(), first };
    ScopedMount secondMount { tmpfs(), second };

    // Writes `firstBytes` at `name` on the first and `secondBytes` on the second; fails the test
    // unless the two share their inode number on two devices. Returns the two paths.
    std::pair<QString, QString> write(const QString &name, const QByteArray &firstBytes, const QByteArray &secondBytes)
    {
        const QString a = first + QLatin1Char('/') + name;
        const QString b = second + QLatin1Char('/') + name;
        struct stat aInfo { };
        struct stat bInfo { };
        const bool written = writeBytes(a, firstBytes) && writeBytes(b, secondBytes)
            && ::stat(QFile::encodeName(a).constData(), &aInfo) == 0
            && ::stat(QFile::encodeName(b).constData(), &bInfo) == 0;
        EXPECT_TRUE(written) << name.toStdString();
        EXPECT_EQ(aInfo.st_ino, bInfo.st_ino);
        EXPECT_NE(aInfo.st_dev, bInfo.st_dev);
        return { a, b };
    }

private:
    static QStringList tmpfs() { return { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs") }; }
    static bool writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};
