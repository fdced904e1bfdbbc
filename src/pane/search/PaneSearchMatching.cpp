/*
 * Decides whether an item matches the search criteria and filters a listing by that decision. The
 * tests build on each other from cheap to costly: nameMatches needs the name alone,
 * metadataMatches adds type, size and date, and itemMatches reads contents last. The content test
 * reads a sample from the start of the file, either from a file it opens itself or from a
 * descriptor the caller already holds. The tests share no state, and the caller compiles the
 * pattern once and passes it to each.
 */
#include "pane/search/PaneSearch.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/PathNames.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace PaneSearch {

QRegularExpression compilePattern(const QString &query)
{
    return QRegularExpression(query, QRegularExpression::CaseInsensitiveOption);
}

bool nameMatches(const QString &name, const SearchCriteria &criteria)
{
    // For a content search the query is a pattern for the file's text, so it must not rule out
    // names here.
    if (!criteria.contentRegex && !criteria.query.isEmpty() && !name.contains(criteria.query, Qt::CaseInsensitive))
        return false;
    const bool extensionMatters
        = !criteria.fileExtension.isEmpty() || SearchFileTypes::decidedByName(criteria.fileType);
    if (!extensionMatters)
        return true;
    // The name's extension is lowered but the criterion is not, so the latter must already be
    // lower case: Photo.JPG passes for "jpg" but not for "JPG".
    const QString extension = PathNames::extension(name).toLower();
    if (!criteria.fileExtension.isEmpty() && extension != criteria.fileExtension)
        return false;
    // Applications are also told by metadata (packages), which local items never are.
    return !SearchFileTypes::decidedByName(criteria.fileType) || criteria.fileType == SearchFileType::applications
        || SearchFileTypes::matchesExtension(criteria.fileType, extension);
}

bool metadataMatches(const FileItem &item, const SearchCriteria &criteria)
{
    if (!nameMatches(item.name, criteria) || !SearchFileTypes::matches(criteria.fileType, item)
        || !SearchSizeFilters::matches(criteria.size, item))
        return false;
    // The clock is read only when a date filter is set and the other tests have passed.
    return criteria.date == SearchDateFilter::anyTime
        || SearchDateFilters::matches(criteria.date, item.dateModified, QDateTime::currentDateTimeUtc());
}

bool itemMatches(const FileItem &item, const SearchCriteria &criteria, const QRegularExpression *pattern)
{
    // Also guards the dereference of the pattern below, which must not be reached with null.
    if (criteria.contentRegex && !pattern)
        return false;
    // Contents last: the only test that reads the disk.
    return metadataMatches(item, criteria) && (!criteria.contentRegex || contentMatches(item, *pattern));
}

namespace {

    bool mayHoldText(const FileItem &item)
    {
        // A file of 4194304 bytes is still read, one of 4194305 is not. Links are refused here,
        // before anything is opened.
        return !item.isBrowsableFolder() && !item.isSymbolicLink && item.isLocal() && item.size <= contentSizeLimit;
    }

    // `size` is what the file's metadata said: once that much is read the sample is complete, which
    // spares the read that would only find the end.
    bool sampleMatches(int file, qint64 size, const QRegularExpression &pattern)
    {
        QByteArray sample(contentSampleBytes, Qt::Uninitialized);
        // How many bytes suffice: a size of 100 gives 100, 20000 gives 8192, and a negative one
        // gives 0. With 0 one read still takes place, so a file whose metadata reports no size is
        // sampled too.
        const qsizetype expected = qsizetype(std::min<qint64>(std::max<qint64>(size, 0), contentSampleBytes));
        qsizetype filled = 0;
        while (filled < sample.size()) {
            const ssize_t count = ::read(file, sample.data() + filled, std::size_t(sample.size() - filled));
            // A read interrupted by a signal is repeated. A short read also goes round again,
            // until the expected count or the end of the file is reached.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return false;
            filled += qsizetype(count);
            if (count == 0 || filled >= expected)
                break;
        }
        sample.truncate(filled);
        if (std::memchr(sample.constData(), 0, size_t(sample.size())))
            return false;
        // Stateless makes the decoder report a character cut at the end as an error, instead of
        // holding it back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // The conversion to QString does the decoding, so hasError() has to be asked after this
        // line.
        const QString text = decoder(sample);
        if (decoder.hasError())
            return false;
        return pattern.match(text).hasMatch();
    }

} // namespace

bool contentMatches(const FileItem &item, const QRegularExpression &pattern)
{
    if (!mayHoldText(item))
        return false;
    try {
        // An open that fails throws and ends as no match, so one unreadable file does not break
        // off the search.
        const UniqueFd file = FileAccess::openForReading(item.path());
        return sampleMatches(file.get(), item.size, pattern);
    } catch (const AppError &) {
        return false;
    }
}

bool openFileContentMatches(int file, const FileItem &item, const QRegularExpression &pattern)
{
    // The descriptor stays the caller's to close; reading moves its position.
    return mayHoldText(item) && sampleMatches(file, item.size, pattern);
}

QList<FileItem> filterItems(const QList<FileItem> &items, const SearchCriteria &criteria, qsizetype limit,
    const std::function<bool()> &shouldStop)
{
    std::optional<QRegularExpression> pattern;
    if (criteria.contentRegex) {
        // Compiled once for the whole list. An invalid pattern ends the call here, before any item
        // is tested.
        pattern = compilePattern(criteria.query);
        if (!pattern->isValid())
            return {};
    }
    QList<FileItem> results;
    for (const FileItem &item : items) {
        // A stopped search gives nothing rather than a partial list, whereas reaching the limit
        // keeps what was found.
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
