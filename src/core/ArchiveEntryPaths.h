#pragma once

#include <QStringList>

// The entry paths of an archive listing that would land outside the folder they are unpacked
// into: after every "\" is read as "/", those that begin with "/" or "~", or that have a component
// of exactly "..". Returned exactly as given, in input order, duplicates kept; it filters and never
// rewrites. Empty means every entry is safe. One pass over the texts; never fails.
QStringList unsafeArchiveEntryPaths(const QStringList &paths);
// The same test for one path.
bool isUnsafeArchiveEntryPath(QStringView path);

// The name a line of a tar listing stands for: bsdtar and GNU tar write a backslash as "\\", a
// control character as "\n", "\t" and the like, and any other byte they cannot print as three
// octal digits ("\001", "\377").
QString tarListedName(QStringView listed);
// The lines of a tar listing (bsdtar's of any format, or GNU tar's) whose names would land
// outside, judged as the names they stand for: "\001x" names a file beginning with a control
// character, not one beginning with a separator. Returned as listed, in order.
QStringList unsafeTarListedEntries(const QStringList &listed);
