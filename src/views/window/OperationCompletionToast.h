#pragma once

#include <QWidget>

class QLabel;

// The small notice floating over the bottom of the window when a file operation has finished: a
// green check when nothing failed, an amber warning otherwise, and the completion message on at
// most two lines. The window decides when and where it shows (while the progress centre offers a
// completion message, which it withdraws after 10 seconds).
class OperationCompletionToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 460;

    explicit OperationCompletionToast(QWidget *parent = nullptr);

    void setMessage(const QString &message, int failedCount);
    QString message() const;
    bool showsWarning() const { return m_warning; }
    QColor accentColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_symbol;
    QLabel *m_message;
    bool m_warning = false;
    bool m_hasMessage = false;
};
