#pragma once

#include <QWidget>

class ProgressCenter;
class QLabel;
class QProgressBar;
class QToolButton;

// The one-line strip at the bottom of the window: the running operation's progress (a bar, or a
// spinner while there is no fraction yet), its title, count, detail, bytes, rate and remaining
// time, and Cancel; after it finished, a check or a warning symbol, its completion message, the
// failure count, Undo (when offered) and Dismiss. Rebuilt from the progress centre on every change.
class OperationStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit OperationStatusBar(ProgressCenter &progress, QWidget *parent = nullptr);

    // What the strip shows now, for the window and its tests.
    enum class Indicator { Bar, Spinner, Warning, Check };
    Indicator indicator() const { return m_indicator; }
    QString titleText() const;
    QStringList secondaryTexts() const;
    QString failedText() const;
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *dismissButton() const { return m_dismiss; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void refresh();
    int steadyHeight() const;
    void undo();

    ProgressCenter &m_progress;
    Indicator m_indicator = Indicator::Spinner;
    QProgressBar *m_bar;
    QProgressBar *m_spinner;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_count;
    QLabel *m_detail;
    QLabel *m_bytes;
    QLabel *m_rate;
    QLabel *m_remaining;
    QLabel *m_failed;
    QToolButton *m_cancel;
    QToolButton *m_undo;
    QToolButton *m_dismiss;
};
