#pragma once

#include "core/FileOperationQueue.h"

#include <QObject>
#include <QSet>
#include <QString>

// The titles of every operation the shared queue held while this object lived. A pane may queue
// an operation after the call that asks for it has returned, and the operation may have ended by
// the time a test looks, so a test watches the queue from before the call to after the end.
class QueuedTitles {
public:
    QueuedTitles()
    {
        record();
        m_connection
            = QObject::connect(&FileOperationQueue::shared(), &FileOperationQueue::changed, [this] { record(); });
    }
    ~QueuedTitles() { QObject::disconnect(m_connection); }
    QueuedTitles(const QueuedTitles &) = delete;
    QueuedTitles &operator=(const QueuedTitles &) = delete;

    bool contains(const QString &title) const { return m_titles.contains(title); }

private:
    void record()
    {
        for (const QueuedFileOperation &operation : FileOperationQueue::shared().operations())
            m_titles.insert(operation.title);
    }

    QSet<QString> m_titles;
    QMetaObject::Connection m_connection;
};
