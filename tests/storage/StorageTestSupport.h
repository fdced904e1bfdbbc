#pragma once

#include "platform/DetachedTask.h"
#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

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
