#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

// The state of a progress activity.
enum class FileOperationActivityState { running, completed, failed, cancelled };

using MonotonicTime = std::chrono::steady_clock::time_point;

// One operation as the operation centre lists it. A value record: the centre replaces the entry
// in its list on every change. Rates are measured against `startedMonotonic`, never against the
// wall clock, which can jump.
struct FileOperationActivity {
    QUuid id;
    QString title;
    QDateTime startedAt;
    MonotonicTime startedMonotonic;
    std::optional<QString> detail;
    int completedCount = 0;
    int totalCount = 0;
    int succeededCount = 0;
    int failedCount = 0;
    qint64 completedBytes = 0;
    std::optional<qint64> totalBytes;
    FileOperationActivityState state = FileOperationActivityState::running;
    bool cancellationRequested = false;
    std::optional<QString> completionMessage;
    std::optional<QDateTime> finishedAt;
    bool canUndo = false;
    bool canRetry = false;
    // The undo step this operation registered; its Undo acts on that step only (0: none).
    quint64 undoStepID = 0;

    std::optional<double> fraction() const;
    std::optional<QString> byteProgressText() const;
    std::optional<QString> transferRateText(MonotonicTime now) const;
    std::optional<QString> remainingTimeText(MonotonicTime now) const;
};

// Texts shared by the centre's overlay and the activity rows.
namespace ProgressTexts {

// "1s", "59s", "1m", "1m 1s", "62m 5s": whole seconds rounded half away from zero, no hours unit.
QString durationText(double seconds);

// A byte count in decimal units, as file sizes are shown.
QString byteCountText(qint64 bytes);

// "<done> / <total>" when the total is known and at least 1.
std::optional<QString> byteProgressText(qint64 completedBytes, std::optional<qint64> totalBytes);

// Bytes per second since `started`, dividing by at least the minimum rate interval; none below 1.
std::optional<double> transferRate(qint64 completedBytes, MonotonicTime started, MonotonicTime now);
std::optional<QString> transferRateText(qint64 completedBytes, MonotonicTime started, MonotonicTime now);

// The remaining seconds at the present rate, when some but not all bytes are done.
std::optional<double> remainingSeconds(
    qint64 completedBytes, std::optional<qint64> totalBytes, MonotonicTime started, MonotonicTime now);

} // namespace ProgressTexts
