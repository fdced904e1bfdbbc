#pragma once

#include <QString>

// Removes the untracked item `relativePath` (as git's status names it, a folder with a trailing
// "/") of the work tree at `rootPath` for good. The walk starts at the opened root and follows no
// link: a link is removed as a link, never its target, and a path that passes through one, or
// names "." or "..", is refused. A folder holding ".git" (a repository of its own) is refused,
// the error naming it, and so is an item no longer of the kind listed (a folder where a file was,
// or the other way round). Throws AppError; blocking.
void removeUntrackedItem(const QString &rootPath, const QString &relativePath);
