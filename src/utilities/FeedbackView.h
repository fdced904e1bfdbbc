#pragma once

#include <QWidget>

#include <functional>

class FeedbackSubmissionModel;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class WashPanel;

// The feedback form: kind, message, optional e-mail address and the system-information switch,
// with the submission's state in a status panel and the footer's buttons. It edits its model and
// shows the model's state; `onClose` closes the window.
class FeedbackView : public QWidget {
    Q_OBJECT
public:
    FeedbackView(FeedbackSubmissionModel *model, std::function<void()> onClose, QWidget *parent = nullptr);

    FeedbackSubmissionModel &model() { return *m_model; }

private:
    QWidget *makeHeader();
    QWidget *makeForm();
    QWidget *makeFooter();
    void refresh();

    FeedbackSubmissionModel *m_model;
    std::function<void()> m_onClose;
    QToolButton *m_close = nullptr;
    QButtonGroup *m_kinds = nullptr;
    QLabel *m_counter = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLineEdit *m_email = nullptr;
    QCheckBox *m_includeSystemInfo = nullptr;
    QLabel *m_summary = nullptr;
    QScrollArea *m_scroll = nullptr;
    WashPanel *m_status = nullptr;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_footerSymbol = nullptr;
    QLabel *m_footerText = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_sendAnother = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_tryAgain = nullptr;
};
