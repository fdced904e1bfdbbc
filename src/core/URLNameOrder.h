#pragma once

#include <QList>
#include <QUrl>

// Lists of locations in the order of their last path components, as file browsers order names
// (LocalizedOrder: without regard to case, "x 9" before "x 10"). Equal names keep their order.

// True when `a`'s last path component orders before `b`'s; equal names give false.
bool urlNameOrderedBefore(const QUrl &a, const QUrl &b);

// A stable sort by `urlNameOrderedBefore`, computing each name's sort key once.
void sortURLsByName(QList<QUrl> &urls);
