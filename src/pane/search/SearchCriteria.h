#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct FileItem;

// What a pane's search covers: the items of the current listing, or the folder tree below it.
enum class SearchScope { currentFolder, subfolders };

// The kind of item a search keeps. Everything but folders, files and links is decided by the
// lower-cased extension of the item's own name (a link's own name, not its target's).
enum class SearchFileType { all, folders, files, images, documents, media, archives, applications, links };

// The modification date a search keeps, measured back from the moment an item is tested in the
// local calendar (7 and 30 calendar days, same time of day).
enum class SearchDateFilter { anyTime, today, last7Days, last30Days };

// The size a search keeps. A megabyte here is 1,048,576 bytes; folders have no size and never
// count as empty.
enum class SearchSizeFilter { anySize, empty, under10MB, between10And100MB, over100MB };

namespace SearchScopes {
const QList<SearchScope> &allCases();
QString rawValue(SearchScope scope);
std::optional<SearchScope> fromRawValue(const QString &raw);
} // namespace SearchScopes

namespace SearchFileTypes {
const QList<SearchFileType> &allCases();
QString rawValue(SearchFileType type);
std::optional<SearchFileType> fromRawValue(const QString &raw);
// Translated.
QString title(SearchFileType type);
// A symbol name of the app's symbol set.
QString systemImage(SearchFileType type);
bool matches(SearchFileType type, const FileItem &item);
// Whether the test can be made from the name alone (no metadata is needed).
bool decidedByName(SearchFileType type);
// The test on an extension alone, for the types decidedByName(); true for `all`.
bool matchesExtension(SearchFileType type, const QString &lowerExtension);
} // namespace SearchFileTypes

namespace SearchDateFilters {
const QList<SearchDateFilter> &allCases();
QString rawValue(SearchDateFilter filter);
std::optional<SearchDateFilter> fromRawValue(const QString &raw);
QString title(SearchDateFilter filter);
// `date` against the filter at `now`, both in UTC; the calendar is the local one.
bool matches(SearchDateFilter filter, const QDateTime &date, const QDateTime &now);
} // namespace SearchDateFilters

namespace SearchSizeFilters {
inline constexpr qint64 tenMegabytes = 10 * 1024 * 1024;
inline constexpr qint64 hundredMegabytes = 100 * 1024 * 1024;
const QList<SearchSizeFilter> &allCases();
QString rawValue(SearchSizeFilter filter);
std::optional<SearchSizeFilter> fromRawValue(const QString &raw);
QString title(SearchSizeFilter filter);
bool matches(SearchSizeFilter filter, const FileItem &item);
} // namespace SearchSizeFilters

// The snapshot of one search. `query` is trimmed of white space; `fileExtension` is trimmed of
// white space, then of dots, then lower-cased (empty: no filter). With `contentRegex` the query
// is a regular expression over file contents and names are not tested.
struct SearchCriteria {
    QString query;
    SearchScope scope = SearchScope::subfolders;
    SearchFileType fileType = SearchFileType::all;
    SearchDateFilter date = SearchDateFilter::anyTime;
    SearchSizeFilter size = SearchSizeFilter::anySize;
    QString fileExtension;
    bool contentRegex = false;

    bool operator==(const SearchCriteria &other) const;

    // Any filter besides the scope and a plain name query: a type, date or size other than its
    // "any" value, an extension, or a content pattern that is not blank.
    bool hasActiveFilters() const;
    // The same criteria with the query and the extension normalised as described above.
    SearchCriteria normalized() const;
    static QString normalizedExtension(const QString &typed);

    // The JSON object with all seven keys. Reading needs the first six; "contentRegex" may be
    // missing (false). A missing key, a wrong type or an unknown raw value gives none.
    QJsonObject toJson() const;
    static std::optional<SearchCriteria> fromJson(const QJsonValue &value);
};

size_t qHash(const SearchCriteria &criteria, size_t seed = 0) noexcept;
