#pragma once

#include "git/GitFileChange.h"

class QColor;
class QFont;
class QHelpEvent;
class QPainter;
class QRect;
class QSize;
class QWidget;

// The colour of a change's state, from the shared palette; the first rule that matches decides, and
// it tests "added" before "renamed", unlike the label and symbol.
const QColor &gitStatusColor(const GitFileChange &change);

// The coloured mark of one item's git state, painted by the delegates of item views (no widget per
// row). Compact: the status symbol alone, in the caption font. Full: symbol then label, in the
// smaller caption-2 font. Symbol and text take the change's status colour, made to read on the
// background the row gives (ReadableColors); both forms name the state in their tooltip. Reads
// nothing but the change it is given.
struct GitStatusBadge {
    GitFileChange change;
    bool compact = true;

    QString toolTip() const;
    QFont font(const QFont &base) const;
    QSize sizeHint(const QFont &base) const;
    // Paints at the left of `rect`, centred vertically, over `background`; clipped to `rect`.
    void paint(QPainter *painter, const QRect &rect, const QFont &base, const QColor &background) const;
    // Shows the tooltip when a tooltip event falls on `badgeRect` of `view`; true when it did.
    bool showToolTip(const QHelpEvent *event, QWidget *view, const QRect &badgeRect) const;
};
