/*
 * Turns changes of a pane's search fields and tag filter into searches and publishes their
 * results. The field setters change a copy of the current fields and hand it to
 * assignSearchFields, which signals the change and decides whether a search must run. startSearch
 * gives each search a new token and runSearch carries it out after a short pause, in the
 * background unless a remote folder tree is asked for. The token is kept twice: m_searchToken for
 * checks made with the pane at hand, and the shared atomic m_currentSearch for the background
 * work. Both must change together, or outdated work would go on or a valid search would stop.
 */
#include "pane/PaneViewModel.h"

#include "core/FileTagStore.h"
#include "locations/LocationBackend.h"
#include "pane/PaneTimeLimits.h"
#include "pane/search/PaneSearch.h"
#include "pane/search/RecentSearchesStore.h"
#include "platform/DetachedTask.h"

#include <QCoroTimer>

namespace {

// The background half of a search: the walk of a local tree, or the filter of a listing. Built
// outside the coroutine (see DetachedTask.h on GCC 12).
std::function<QList<FileItem>()> searchWork(SearchCriteria criteria, QList<FileItem> items, QString root, bool walk,
    bool showHidden, std::shared_ptr<std::atomic<qint64>> current, qint64 token)
{
    // Everything is captured by value, so the work touches no pane. The shared pointer keeps the
    // token's atomic alive even if the pane is closed during the walk.
    return [=] {
        // Relaxed order is enough: the number guards no other data, and runSearch checks the token
        // again before it publishes. A value seen late costs a few more items of work.
        const auto stale = [&] { return current->load(std::memory_order_relaxed) != token; };
        if (walk)
            return PaneSearch::searchRecursively(root, criteria, showHidden, PaneSearch::resultLimit, stale);
        return PaneSearch::filterItems(items, criteria, PaneSearch::resultLimit, stale);
    };
}

} // namespace

