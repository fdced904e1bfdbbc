#pragma once

#include "core/ProgressCenter.h"

#include "PaneEditTestSupport.h"
#include "support/ArchiveFixtures.h"

#include <QDir>
#include <QFileInfo>

// Waits until an archive command that began at `activitiesBefore` has ended: a new activity has
// finished, or the command was refused with a message and started none.
inline bool waitForArchiveCommand(const PaneViewModel &pane, qsizetype activitiesBefore, int timeoutMs = 60000)
{
    return waitUntil(
        [&] {
            const ProgressCenter &progress = ProgressCenter::shared();
            return !progress.isRunning() && (progress.activities().size() > activitiesBefore || pane.errorMessage());
        },
        timeoutMs);
}

inline QString lastCompletion()
{
    const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
    return activities.isEmpty() ? QString() : activities.first().completionMessage.value_or(QString());
}

inline qsizetype activityCount()
{
    return ProgressCenter::shared().activities().size();
}

// Makes `archive` with the real zip from the named files of `folder`.
inline void zipFiles(const QString &archive, const QString &folder, const QStringList &names)
{
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/zip"),
                  QStringList { QStringLiteral("-q"), QStringLiteral("-r"), archive } + names, folder),
        0);
}
