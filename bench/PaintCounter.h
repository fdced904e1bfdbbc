#pragma once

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
