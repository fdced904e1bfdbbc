/*
 * Defines one search as a value: its tests, its stored form and its equality. Each of the four
 * enums has a table tying its values to stored names and, except for the scope, to titles; the
 * templates at the top do the lookups in both directions for all of them. The matches() functions
 * test a single item or date against one filter. toJson() and fromJson() go through the stored
 * names, while operator== and qHash settle when two searches count as one.
 */
#include "pane/search/SearchCriteria.h"

#include "core/FileItem.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <array>

namespace {

// One table row. `raw` is the name written to JSON, so changing it makes saved searches with the
// old name unreadable; `title` is the untranslated display text and stays empty where none is
// shown.
template<typename Enum> struct Named {
    Enum value;
    const char *raw;
    const char *title = "";
};

// The cases come out in row order, which the tables keep equal to the enum's order.
template<typename Enum, size_t count> QList<Enum> casesOf(const std::array<Named<Enum>, count> &table)
{
    QList<Enum> cases;
    for (const Named<Enum> &entry : table)
        cases.append(entry.value);
    return cases;
}

// Compares exactly, including case, so "Images" does not find "images". An unknown name gives
// nullopt rather than a default, which lets fromJson() reject the entry.
template<typename Enum, size_t count>
std::optional<Enum> fromRaw(const std::array<Named<Enum>, count> &table, const QString &raw)
{
    for (const Named<Enum> &entry : table) {
        if (raw == QLatin1String(entry.raw))
            return entry.value;
    }
    return std::nullopt;
}

constexpr std::array<Named<SearchScope>, 2> scopeTable { {
    { SearchScope::currentFolder, "currentFolder" },
    { SearchScope::subfolders, "subfolders" },
} };

// QT_TRANSLATE_NOOP only marks the titles for extraction and leaves the literals as they are; the
// translation happens in translated() at each call.
constexpr std::array<Named<SearchFileType>, 9> fileTypeTable { {
    { SearchFileType::all, "all", QT_TRANSLATE_NOOP("SearchCriteria", "All types") },
    { SearchFileType::folders, "folders", QT_TRANSLATE_NOOP("SearchCriteria", "Folders") },
    { SearchFileType::files, "files", QT_TRANSLATE_NOOP("SearchCriteria", "Files") },
    { SearchFileType::images, "images", QT_TRANSLATE_NOOP("SearchCriteria", "Images") },
    { SearchFileType::documents, "documents", QT_TRANSLATE_NOOP("SearchCriteria", "Documents") },
    { SearchFileType::media, "media", QT_TRANSLATE_NOOP("SearchCriteria", "Media") },
    { SearchFileType::archives, "archives", QT_TRANSLATE_NOOP("SearchCriteria", "Archives") },
    { SearchFileType::applications, "applications", QT_TRANSLATE_NOOP("SearchCriteria", "Applications") },
    { SearchFileType::links, "links", QT_TRANSLATE_NOOP("SearchCriteria", "Symbolic links") },
} };

// Has no enum value beside each symbol, so only the position links them: SearchFileType::images is
// 3 and picks the fourth string, "photo.fill". A new file type needs its symbol at the same index
// here.
constexpr std::array<const char *, 9> fileTypeSymbols { "line.3.horizontal.decrease.circle", "folder.fill", "doc.fill",
    "photo.fill", "doc.text.fill", "play.rectangle.fill", "doc.zipper", "app.badge.fill", "link" };

constexpr std::array<Named<SearchDateFilter>, 4> dateTable { {
    { SearchDateFilter::anyTime, "anyTime", QT_TRANSLATE_NOOP("SearchCriteria", "Any time") },
    { SearchDateFilter::today, "today", QT_TRANSLATE_NOOP("SearchCriteria", "Today") },
    { SearchDateFilter::last7Days, "last7Days", QT_TRANSLATE_NOOP("SearchCriteria", "Last 7 days") },
    { SearchDateFilter::last30Days, "last30Days", QT_TRANSLATE_NOOP("SearchCriteria", "Last 30 days") },
} };

constexpr std::array<Named<SearchSizeFilter>, 5> sizeTable { {
    { SearchSizeFilter::anySize, "anySize", QT_TRANSLATE_NOOP("SearchCriteria", "Any size") },
    { SearchSizeFilter::empty, "empty", QT_TRANSLATE_NOOP("SearchCriteria", "Empty") },
    { SearchSizeFilter::under10MB, "under10MB", QT_TRANSLATE_NOOP("SearchCriteria", "Under 10 MB") },
    { SearchSizeFilter::between10And100MB, "between10And100MB", QT_TRANSLATE_NOOP("SearchCriteria", "10–100 MB") },
    { SearchSizeFilter::over100MB, "over100MB", QT_TRANSLATE_NOOP("SearchCriteria", "Over 100 MB") },
} };

// Uses the enum's numeric value as the row index without a search or a range check. The rows must
// therefore follow the enumerators' order without gaps: SearchDateFilter::last7Days is 2 and must
// be the third row. A row out of place would give wrong names and titles.
template<typename Enum, size_t count>
const Named<Enum> &entryOf(const std::array<Named<Enum>, count> &table, Enum value)
{
    return table[static_cast<size_t>(value)];
}

// The context must be the one given in the QT_TRANSLATE_NOOP marks, or no translation is found and
// the English text comes back.
QString translated(const char *title)
{
    return QCoreApplication::translate("SearchCriteria", title);
}

// The entries are lower case and carry no dot, so callers must pass extensions in that form. The
// sets built here are static, which keeps the returned references valid after the call. Types
// without a list of their own get the empty set.
const QSet<QString> &extensionSet(SearchFileType type)
{
    static const QSet<QString> images { "png", "jpg", "jpeg", "gif", "bmp", "tiff", "heic", "webp", "svg" };
    static const QSet<QString> documents { "pdf", "txt", "rtf", "md", "doc", "docx", "xls", "xlsx", "csv", "ppt",
        "pptx", "odt" };
    static const QSet<QString> media { "mp3", "wav", "aac", "flac", "m4a", "ogg", "mp4", "mov", "avi", "mkv", "m4v",
        "webm" };
    // Applications here are AppImage files; the other names stay for items that carry them.
    static const QSet<QString> applications { "app", "dmg", "pkg", "appimage" };
    static const QSet<QString> none;
    switch (type) {
    case SearchFileType::images:
        return images;
    case SearchFileType::documents:
        return documents;
    case SearchFileType::media:
        return media;
    case SearchFileType::archives:
        return archiveExtensions();
    case SearchFileType::applications:
        return applications;
    default:
        return none;
    }
}

// Strips dots at both ends and keeps inner ones: ".tar.gz." becomes "tar.gz". For "..." the first
// loop stops at start = 3 = end, the second does not run, and the result is empty.
QString trimmedOfDots(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char('.'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('.'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace SearchScopes {

const QList<SearchScope> &allCases()
{
    // Built on the first call and kept, so callers may hold on to the reference.
    static const QList<SearchScope> cases = casesOf(scopeTable);
    return cases;
}

QString rawValue(SearchScope scope)
{
    return QString::fromLatin1(entryOf(scopeTable, scope).raw);
}

std::optional<SearchScope> fromRawValue(const QString &raw)
{
    return fromRaw(scopeTable, raw);
}

} // namespace SearchScopes

namespace SearchFileTypes {

const QList<SearchFileType> &allCases()
{
    static const QList<SearchFileType> cases = casesOf(fileTypeTable);
    return cases;
}

QString rawValue(SearchFileType type)
{
    return QString::fromLatin1(entryOf(fileTypeTable, type).raw);
}

std::optional<SearchFileType> fromRawValue(const QString &raw)
{
    return fromRaw(fileTypeTable, raw);
}

QString title(SearchFileType type)
{
    return translated(entryOf(fileTypeTable, type).title);
}

QString systemImage(SearchFileType type)
{
    return QString::fromLatin1(fileTypeSymbols[static_cast<size_t>(type)]);
}

// Folders, files and links are told apart by the item's metadata, so a name alone cannot settle
// them.
bool decidedByName(SearchFileType type)
{
    return type != SearchFileType::folders && type != SearchFileType::files && type != SearchFileType::links;
}

// `all` needs its own test because its extension set is empty. For folders, files and links the
// same empty set makes this false whatever the extension, so it must not stand in for matches()
// there.
bool matchesExtension(SearchFileType type, const QString &lowerExtension)
{
    return type == SearchFileType::all || extensionSet(type).contains(lowerExtension);
}

// Folders and files are exact opposites, so a symbolic link also counts as one of the two. The
// remaining types end at the extension test; applications reach it only after the package test has
// failed.
bool matches(SearchFileType type, const FileItem &item)
{
    switch (type) {
    case SearchFileType::folders:
        return item.isBrowsableFolder();
    case SearchFileType::files:
        return !item.isBrowsableFolder();
    case SearchFileType::links:
        return item.isSymbolicLink;
    case SearchFileType::applications:
        // A package, or a link to one, counts as an application whatever its extension; other
        // items can still qualify by extension below.
        if (item.isPackage || (item.isSymbolicLink && item.symlinkTargetIsPackage))
            return true;
        break;
    default:
        break;
    }
    return matchesExtension(type, item.pathExtension().toLower());
}

} // namespace SearchFileTypes

namespace SearchDateFilters {

const QList<SearchDateFilter> &allCases()
{
    static const QList<SearchDateFilter> cases = casesOf(dateTable);
    return cases;
}

QString rawValue(SearchDateFilter filter)
{
    return QString::fromLatin1(entryOf(dateTable, filter).raw);
}

std::optional<SearchDateFilter> fromRawValue(const QString &raw)
{
    return fromRaw(dateTable, raw);
}

QString title(SearchDateFilter filter)
{
    return translated(entryOf(dateTable, filter).title);
}

bool matches(SearchDateFilter filter, const QDateTime &date, const QDateTime &now)
{
    // Converted first so that addDays() counts local calendar days: across a clock change it keeps
    // the time of day instead of stepping by 24 hours.
    const QDateTime localNow = now.toLocalTime();
    switch (filter) {
    case SearchDateFilter::anyTime:
        return true;
    case SearchDateFilter::today:
        // Compares calendar days, not elapsed time: at 00:05, something changed ten minutes
        // earlier belongs to yesterday and fails.
        return date.toLocalTime().date() == localNow.date();
    case SearchDateFilter::last7Days:
        // Only a lower bound, and inclusive: at 14:00 on 15 March everything from 14:00 on 8 March
        // passes, as do dates later than `now`.
        return date >= localNow.addDays(-7);
    case SearchDateFilter::last30Days:
        return date >= localNow.addDays(-30);
    }
    return false;
}

} // namespace SearchDateFilters

namespace SearchSizeFilters {

const QList<SearchSizeFilter> &allCases()
{
    static const QList<SearchSizeFilter> cases = casesOf(sizeTable);
    return cases;
}

QString rawValue(SearchSizeFilter filter)
{
    return QString::fromLatin1(entryOf(sizeTable, filter).raw);
}

std::optional<SearchSizeFilter> fromRawValue(const QString &raw)
{
    return fromRaw(sizeTable, raw);
}

QString title(SearchSizeFilter filter)
{
    return translated(entryOf(sizeTable, filter).title);
}

// The ranges meet without overlapping. Exactly 10,485,760 bytes is the first size in the middle
// range, 104,857,600 is the last, and one byte more is over 100 MB.
bool matches(SearchSizeFilter filter, const FileItem &item)
{
    const qint64 size = item.size;
    switch (filter) {
    case SearchSizeFilter::anySize:
        return true;
    case SearchSizeFilter::empty:
        // Folders are ruled out explicitly, since a size of 0 on one says nothing about its
        // contents.
        return !item.isBrowsableFolder() && size == 0;
    case SearchSizeFilter::under10MB:
        // Starts at 1 so that a file of 0 bytes matches only `empty`.
        return size >= 1 && size < tenMegabytes;
    case SearchSizeFilter::between10And100MB:
        return size >= tenMegabytes && size <= hundredMegabytes;
    case SearchSizeFilter::over100MB:
        return size > hundredMegabytes;
    }
    return false;
}

} // namespace SearchSizeFilters

bool SearchCriteria::operator==(const SearchCriteria &other) const
{
    // Texts compare as Unicode text: canonically equivalent spellings are one query.
    const auto same = [](const QString &a, const QString &b) {
        // The plain comparison comes first to avoid normalising equal strings. An "é" stored as
        // one code point equals "e" plus a combining accent, while upper and lower case stay
        // different. qHash() must use the same form.
        return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    };
    return scope == other.scope && fileType == other.fileType && date == other.date && size == other.size
        && contentRegex == other.contentRegex && same(query, other.query) && same(fileExtension, other.fileExtension);
}

bool SearchCriteria::hasActiveFilters() const
{
    // The scope is left out on purpose of the count of filters. A content search with a blank
    // query has no pattern to apply, so `contentRegex` alone does not count.
    return fileType != SearchFileType::all || date != SearchDateFilter::anyTime || size != SearchSizeFilter::anySize
        || !fileExtension.isEmpty() || (contentRegex && !query.trimmed().isEmpty());
}

// White space goes first, because dots hidden behind it would otherwise stay: " .PDF " becomes
// ".PDF", then "PDF", then "pdf".
QString SearchCriteria::normalizedExtension(const QString &typed)
{
    return trimmedOfDots(typed.trimmed()).toLower();
}

// Works on a copy and touches only the two text fields; case and inner spaces of the query are
// kept, as they may matter in a pattern.
SearchCriteria SearchCriteria::normalized() const
{
    SearchCriteria result = *this;
    result.query = query.trimmed();
    result.fileExtension = normalizedExtension(fileExtension);
    return result;
}

// Enum values are written by name, not by number, so reordering an enum together with its table
// leaves saved searches readable. The texts are written as they stand; add() in the store
// normalises them beforehand.
QJsonObject SearchCriteria::toJson() const
{
    return QJsonObject {
        { QStringLiteral("query"), query },
        { QStringLiteral("scope"), SearchScopes::rawValue(scope) },
        { QStringLiteral("fileType"), SearchFileTypes::rawValue(fileType) },
        { QStringLiteral("date"), SearchDateFilters::rawValue(date) },
        { QStringLiteral("size"), SearchSizeFilters::rawValue(size) },
        { QStringLiteral("fileExtension"), fileExtension },
        { QStringLiteral("contentRegex"), contentRegex },
    };
}

// All or nothing: one bad field rejects the whole entry, so no search comes back with a filter
// silently reset to its default. The texts are returned as stored, without normalising.
std::optional<SearchCriteria> SearchCriteria::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Returns an optional to tell a missing or non-text field from an empty string, which is valid
    // for the query and the extension.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue field = object.value(QLatin1String(key));
        if (!field.isString())
            return std::nullopt;
        return field.toString();
    };
    const auto query = text("query");
    const auto extension = text("fileExtension");
    const auto scopeText = text("scope");
    const auto typeText = text("fileType");
    const auto dateText = text("date");
    const auto sizeText = text("size");
    if (!query || !extension || !scopeText || !typeText || !dateText || !sizeText)
        return std::nullopt;
    const auto scope = SearchScopes::fromRawValue(*scopeText);
    const auto type = SearchFileTypes::fromRawValue(*typeText);
    const auto date = SearchDateFilters::fromRawValue(*dateText);
    const auto size = SearchSizeFilters::fromRawValue(*sizeText);
    const QJsonValue regex = object.value(QLatin1String("contentRegex"));
    // An absent key reads as undefined and is accepted, but an explicit JSON null is neither
    // undefined nor a bool and is refused.
    if (!scope || !type || !date || !size || !(regex.isUndefined() || regex.isBool()))
        return std::nullopt;
    // Positional initialisation: the values must follow the order in which the struct declares its
    // fields.
    return SearchCriteria { *query, *scope, *type, *date, *size, *extension, regex.toBool(false) };
}

// Hashes the normalised texts because operator== treats equivalent spellings as equal, and equal
// keys must have equal hashes for QSet and QHash to find them. A field added to the comparison may
// be added here too, but one hashed here must also be compared there.
size_t qHash(const SearchCriteria &criteria, size_t seed) noexcept
{
    return qHashMulti(seed, criteria.query.normalized(QString::NormalizationForm_C), int(criteria.scope),
        int(criteria.fileType), int(criteria.date), int(criteria.size),
        criteria.fileExtension.normalized(QString::NormalizationForm_C), criteria.contentRegex);
}