void PaneViewModel::setSearchText(const QString &text)
{
    SearchFields fields = m_searchFields;
    fields.text = text;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchScope(SearchScope scope)
{
    SearchFields fields = m_searchFields;
    fields.scope = scope;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchFileType(SearchFileType type)
{
    SearchFields fields = m_searchFields;
    fields.fileType = type;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchDateFilter(SearchDateFilter filter)
{
    SearchFields fields = m_searchFields;
    fields.date = filter;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchSizeFilter(SearchSizeFilter filter)
{
    SearchFields fields = m_searchFields;
    fields.size = filter;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchExtension(const QString &extension)
{
    SearchFields fields = m_searchFields;
    fields.extension = extension;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setSearchContentRegex(bool on)
{
    SearchFields fields = m_searchFields;
    fields.contentRegex = on;
    assignSearchFields(fields, m_tagFilter);
}

void PaneViewModel::setTagFilter(std::optional<FileTag> tag)
{
    assignSearchFields(m_searchFields, tag);
}

void PaneViewModel::assignSearchFields(const SearchFields &fields, std::optional<FileTag> tag)
{
    // Compares the fields with the scope left out. If the scope alone changed, a search is started
    // just when one is active; without a query or filter, the scope makes no difference to what is
    // shown.
    SearchFields sameScope = fields;
    sameScope.scope = m_searchFields.scope;
    const bool scopeOnly = sameScope == m_searchFields && tag == m_tagFilter;
    if (fields == m_searchFields && tag == m_tagFilter)
        return;
    m_searchFields = fields;
    Q_EMIT searchFieldsChanged();
    if (tag != m_tagFilter) {
        m_tagFilter = tag;
        Q_EMIT tagFilterChanged();
    }
    // Several fields at once (clearing, a recent search) start one search, with all of them set.
    if (!scopeOnly)
        applyFilters();
    else if (hasActiveSearch())
        startSearch();
}

SearchCriteria PaneViewModel::currentSearchCriteria() const
{
    const SearchFields &fields = m_searchFields;
    // Filled by position, so the order must follow the declaration of SearchCriteria. The same
    // holds for SearchFields in applySearchCriteria.
    return SearchCriteria { fields.text, fields.scope, fields.fileType, fields.date, fields.size, fields.extension,
        fields.contentRegex }
        .normalized();
}

bool PaneViewModel::hasActiveSearch() const
{
    // A query of blanks alone does not count as a search, but a filter set beside it does.
    return !m_searchFields.text.trimmed().isEmpty() || currentSearchCriteria().hasActiveFilters();
}

QList<FileItem> PaneViewModel::filteredByTag(const QList<FileItem> &items) const
{
    if (!m_tagFilter)
        return items;
    const FileTagStore &tags = FileTagStore::shared();
    QList<FileItem> tagged;
    for (const FileItem &item : items) {
        if (tags.tag(item.url()) == m_tagFilter)
            tagged.append(item);
    }
    return tagged;
}

void PaneViewModel::setIsSearching(bool searching)
{
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    Q_EMIT isSearchingChanged();
}

void PaneViewModel::endSearch()
{
    // Outdates the search under way without starting another: if it runs with token 7, the token
    // becomes 8. The background work then stops at its next check, and runSearch returns without
    // publishing.
    m_currentSearch->store(++m_searchToken);
    setIsSearching(false);
}

void PaneViewModel::startSearch()
{
    // The new token is taken before the pattern is checked, so that after an invalid pattern an
    // older search can no longer replace the emptied list with its results.
    const qint64 token = ++m_searchToken;
    m_currentSearch->store(token);
    const SearchCriteria criteria = currentSearchCriteria();
    if (criteria.contentRegex) {
        const QRegularExpression pattern = PaneSearch::compilePattern(criteria.query);
        if (!pattern.isValid()) {
            setErrorMessage(tr("Invalid content Regex: ") + pattern.errorString());
            publishItems({});
            setIsSearching(false);
            return;
        }
    }
    setIsSearching(true);
    runSearch(this, criteria, m_allItems, m_currentURL, m_showHidden, token);
}

QCoro::Task<> PaneViewModel::runSearch(QPointer<PaneViewModel> pane, SearchCriteria criteria, QList<FileItem> items,
    QUrl root, bool showHidden, qint64 token)
{
    // Gathers quick changes into one search. Three letters typed within the pause start three
    // runs; the first two wake to a newer token and end, and the third does the work.
    co_await QCoro::sleepFor(PaneTimeLimits::searchPause);
    // Returns without clearing the searching state, which now belongs to whoever took the newer
    // token.
    if (!pane || pane->m_searchToken != token)
        co_return;
    QList<FileItem> results;
    const bool remote = LocationBackend::capabilitiesOf(root).remote;
    if (remote && criteria.scope == SearchScope::subfolders) {
        // A remote folder is searched in its listing only; its subfolders are not visited.
        results = PaneSearch::filterItems(items, criteria, PaneSearch::resultLimit);
    } else {
        // Any other scope filters the listing passed in, which also serves remote folders, since
        // their metadata is already in the items.
        const bool walk = criteria.scope == SearchScope::subfolders;
        auto work = searchWork(
            criteria, std::move(items), root.toLocalFile(), walk, showHidden, pane->m_currentSearch, token);
        results = co_await awaitDetached(std::move(work));
    }
    // Pane and fields may have changed during the await, so all is checked again. Comparing the
    // criteria as well drops results for fields that changed without a new token.
    if (!pane || pane->m_searchToken != token || pane->currentSearchCriteria() != criteria
        || pane->m_searchFields.scope != criteria.scope)
        co_return;
    // The criteria carry no tag, so the tag filter in force now is applied to the results here,
    // before sorting.
    pane->publishItems(pane->sortedItems(pane->filteredByTag(results)));
    pane->setIsSearching(false);
}

void PaneViewModel::cancelSearch()
{
    endSearch();
}

void PaneViewModel::clearSearch()
{
    SearchFields cleared;
    // Clearing keeps the scope but drops the tag filter. One call for all fields means one search
    // at most.
    cleared.scope = m_searchFields.scope;
    assignSearchFields(cleared, std::nullopt);
}

void PaneViewModel::applySearchCriteria(const SearchCriteria &criteria)
{
    // The tag filter is no part of the criteria and stays as it is.
    assignSearchFields(SearchFields { criteria.query, criteria.scope, criteria.fileType, criteria.date, criteria.size,
                           criteria.fileExtension, criteria.contentRegex },
        m_tagFilter);
}

void PaneViewModel::rememberCurrentSearch()
{
    if (hasActiveSearch())
        RecentSearchesStore::shared().add(currentSearchCriteria());
}

void PaneViewModel::requestSearchFocus()
{
    Q_EMIT searchFocusRequested();
}
