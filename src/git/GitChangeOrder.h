#pragma once

#include <QList>

struct GitFileChange;

// The one order of a work tree's change list: ascending by path as the file panes order names
// (current locale, case-insensitive, digit runs by value); two different paths never tie, the exact
// text decides between them. Stable, so records of the same path keep git's order.
void sortGitChangesByPath(QList<GitFileChange> &changes);
