#pragma once

#include "core/FileItem.h"

#include <QColor>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// What the extension table gives a file: a symbol, its colour and an optional label drawn over it.
struct FileTileStyle {
    QString symbol;
    QColor color;
    QString label;
};

// The tile style of a lower-case extension ("" or an unknown one gets the plain grey document).
FileTileStyle fileTileStyle(const QString &lowerExtension);

// The square tile icon of one item: a gold folder for browsable folders, else a coloured document
// symbol by extension; a link badge (arrow, or a red triangle for a broken link) and a risk badge
// by the item's risk level. Linux has no packages, so no workspace icons. Painting reads only the
// item; the tinted symbols are cached per symbol, colour and pixel size, so a list of many rows
// renders each symbol once.
struct WindowsFileIcon {
    FileItem item;
    qreal size = 16;

    // Which symbols make up the tile, for tests and accessibility: the main glyph, then the link
    // badge and the risk badge symbols (empty when absent).
    QString mainSymbol() const;
    QString linkBadgeSymbol() const;
    QString riskBadgeSymbol() const;

    // Paints the tile centred in `rect` (a square of side `size`).
    void paint(QPainter *painter, const QRectF &rect, const QWidget *widget) const;
};
