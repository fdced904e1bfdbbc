#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paints of a widget (a list's viewport): the benchmarks stop their clocks at the paint
// that shows the result.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget &viewport) { viewport.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Notes when a list or grid paints while its model holds rows: the first rows a user sees.
class FirstRowsPaint : public QObject {
public:
    explicit FirstRowsPaint(QAbstractItemView &view)
        : m_view(view)
    {
        view.viewport()->installEventFilter(this);
    }
    bool painted = false;

protected:
    // The paint itself runs right after this filter, before control returns to the wait loop.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_view.model() && m_view.model()->rowCount() > 0)
            painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView &m_view;
};
