#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

class PaneIconGrid;

// Paints one tile of the icon grid, with no widget per tile: centred in its cell, a 96 x 104 tile
// holding the 58 px file icon and, 6 px under it, the name (caption font, at most two centred
// lines, plain text) and the full git badge when the pane's snapshot has a change for the item.
// A selected tile has a rounded accent fill at the "selectionHighlightOpacity" setting and an
// accent outline at 0.92, 1.5 px wide.
//
// Breaking and shaping a name costs more than the rest of its tile, so a name's lines are made
// once, laid out and shaped, and kept for the `captionLimit` to twice as many names painted last (two
// generations: a name painted again moves to the newer one, the older is dropped when the newer
// fills). A change of the view's font starts afresh.
class IconGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8;
    static constexpr int stackSpacing = 6;
    static constexpr int labelSpacing = 2;
    static constexpr qreal outlineOpacity = 0.92;
    static constexpr qreal outlineWidth = 1.5;
    static constexpr qsizetype captionLimit = 1024;

    explicit IconGridDelegate(PaneIconGrid &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // The lines the tile of `name` shows under a view font `base`, as painted.
    QStringList nameLines(const QString &name, const QFont &base) const;

    // The tile inside a cell: centred.
    static QRect tileIn(const QRect &cell);
    // The caption font the names use, from the view's font.
    static QFont nameFont(const QFont &base);

private:
    struct CaptionLayout {
        std::unique_ptr<QTextLayout> layout; // the name, broken into one or two lines
        std::unique_ptr<QTextLayout> elided; // the second line with its ellipsis, when it needs one
        qreal advances[2] = { 0, 0 }; // the lines' widths, trailing spaces included
        int lineCount() const { return layout->lineCount(); }
        QTextLine line(int number) const;
    };
    std::shared_ptr<const CaptionLayout> captionOf(const QString &name, const QFont &base) const;
    void readHighlightOpacity();

    PaneIconGrid &m_grid;
    qreal m_highlightOpacity = 0.4;
    // The captions, newer and older generation, made with `m_captionBase`'s caption font.
    mutable QHash<QString, std::shared_ptr<const CaptionLayout>> m_captions;
    mutable QHash<QString, std::shared_ptr<const CaptionLayout>> m_olderCaptions;
    mutable QFont m_captionBase;
    mutable QFont m_captionFont;
    mutable int m_lineSpacing = 0;
    mutable qreal m_textHeight = 0;
};
