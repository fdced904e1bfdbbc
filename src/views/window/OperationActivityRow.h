#pragma once

#include "core/FileOperationActivity.h"

#include <QWidget>

class ProgressCenter;
class QLabel;
class QProgressBar;
class QPushButton;

// One operation of the operation centre: a status symbol, its completion message (or title), its
// detail while it runs (else its state), the time it started, a progress bar while it runs, chips for its counts,
// bytes, rate and remaining time, and at most one button: Cancel while it runs ("Cancelling…" once
// pressed), else Retry or Undo on the newest activity only. Cancel, Retry and Undo act on this
// activity alone; Undo is offered only while the activity's own step is the newest in the undo
// history. The row keeps no state of its own: `setActivity` replaces what it shows, changing only
// the parts that differ, so a row that follows progress costs a few label updates per refresh.
class OperationActivityRow : public QWidget {
    Q_OBJECT
public:
    enum class Action { none, cancel, cancelling, retry, undo };

    OperationActivityRow(ProgressCenter &progress, QWidget *parent = nullptr);

    void setActivity(const FileOperationActivity &activity, bool isLatest);
    const FileOperationActivity &activity() const { return m_activity; }
    bool isLatest() const { return m_isLatest; }

    // What the row shows, for the window and its tests.
    QString statusSymbol() const { return m_symbolName; }
    QColor statusColor() const { return m_statusColor; }
    QString headline() const;
    QString stateLine() const;
    QStringList chipTexts() const;
    QStringList chipSymbols() const;
    bool showsBar() const;
    bool showsSpinner() const;
    Action action() const { return m_action; }
    QPushButton *actionButton() const { return m_button; }

    // The state text of an activity: "In progress", "Completed", "Completed with errors", "Cancelled".
    static QString stateText(FileOperationActivityState state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Chip;
    void actionPressed();
    void refreshChips();
    void refreshSymbol();

    ProgressCenter &m_progress;
    FileOperationActivity m_activity;
    bool m_isLatest = false;
    bool m_hasActivity = false;
    Action m_action = Action::none;
    QString m_symbolName;
    QColor m_statusColor;
    QLabel *m_symbol;
    QLabel *m_headline;
    QLabel *m_stateLine;
    QLabel *m_time;
    QProgressBar *m_bar;
    QProgressBar *m_spinner;
    QList<Chip *> m_chips;
    QPushButton *m_button;
};
