#pragma once

#include "platform/DetachedTask.h"
#include "support/ArchiveFixtures.h"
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
