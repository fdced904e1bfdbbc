#pragma once

#include "pane/remote/RemoteEditConflictPrompt.h"
#include "pane/remote/RemoteEditState.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

// The handle of one running edit watch, shared by the watch's coroutine and the pane that
// started it: the cancel flag, the sleeps and the waiting for an answer that cancelling cuts
// short, and the watch's current baseline for the pane to compare with. GUI thread only.
class EditWatch final : public QObject {
    Q_OBJECT

public:
    EditWatch();

    void cancel();
    bool isCancelled() const { return m_cancelled; }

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
    QTimer m_timer;
    bool m_cancelled = false;
    bool m_answered = false;
    std::optional<RemoteEditConflictChoice> m_answer;
};
