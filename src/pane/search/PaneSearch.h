#pragma once

#include "core/FileItem.h"
#include "pane/search/SearchCriteria.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

// The work of a pane's search, apart from the pane: matching items against criteria, filtering a
// listing and walking a folder tree. Nothing here touches a pane; everything may run on any
// thread. `shouldStop` is asked before every item or entry; once it answers true the work ends
// with no results.
namespace PaneSearch {

// Most results one search gives, whatever its scope.
inline constexpr qsizetype resultLimit = 3000;
// Most entries a walk examines, by name alone or with contents read.
inline constexpr qsizetype visitCap = 200000;
inline constexpr qsizetype contentVisitCap = 10000;
// Larger files never match a content pattern; of the others only the leading bytes are read.
inline constexpr qint64 contentSizeLimit = 4194304;
inline constexpr qsizetype contentSampleBytes = 8192;
// Folders deeper than this below the root are not entered: each level holds one open descriptor.
inline constexpr int walkDepthLimit = 256;

// The query as a case-insensitive pattern (PCRE2 syntax); check isValid() and errorString().
QRegularExpression compilePattern(const QString &query);

// The tests an item's name alone decides: the name query (unless the query is a content
// pattern), the extension, and the types told by extension. An item whose name fails them never
// matches; one that passes still needs itemMatches.
bool nameMatches(const QString &name, const SearchCriteria &criteria);

// Whether `item` matches: the name query, or with `contentRegex` the pattern in its contents
// (`pattern` none: no match), then type, extension, date (against the current time) and size.
bool itemMatches(const FileItem &item, const SearchCriteria &criteria, const QRegularExpression *pattern);
// Every test of itemMatches but the contents.
bool metadataMatches(const FileItem &item, const SearchCriteria &criteria);

// Whether the pattern is found in the file's leading bytes. Only local regular files of at most
// contentSizeLimit bytes are read (a FIFO, socket or device is refused at the open, so it never
// blocks); a sample holding a NUL byte or that is not valid UTF-8 (a character cut at the end of
// the sample included) does not match; neither does a failed read or a pattern that exceeds the
// engine's match limit (catastrophic backtracking ends as no match).
bool contentMatches(const FileItem &item, const QRegularExpression &pattern);
// contentMatches over `file`, the item's regular file already open for reading (at its start).
bool openFileContentMatches(int file, const FileItem &item, const QRegularExpression &pattern);

// The matching items of `items`, in their order, at most `limit`. An invalid content pattern gives
// none.
QList<FileItem> filterItems(const QList<FileItem> &items, const SearchCriteria &criteria, qsizetype limit,
    const std::function<bool()> &shouldStop = {});

// The matching entries of the tree below the folder `root` (the root itself is no entry), in walk
// order (each folder's entries as the file system gives them, a folder's contents right after the
// folder), at most `limit`. Hidden entries (names beginning with ".") are skipped and not entered
// unless `includeHidden`; symbolic links are never entered; folders that cannot be opened are
// passed over without notice. At most visitCap entries are examined (contentVisitCap with a content
// pattern). Cost: one directory read per folder; an entry's metadata is read only when its name
// passes nameMatches (or the file system does not tell whether it is a folder). Blocking.
QList<FileItem> searchRecursively(const QString &root, const SearchCriteria &criteria, bool includeHidden,
    qsizetype limit, const std::function<bool()> &shouldStop = {});

} // namespace PaneSearch
