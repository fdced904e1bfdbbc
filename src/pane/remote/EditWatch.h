#pragma once

#include "pane/remote/RemoteEditConflictPrompt.h"
#include "pane/remote/RemoteEditState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class SFTPConnectionManager;

// The handle of one running edit watch, shared by the watch's coroutine and the pane that
// started it: the cancel flag, the sleeps and the waiting for an answer that cancelling cuts
// short, the manager its saves go through, and the watch's current baseline for the pane to
// compare with. GUI thread only.
class EditWatch final : public QObject {
    Q_OBJECT

public:
    // The watch outlives its pane but not `connections`: it is cancelled when the manager goes.
    explicit EditWatch(SFTPConnectionManager &connections);

    void cancel();
    // Also once the manager is gone, before the cancellation reaches the watch.
    bool isCancelled() const;

    // The manager for the watch's next call; throws RemoteCallCancelled once it is gone.
    SFTPConnectionManager &connections() const;

    // Waits `duration`; false when the watch was cancelled before or meanwhile.
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration);

    // Waits for `answer`; none when the watch was cancelled or the question was withdrawn.
    QCoro::Task<std::optional<RemoteEditConflictChoice>> waitForAnswer();
    void answer(std::optional<RemoteEditConflictChoice> choice);

    // The state of the copy last known to be on the server.
    RemoteEditState baseline;

Q_SIGNALS:
    void woke();

private:
    QPointer<SFTPConnectionManager> m_connections;
    QTimer m_timer;
    bool m_cancelled = false;
    bool m_answered = false;
    std::optional<RemoteEditConflictChoice> m_answer;
};
