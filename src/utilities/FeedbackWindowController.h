#pragma once

#include "utilities/FeedbackSubmissionModel.h"

#include <QObject>
#include <QPointer>

class QDialog;

// Keeps at most one "Send Feedback" window. `show` raises the open one, keeping what was typed,
// or opens a new one, centred, with an empty form. A closed window is deleted with its model; a
// submission still running finishes unseen.
class FeedbackWindowController : public QObject {
    Q_OBJECT
public:
    explicit FeedbackWindowController(FeedbackBuild build, QObject *parent = nullptr);

    static FeedbackWindowController &shared();

    void show();
    QDialog *window() const { return m_window; }

private:
    FeedbackBuild m_build;
    QPointer<QDialog> m_window;
};
