#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

class QAbstractItemView;
class QModelIndex;
class QWidget;

// The texts as they are painted, in painting order: what the user reads, whatever a model's data,
// an object name or a property says. Each is one run of text the painter draws (a text drawn with
// several fonts comes in several runs); an elided text comes elided.

// What `widget` and its visible children paint.
QStringList paintedTexts(QWidget &widget);

// What the delegate of `view` paints for the row of `index`, in the row's place and the view's font.
QStringList paintedTexts(const QAbstractItemView &view, const QModelIndex &index);

// One run of text as drawn: in the pen's colour and the font given, over `area` of the device.
struct PaintedRun {
    QString text;
    QColor colour;
    QFont font;
    QRectF area;
};

// A picture drawn (a symbol, an icon, a thumbnail) over `area` of the device.
struct PaintedPicture {
    QImage image;
    QRectF area;
};

struct PaintedContent {
    QList<PaintedRun> runs;
    QList<PaintedPicture> pictures;
};

// What `widget` paints itself, its children left out, placed as it stands in its window.
PaintedContent paintedContent(QWidget &widget);
