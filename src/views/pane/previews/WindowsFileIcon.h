#pragma once

#include "core/FileItem.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// What the extension table gives a file: a symbol, its colour and an optional label drawn over it.
struct FileTileStyle {
    QString symbol;
    QColor color;
    QString label;
};

// The tile style of a lower-case extension ("" or an unknown one gets the plain grey document).
FileTileStyle fileTileStyle(const QString &lowerExtension);

// The icon of the application file at `path` (an AppImage): the icon theme's icon of its MIME type,
// else of the type's generic icon; null when the theme has neither. The type comes from the name
// alone, so no file is read. Kept for the last 512 paths asked for, in the order they were first
// asked (a hit changes nothing), the oldest forgotten first; GUI thread only.
QIcon workspaceIcon(const QString &path);
// Whether `path` is among the kept icons now.
bool hasWorkspaceIcon(const QString &path);

// The square tile icon of one item: an application's own icon (`workspaceIcon`) for an AppImage or
// a link to one, a gold folder for browsable folders, else a coloured document symbol by
// extension (also for an application without a theme icon); a link badge (arrow, or a red
// triangle for a broken link) and a risk badge by the item's risk level. Painting reads only the
// item; the tinted symbols are cached per symbol, colour and pixel size, so a list of many rows
// renders each symbol once. The symbols keep their kind's hue but are drawn to read at 3:1 on what
// lies behind the tile (a row, selected or not; a badge on its own disc).
struct WindowsFileIcon {
    FileItem item;
    qreal size = 16;

    // Which symbols make up the tile, for tests and accessibility: the main glyph (empty when it
    // is the application's own icon), then the link badge and the risk badge symbols (empty when
    // absent).
    QString mainSymbol() const;
    // The path of the application whose icon the tile shows: the item's own, or a link's target;
    // empty for other items.
    QString applicationPath() const;
    QString linkBadgeSymbol() const;
    QString riskBadgeSymbol() const;

    // Paints the tile centred in `rect` (a square of side `size`) over `background`.
    void paint(QPainter *painter, const QRectF &rect, const QColor &background) const;
};
