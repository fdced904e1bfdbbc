#pragma once

#include <QStringList>

// The entry paths of an archive listing that would land outside the folder they are unpacked
// into: after every "\" is read as "/", those that begin with "/" or "~", or that have a component
// of exactly "..". Returned exactly as given, in input order, duplicates kept; it filters and never
// rewrites. Empty means every entry is safe. One pass over the texts; never fails.
QStringList unsafeArchiveEntryPaths(const QStringList &paths);
// The same test for one path.
bool isUnsafeArchiveEntryPath(QStringView path);
