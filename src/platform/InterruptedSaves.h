#pragma once

#include "platform/UnreadNotices.h"

// What the start made of the saves that a kill or a crash cut short (HiddenCopies): a file whose
// old bytes were put back, or one changed since whose old bytes were kept beside it. The start
// reports from the thread pool; the notice changes on the GUI thread.
class InterruptedSaves : public UnreadNotices {
    Q_OBJECT

public:
    static InterruptedSaves &shared();

    // Any thread: a sentence a file.
    void report(const QStringList &sentences);

private:
    InterruptedSaves() = default;
};
