#pragma once

#include <QStyledItemDelegate>

class FileListModel;
class FileTagStore;

// Paints the name cell of a list row, with no widget per row: the 16 px tile icon, the name as
// plain text (a name is never read as markup), the compact git badge when the pane's snapshot
// has a change for the item, and the 8 px dot of the item's colour tag, 6 px apart. The other
// cells are painted as plain text by the base delegate. The folder row under a drag
// (`dropTargetLocation`) gets a rounded accent fill at 25 % behind its name cell.
class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;
    static constexpr int tagDotSize = 8;
    static constexpr qreal dropTargetRadius = 4;
    static constexpr qreal dropTargetOpacity = 0.25;

    FileListDelegate(FileListModel &model, FileTagStore &tags, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // The location (FileItem::location) of the row highlighted as a drop target; empty for none.
    void setDropTargetLocation(const QString &location) { m_dropTargetLocation = location; }

private:
    FileListModel &m_model;
    QString m_dropTargetLocation;
    FileTagStore &m_tags;
};
