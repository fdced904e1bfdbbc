#pragma once

#include <QList>

class QString;
struct GitFileChange;

// The records of `git status --porcelain=v1 -z`, in path order (sortGitChangesByPath). Records that
// are too short or lack the blank after the two status letters are skipped; a rename or copy takes
// the record after it as its original path. Never fails.
QList<GitFileChange> parsePorcelainStatus(const QString &output);
