#pragma once

#include <QStyledItemDelegate>

class FileListModel;
class FileTagStore;

// Paints the name cell of a list row, with no widget per row: the 16 px tile icon, the name as
// plain text (a name is never read as markup), the compact git badge when the pane's snapshot
// has a change for the item, and the 8 px dot of the item's colour tag, 6 px apart. The other
// cells are painted as plain text by the base delegate.
class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;
    static constexpr int tagDotSize = 8;

    FileListDelegate(FileListModel &model, FileTagStore &tags, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    FileListModel &m_model;
    FileTagStore &m_tags;
};
