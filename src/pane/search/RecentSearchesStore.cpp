/*
 * Holds the recent searches in memory and mirrors them in the settings. The constructor reads the
 * stored array once; after that, add() changes the list, announces it and rewrites the stored
 * value in full. Settings are opened separately for each of these and not held in between.
 */
#include "pane/search/RecentSearchesStore.h"

#include "core/StoredSettingsValue.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>

RecentSearchesStore::RecentSearchesStore(QObject *parent)
    : QObject(parent)
{
    Settings::Handle settings = Settings::open();
    const QString settingsKey = QString::fromLatin1(key);
    const QVariant stored = settings.value(settingsKey);
    if (!stored.isValid())
        return;
    const int type = stored.typeId();
    QJsonParseError error;
    // A string is parsed as well as bytes; a value of another type gives a null document, which
    // fails the array check below.
    const QJsonDocument document = (type == QMetaType::QByteArray || type == QMetaType::QString)
        ? QJsonDocument::fromJson(stored.toByteArray(), &error)
        : QJsonDocument();
    if (!document.isArray()) {
        StoredSettingsValue::keepAside(settings, settingsKey);
        return;
    }
    for (const QJsonValue &entry : document.array()) {
        const auto criteria = SearchCriteria::fromJson(entry);
        // Of equal entries the first wins, which keeps the newer position.
        if (criteria && !m_searches.contains(*criteria) && m_searches.size() < limit)
            m_searches.append(*criteria);
    }
}

RecentSearchesStore &RecentSearchesStore::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static RecentSearchesStore *instance = new RecentSearchesStore;
    return *instance;
}

void RecentSearchesStore::add(const SearchCriteria &criteria)
{
    const SearchCriteria entry = criteria.normalized();
    if (entry.query.isEmpty() && !entry.hasActiveFilters())
        return;
    m_searches.removeAll(entry);
    m_searches.prepend(entry);
    // With 8 entries, adding a ninth distinct one drops the oldest; re-adding the fifth only
    // reorders.
    while (m_searches.size() > limit)
        m_searches.removeLast();
    // Directly connected slots already see the new list, but the settings still hold the old one.
    Q_EMIT searchesChanged();
    QJsonArray array;
    for (const SearchCriteria &search : std::as_const(m_searches))
        array.append(search.toJson());
    Settings::Handle settings = Settings::open();
    settings.setValue(QString::fromLatin1(key), QJsonDocument(array).toJson(QJsonDocument::Compact));
}
