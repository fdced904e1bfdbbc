/*
 * Holds the favourite locations in the order they were added, read from the settings at
 * construction and written back whole after each change. Locations count as equal when their
 * stored texts are equal. add() and remove() change the list, save it and only then emit, so slots
 * find the new state already saved; a call that changes nothing does neither.
 */
#include "core/FavoritesStore.h"

#include "core/StoredLocation.h"
#include "core/StoredSettingsValue.h"
#include "platform/Settings.h"

FavoritesStore::FavoritesStore(QObject *parent)
    : QObject(parent)
{
    Settings::Handle settings = Settings::open();
    for (const QString &text : StoredSettingsValue::readTextList(settings, QString::fromLatin1(key))) {
        const QUrl url = StoredLocation::fromText(text);
        // A text that gives no location is skipped, and so disappears from the settings at the
        // next save.
        if (!url.isEmpty())
            m_favorites << url;
    }
}

FavoritesStore &FavoritesStore::shared()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static FavoritesStore *instance = new FavoritesStore;
    return *instance;
}

bool FavoritesStore::contains(const QUrl &url) const
{
    const QString text = StoredLocation::toText(url);
    return std::any_of(m_favorites.begin(), m_favorites.end(),
        [&](const QUrl &favorite) { return StoredLocation::toText(favorite) == text; });
}

void FavoritesStore::add(const QUrl &url)
{
    const QUrl location = StoredLocation::standardized(url);
    if (location.isEmpty() || contains(location))
        return;
    m_favorites << location;
    save();
    Q_EMIT favoritesChanged();
}

void FavoritesStore::remove(const QUrl &url)
{
    const QString text = StoredLocation::toText(url);
    // Removes every match, as loading does not filter duplicates; a count of 0 means nothing to
    // save or announce.
    if (m_favorites.removeIf([&](const QUrl &favorite) { return StoredLocation::toText(favorite) == text; }) == 0)
        return;
    save();
    Q_EMIT favoritesChanged();
}

void FavoritesStore::toggle(const QUrl &url)
{
    if (contains(url))
        remove(url);
    else
        add(url);
}

void FavoritesStore::save() const
{
    QStringList texts;
    for (const QUrl &favorite : m_favorites)
        texts << StoredLocation::toText(favorite);
    Settings::open().setValue(QString::fromLatin1(key), texts);
}

#include "moc_FavoritesStore.cpp"
