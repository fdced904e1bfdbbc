#pragma once

#include <QStyledItemDelegate>

class PaneIconGrid;

// Paints one tile of the icon grid, with no widget per tile: centred in its cell, a 96 x 104 tile
// holding the 58 px file icon and, 6 px under it, the name (caption font, at most two centred
// lines, plain text) and the full git badge when the pane's snapshot has a change for the item.
// A selected tile has a rounded accent fill at the "selectionHighlightOpacity" setting and an
// accent outline at 0.92, 1.5 px wide.
class IconGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8;
    static constexpr int stackSpacing = 6;
    static constexpr int labelSpacing = 2;
    static constexpr qreal outlineOpacity = 0.92;
    static constexpr qreal outlineWidth = 1.5;

    explicit IconGridDelegate(PaneIconGrid &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // The tile inside a cell: centred.
    static QRect tileIn(const QRect &cell);
    // The caption font the names use, from the view's font.
    static QFont nameFont(const QFont &base);

private:
    void readHighlightOpacity();

    PaneIconGrid &m_grid;
    qreal m_highlightOpacity = 0.4;
};
