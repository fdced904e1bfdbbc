#include "commands/ItemViewKeys.h"

#include "pane/PaneViewModel.h"

#include <QPointer>
#include <QWidget>

namespace {

// A child of the marked view: it goes with the view, and its pointer empties with the pane.
class ItemViewMark : public QObject {
public:
    ItemViewMark(QWidget &view, PaneViewModel &pane)
        : QObject(&view)
        , pane(&pane)
    {
    }

    QPointer<PaneViewModel> pane;
};

} // namespace

namespace ItemViewKeys {

void markItemView(QWidget &view, PaneViewModel &pane)
{
    new ItemViewMark(view, pane);
}

PaneViewModel *paneOfItemView(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        for (QObject *child : widget->children()) {
            if (auto *mark = dynamic_cast<ItemViewMark *>(child))
                return mark->pane;
        }
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace ItemViewKeys
