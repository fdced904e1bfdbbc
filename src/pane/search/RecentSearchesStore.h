#pragma once

#include "pane/search/SearchCriteria.h"

#include <QList>
#include <QObject>

// The last searches of every pane, newest first, at most `limit`, no two equal. Saved whole under
// "recentSearches" as the bytes of a JSON array on every change. GUI thread only.
class RecentSearchesStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char *key = "recentSearches";
    static constexpr qsizetype limit = 8;

    // Loads the saved searches. An entry that cannot be read is dropped alone; a saved value that
    // is no JSON array is kept aside (see StoredSettingsValue) and the list starts empty.
    explicit RecentSearchesStore(QObject *parent = nullptr);
    static RecentSearchesStore &shared();

    const QList<SearchCriteria> &searches() const { return m_searches; }
    // Puts the normalised criteria first (an equal entry moves there) and saves; criteria with
    // neither a query nor a filter are not kept.
    void add(const SearchCriteria &criteria);

Q_SIGNALS:
    void searchesChanged();

private:
    QList<SearchCriteria> m_searches;
};
