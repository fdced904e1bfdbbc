#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

// Existence and free-name tests shared by the file operations. Pure file-system lookups: no
// state, any thread, one lstat per candidate.

// True when anything is at the URL's path, a symbolic link whose target is gone included.
bool fileOrLinkExists(const QUrl &url);
// The same for a local path.
bool fileOrLinkExistsAt(const QString &path);

// `url` itself when nothing is there and its path is not reserved; otherwise the first free
// sibling "<base> 2<.ext>", "<base> 3<.ext>", ... ("report.pdf" → "report 2.pdf",
// "archive.tar.gz" → "archive.tar 2.gz"). `reservedPaths` are taken although nothing exists there
// yet (names chosen for other items of the same run); compared as exact path strings.
QUrl uniqueDestinationURL(const QUrl &url, const QSet<QString> &reservedPaths = {});
