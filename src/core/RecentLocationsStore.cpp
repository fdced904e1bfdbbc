#include "core/RecentLocationsStore.h"

#include "core/StoredLocation.h"
#include "core/StoredSettingsValue.h"
#include "platform/LocalizedOrder.h"
#include "platform/Settings.h"

#include <QFileInfo>

#include <algorithm>

RecentLocationsStore::RecentLocationsStore(QObject *parent)
    : QObject(parent)
{
    QSettings settings = Settings::open();
    for (const QString &text : StoredSettingsValue::readTextList(settings, QString::fromLatin1(key))) {
        const QUrl url = StoredLocation::fromText(text);
        if (!url.isEmpty() && isExistingDirectory(url))
            m_locations << url;
    }
    const QVariantMap counts = StoredSettingsValue::readMap(settings, QString::fromLatin1(countKey));
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        bool isNumber = false;
        const qint64 count = it.value().toLongLong(&isNumber);
        const int type = it.value().typeId();
        // Integers only: a text or a fraction in a hand-edited file drops that entry alone.
        if (isNumber && type != QMetaType::QString && type != QMetaType::Double && !it.key().isEmpty())
            m_visitCounts.insert(it.key(), count);
    }
    recomputeFrequent();
}

RecentLocationsStore &RecentLocationsStore::shared()
{
    static RecentLocationsStore *instance = new RecentLocationsStore;
    return *instance;
}

bool RecentLocationsStore::isExistingDirectory(const QUrl &url)
{
    if (StoredLocation::isRemote(url))
        return true;
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

void RecentLocationsStore::recordVisit(const QUrl &url)
{
    const QUrl location = StoredLocation::standardized(url);
    if (location.isEmpty() || !isExistingDirectory(location))
        return;
    m_locations.removeAll(location);
    m_locations.prepend(location);
    while (m_locations.size() > limit)
        m_locations.removeLast();
    m_visitCounts[StoredLocation::toText(location)] += 1;
    Q_EMIT locationsChanged();
    recomputeFrequent();
    save();
}

void RecentLocationsStore::remove(const QUrl &url)
{
    const QUrl location = StoredLocation::standardized(url);
    m_locations.removeAll(location);
    m_visitCounts.remove(StoredLocation::toText(location));
    Q_EMIT locationsChanged();
    recomputeFrequent();
    save();
}

void RecentLocationsStore::recomputeFrequent()
{
    struct Counted {
        QString text;
        qint64 count;
    };
    QList<Counted> counted;
    for (auto it = m_visitCounts.begin(); it != m_visitCounts.end();) {
        if (isExistingDirectory(StoredLocation::fromText(it.key()))) {
            counted.append({ it.key(), it.value() });
            ++it;
        } else {
            it = m_visitCounts.erase(it);
        }
    }
    std::stable_sort(counted.begin(), counted.end(), [](const Counted &a, const Counted &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return LocalizedOrder::compare(a.text, b.text) < 0;
    });
    QList<QUrl> frequent;
    for (const Counted &entry : counted) {
        if (frequent.size() == frequentLimit)
            break;
        frequent << StoredLocation::fromText(entry.text);
    }
    if (frequent != m_frequentLocations) {
        m_frequentLocations = frequent;
        Q_EMIT frequentLocationsChanged();
    }
}

void RecentLocationsStore::save() const
{
    QStringList texts;
    for (const QUrl &location : m_locations)
        texts << StoredLocation::toText(location);
    QVariantMap counts;
    for (auto it = m_visitCounts.begin(); it != m_visitCounts.end(); ++it)
        counts.insert(it.key(), it.value());
    QSettings settings = Settings::open();
    settings.setValue(QString::fromLatin1(key), texts);
    settings.setValue(QString::fromLatin1(countKey), counts);
}

#include "moc_RecentLocationsStore.cpp"
