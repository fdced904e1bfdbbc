#include "pane/PaneSelection.h"

#include <algorithm>

namespace PaneSelection {

Outcome outcome(const QUrl &clicking, const QList<FileItem> &items, const QSet<QUrl> &selection,
    const std::optional<QUrl> &anchor, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        QSet<QUrl> toggled = selection;
        if (!toggled.remove(clicking))
            toggled.insert(clicking);
        return { toggled, clicking };
    }
    if ((modifiers & Qt::ShiftModifier) && anchor) {
        const QString anchorLocation = FileItem::locationOf(*anchor);
        const QString clickedLocation = FileItem::locationOf(clicking);
        const auto findLocation = [&items](const QString &location) {
            return std::find_if(items.cbegin(), items.cend(),
                [&location](const FileItem &item) { return item.location() == location; });
        };
        auto from = findLocation(anchorLocation);
        auto to = findLocation(clickedLocation);
        if (from != items.cend() && to != items.cend()) {
            if (to < from)
                std::swap(from, to);
            QSet<QUrl> run;
            for (auto it = from; it <= to; ++it)
                run.insert(it->url());
            return { run, anchor };
        }
    }
    return { { clicking }, clicking };
}

QSet<QUrl> actionTargetURLs(const QUrl &url, const QSet<QUrl> &selection)
{
    if (selection.size() > 1 && selection.contains(url))
        return selection;
    return { url };
}

} // namespace PaneSelection
