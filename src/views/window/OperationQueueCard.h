#pragma once

#include <QUuid>
#include <QWidget>

class FileOperationQueue;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The queue at the top of the operation centre: how many operations run and wait against the
// limit, Pause and Resume, and for each waiting operation buttons to move it up or down or remove
// it. The buttons name the entry by its id; the queue decides on the entry as it is when pressed,
// so an entry that started meanwhile is left alone. Rebuilt from the queue on `refresh`.
class OperationQueueCard : public QWidget {
    Q_OBJECT
public:
    explicit OperationQueueCard(FileOperationQueue &queue, QWidget *parent = nullptr);

    void refresh();

    // What the card shows, for the window and its tests.
    QString statusText() const;
    bool statusIsWarning() const;
    QPushButton *pauseButton() const { return m_pause; }
    int rowCount() const { return int(m_rows.size()); }
    QString rowTitle(int row) const;
    // "Running", or empty for a waiting entry (which has the three buttons).
    QString rowStateText(int row) const;
    QToolButton *moveUpButton(int row) const;
    QToolButton *moveDownButton(int row) const;
    QToolButton *removeButton(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row {
        QUuid id;
        bool running = false;
        QWidget *widget = nullptr;
        QLabel *symbol = nullptr;
        QLabel *title = nullptr;
        QLabel *runningText = nullptr;
        QToolButton *up = nullptr;
        QToolButton *down = nullptr;
        QToolButton *remove = nullptr;
    };
    Row makeRow(const QUuid &id);
    void showRow(Row &row, const QString &title, bool running);

    FileOperationQueue &m_queue;
    QLabel *m_status;
    bool m_statusIsWarning = false;
    QPushButton *m_pause;
    QVBoxLayout *m_rowsLayout;
    QList<Row> m_rows;
};
