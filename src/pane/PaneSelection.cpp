/*
 * Computes selections from the arguments alone and keeps no state, so the caller must pass the
 * returned selection and anchor back in at the next click.
 */
#include "pane/PaneSelection.h"

#include <algorithm>

namespace PaneSelection {

qsizetype indexOf(const QList<FileItem> &items, const QUrl &url)
{
    const QString location = FileItem::locationOf(url);
    const auto found
        = std::find_if(items.cbegin(), items.cend(), [&location](const FileItem &item) { return item.isAt(location); });
    return found == items.cend() ? -1 : found - items.cbegin();
}

Outcome outcome(const QUrl &clicking, const QList<FileItem> &items, const QSet<QUrl> &selection,
    const std::optional<QUrl> &anchor, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        QSet<QUrl> toggled = selection;
        // QSet::remove returns false when the URL was absent, which is the case that selects it.
        if (!toggled.remove(clicking))
            toggled.insert(clicking);
        return { toggled, clicking };
    }
    if ((modifiers & Qt::ShiftModifier) && anchor) {
        qsizetype from = indexOf(items, *anchor);
        qsizetype to = indexOf(items, clicking);
        // An anchor no longer listed gives -1 and falls through to a plain click, which sets a new
        // anchor.
        if (from >= 0 && to >= 0) {
            // With the anchor at row 5 and a click on row 2, the swap makes the loop run 2 to 5;
            // unswapped it would select nothing.
            if (to < from)
                std::swap(from, to);
            QSet<QUrl> run;
            for (qsizetype index = from; index <= to; ++index)
                run.insert(items.at(index).url());
            return { run, anchor };
        }
    }
    return { { clicking }, clicking };
}

QSet<QUrl> actionTargetURLs(const QUrl &url, const QSet<QUrl> &selection)
{
    // Matches by QUrl equality, not by location as indexOf does.
    if (selection.size() > 1 && selection.contains(url))
        return selection;
    return { url };
}

} // namespace PaneSelection
