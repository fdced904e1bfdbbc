#pragma once

#include "core/ProgressCenter.h"

#include "pane/PaneEditTestSupport.h"
#include "support/ArchiveFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

// The newest activity, as a mark to wait past: the recent list is capped, so its length stops
// growing once a test process has run enough commands.
inline QUuid newestActivity()
{
    const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
    return activities.isEmpty() ? QUuid() : activities.first().id;
}

// Waits until an archive command that began after `newestBefore` has ended: a newer activity has
// finished, or the command was refused with a message and started none.
inline bool waitForArchiveCommand(const PaneViewModel &pane, const QUuid &newestBefore, int timeoutMs = 60000)
{
    return waitUntil(
        [&] {
            return !ProgressCenter::shared().isRunning() && (newestActivity() != newestBefore || pane.errorMessage());
        },
        timeoutMs);
}

inline QString lastCompletion()
{
    const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
    return activities.isEmpty() ? QString() : activities.first().completionMessage.value_or(QString());
}

// Makes `archive` with the real zip from the named files of `folder`.
inline void zipFiles(const QString &archive, const QString &folder, const QStringList &names)
{
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/zip"),
                  QStringList { QStringLiteral("-q"), QStringLiteral("-r"), archive } + names, folder),
        0);
}
