#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QSet>
#include <QUrl>

#include <optional>

// How a click on an item changes a pane's selection, for views that keep the selection
// themselves rather than in a Qt selection model.
namespace PaneSelection {

struct Outcome {
    QSet<QUrl> selection;
    std::optional<QUrl> anchor;
};

// The selection after a click on `clicking`, one of `items`. With Ctrl the URL is toggled and
// becomes the anchor (Ctrl wins over Shift); with Shift and an anchor that is among `items` too,
// the run of `items` between the anchor and the URL, inclusive, and the anchor stays; otherwise
// the URL alone, which becomes the anchor.
Outcome outcome(const QUrl &clicking, const QList<FileItem> &items, const QSet<QUrl> &selection,
    const std::optional<QUrl> &anchor, Qt::KeyboardModifiers modifiers);

// The index of the first of `items` at the location of `url`, or -1. O(n).
qsizetype indexOf(const QList<FileItem> &items, const QUrl &url);

// The URLs an action on the row of `url` applies to: the whole selection when it holds more than
// one URL and `url` is among them, else `url` alone.
QSet<QUrl> actionTargetURLs(const QUrl &url, const QSet<QUrl> &selection);

} // namespace PaneSelection
