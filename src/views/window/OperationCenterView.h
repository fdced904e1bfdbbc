#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

class FileOperationQueue;
class OperationActivityRow;
class OperationQueueCard;
class ProgressCenter;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The operation centre sheet: the queue card while the queue holds operations, then one row per
// recent activity, newest first (at most 20), or the empty state when there is neither; "Clear
// Completed" keeps only the running activities. It shows the shared progress centre and queue and
// keeps nothing of its own.
//
// Progress arrives per item (10,000 small files give 10,000 changes), so the rows follow it at a
// steady rate instead: the first change after a quiet spell shows at once, later ones are gathered
// and shown every `refreshInterval`. Rows are kept per activity and updated in place.
class OperationCenterView : public QDialog {
    Q_OBJECT
public:
    // Ten redraws a second keep a running row live without costing the job anything measurable.
    static constexpr std::chrono::milliseconds refreshInterval { 100 };

    OperationCenterView(ProgressCenter &progress, FileOperationQueue &queue, QWidget *parent = nullptr);

    // Puts "Operation Center" on the main window's toolbar; call once at start.
    static void registerToolbarButton();

    // What the sheet shows, for the window and its tests.
    bool showsEmptyState() const;
    OperationQueueCard *queueCard() const;
    QList<OperationActivityRow *> rows() const;
    QPushButton *clearCompletedButton() const { return m_clear; }
    QPushButton *doneButton() const { return m_done; }
    QToolButton *closeButton() const { return m_close; }

    // Shows the current state now, whatever the pace.
    void refresh();

private:
    void changed();

    ProgressCenter &m_progress;
    FileOperationQueue &m_queue;
    QStackedWidget *m_body;
    QWidget *m_emptyState;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    OperationQueueCard *m_card;
    QList<OperationActivityRow *> m_rows;
    QPushButton *m_clear;
    QPushButton *m_done;
    QToolButton *m_close;
    QTimer m_pace;
    bool m_pending = false;
};
