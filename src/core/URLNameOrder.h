#pragma once

#include <QList>
#include <QUrl>

struct FileItem;

// Lists of locations in the order of their last path components, as file browsers order names
// (LocalizedOrder: without regard to case, "x 9" before "x 10"). Equal names keep their order.

// True when `a`'s last path component orders before `b`'s; equal names give false.
bool urlNameOrderedBefore(const QUrl &a, const QUrl &b);

// A stable sort by `urlNameOrderedBefore`, computing each name's sort key once.
void sortURLsByName(QList<QUrl> &urls);

// The folder-first order of listed items, for views that list a folder in an order of their own
// (the columns browser, folder previews): browsable folders (a folder, or a link to an existing
// one) before everything else, then by name as above. Equal names in one group keep their order.

// True when `a` orders before `b`; equal names in one group give false.
bool folderFirstNameOrderedBefore(const FileItem &a, const FileItem &b);

// A stable sort by `folderFirstNameOrderedBefore`, computing each name's sort key once. Safe on
// any thread.
void sortFileItemsFolderFirst(QList<FileItem> &items);
// The same order as a new list; `items` is left as it is.
QList<FileItem> sortedFileItemsFolderFirst(const QList<FileItem> &items);
