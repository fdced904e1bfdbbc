#pragma once

#include "pane/archives/ArchiveEditSession.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>

class ArchiveWriteBackRun;

// Writes browsed ZIP workspaces back into their archives, one rebuild at a time per workspace.
// Each rebuild packs the whole workspace, so requests that arrive while one runs are carried
// together by the next one: a request is answered by a rebuild that started after it was made,
// and an older rebuild never replaces a newer one. The rebuild itself (the tree check, then zip)
// runs on the thread pool. GUI thread only.
class ArchiveWriteBack : public QObject {
    Q_OBJECT

public:
    static ArchiveWriteBack &shared();

    // Resolves when a rebuild that includes the workspace's present state has ended; rethrows its
    // failure (AppError).
    QCoro::Task<void> writeBack(ArchiveEditSession session);

private:
    using Run = ArchiveWriteBackRun;
    struct Slot {
        std::shared_ptr<Run> running;
        std::shared_ptr<Run> next;
    };
    QCoro::Task<void> drive(QString workspace, ArchiveEditSession session);
    static QCoro::Task<void> awaitRun(std::shared_ptr<Run> run);

    QHash<QString, Slot> m_slots;
};
