#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWidget;

// Keeps at most one "Send Feedback" window. The window points at the feedback address the build
// names, or says that none is configured.
class FeedbackWindowController : public QObject {
    Q_OBJECT
public:
    explicit FeedbackWindowController(QUrl feedbackAddress, QObject *parent = nullptr);

    static FeedbackWindowController &shared();

    void show();
    QWidget *window() const { return m_window; }

private:
    QUrl m_feedbackAddress;
    QPointer<QWidget> m_window;
};
