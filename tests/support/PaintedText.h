#pragma once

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
