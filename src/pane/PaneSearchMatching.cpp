/*
 * Decides which items a pane search keeps, by name, type, size, date and, in a pattern search,
 * contents. filterItems runs a ready list through itemMatches, which asks nameMatches first and
 * contentMatches last, so an item that fails a cheap test is not read from disk. In a pattern
 * search the query applies to the contents and is not compared with names. The pattern is compiled
 * once per search and handed down by pointer.
 */
#include "pane/PaneSearch.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/PathNames.h"

#include <QStringDecoder>

#include <cstring>

namespace PaneSearch {

QRegularExpression compilePattern(const QString &query)
{
    return QRegularExpression(query, QRegularExpression::CaseInsensitiveOption);
}

bool nameMatches(const QString &name, const SearchCriteria &criteria)
{
    if (!criteria.contentRegex && !criteria.query.isEmpty() && !name.contains(criteria.query, Qt::CaseInsensitive))
        return false;
    const bool extensionMatters
        = !criteria.fileExtension.isEmpty() || SearchFileTypes::decidedByName(criteria.fileType);
    if (!extensionMatters)
        return true;
    // Only the name's side is lowered, so `criteria.fileExtension` has to be lower-case already:
    // "jpg" finds "A.JPG", while "JPG" finds nothing.
    const QString extension = PathNames::extension(name).toLower();
    if (!criteria.fileExtension.isEmpty() && extension != criteria.fileExtension)
        return false;
    // Applications are also told by metadata (packages), which local items never are.
    return !SearchFileTypes::decidedByName(criteria.fileType) || criteria.fileType == SearchFileType::applications
        || SearchFileTypes::matchesExtension(criteria.fileType, extension);
}

bool itemMatches(const FileItem &item, const SearchCriteria &criteria, const QRegularExpression *pattern)
{
    // Without a pattern a contents search matches nothing, which also guards the dereference in
    // the last line.
    if (criteria.contentRegex && !pattern)
        return false;
    if (!nameMatches(item.name, criteria) || !SearchFileTypes::matches(criteria.fileType, item)
        || !SearchSizeFilters::matches(criteria.size, item))
        return false;
    if (criteria.date != SearchDateFilter::anyTime
        && !SearchDateFilters::matches(criteria.date, item.dateModified, QDateTime::currentDateTimeUtc()))
        return false;
    // Contents last: the only test that reads the disk.
    return !criteria.contentRegex || contentMatches(item, *pattern);
}

bool contentMatches(const FileItem &item, const QRegularExpression &pattern)
{
    if (item.isBrowsableFolder() || item.isSymbolicLink || !item.isLocal() || item.size > contentSizeLimit)
        return false;
    QByteArray sample(contentSampleBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    try {
        const QString path = item.path();
        const UniqueFd file = FileAccess::openForReading(path);
        // A read may return less than asked, so it repeats until the sample is full or a count of
        // 0 marks the end of the file.
        while (filled < sample.size()) {
            const std::size_t count
                = FileAccess::readChunk(file, sample.data() + filled, std::size_t(sample.size() - filled), path);
            if (count == 0)
                break;
            filled += qsizetype(count);
        }
    } catch (const AppError &) {
        return false;
    }
    // The buffer began uninitialized, so the unfilled rest must go before the bytes are searched
    // and decoded.
    sample.truncate(filled);
    if (std::memchr(sample.constData(), 0, size_t(sample.size())))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens on the conversion to QString, so the type must stay spelled out: with auto,
    // hasError would be asked before any byte was decoded.
    const QString text = decoder(sample);
    if (decoder.hasError())
        return false;
    return pattern.match(text).hasMatch();
}

QList<FileItem> filterItems(const QList<FileItem> &items, const SearchCriteria &criteria, qsizetype limit,
    const std::function<bool()> &shouldStop)
{
    std::optional<QRegularExpression> pattern;
    if (criteria.contentRegex) {
        pattern = compilePattern(criteria.query);
        if (!pattern->isValid())
            return {};
    }
    QList<FileItem> results;
    for (const FileItem &item : items) {
        // A stopped search gives an empty list, dropping what was found so far; reaching the limit
        // keeps it.
        if (shouldStop && shouldStop())
            return {};
        if (itemMatches(item, criteria, pattern ? &*pattern : nullptr)) {
            results.append(item);
            if (results.size() >= limit)
                break;
        }
    }
    return results;
}

} // namespace PaneSearch
