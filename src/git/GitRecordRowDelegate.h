#pragma once

#include "git/GitRecordListModel.h"

#include <QPainter>
#include <QStyledItemDelegate>

// The rows of the git window's lists: the style's panel (selection, hover), then the row's record,
// drawn by the subclass in the row's text colours.
template<typename Record> class GitRecordRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

        const bool selected = option.state & QStyle::State_Selected;
        const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // On the selection's fill the secondary text takes the text's colour to stay readable.
        const Colors colors { text, selected ? text : option.palette.color(QPalette::PlaceholderText),
            option.palette.color(selected ? QPalette::Highlight : QPalette::Base) };
        paintRecord(painter, option, record(index), colors);
    }

protected:
    struct Colors {
        QColor text;
        QColor secondary;
        // What the row's texts lie on: an accent drawn over it is made to read there.
        QColor background;
    };

    static Record record(const QModelIndex &index)
    {
        return index.data(GitRecordListModel<Record>::recordRole).template value<Record>();
    }

    virtual void paintRecord(
        QPainter *painter, const QStyleOptionViewItem &option, const Record &record, const Colors &colors) const = 0;
};
