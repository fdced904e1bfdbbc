/*
 * Keeps the recent folders and the visit counts in memory, loads them from the settings at the
 * start and writes both back whole. `m_locations` and `m_visitCounts` hold the state;
 * `m_frequentLocations` is derived from the counts by `orderFrequent`, which has to run after they
 * change. A visit is first mapped to the place it stands for, then tested for existence on the
 * worker thread, and applied only when the answer is back. The lists may have changed during that
 * wait, so the code after it works on their present content.
 */
#include "core/RecentLocationsStore.h"

#include "core/BrowsedArchives.h"
#include "core/FileItem.h"
#include "core/LocationVisits.h"
#include "core/StoredLocation.h"
#include "core/StoredSettingsValue.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// One thread for every store: tests answer in the order they were asked.
QThreadPool &existenceChecks()
{
    // Never deleted: the destructor of a thread pool waits for its work, and a test stuck on a
    // stalled mount would hold up the exit.
    static QThreadPool *pool = [] {
        auto *checks = new QThreadPool;
        checks->setMaxThreadCount(1);
        checks->setExpiryTimeout(-1);
        return checks;
    }();
    return *pool;
}

// The private folders of the application (workspaces of archives no longer known, downloaded
// copies, the base itself) are no place the user went to.
bool isPrivateTemporaryFolder(const QUrl &location)
{
    if (!location.isLocalFile())
        return false;
    // `cleanPath` drops a trailing slash, which the comparisons below need. The slash added there
    // keeps siblings out: with the base "/tmp/app", "/tmp/app/x" matches and "/tmp/app2" does not.
    const QString base = QDir::cleanPath(AppPaths::privateTempBaseLocation());
    const QString path = location.toLocalFile();
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

auto missingWork(QStringList texts)
{
    // The work owns its texts and touches no store, so it may run on another thread and outlive
    // the store that asked.
    return [texts = std::move(texts)] {
        QSet<QString> missing;
        for (const QString &text : texts) {
            if (!RecentLocationsStore::isExistingDirectory(StoredLocation::fromText(text)))
                missing.insert(text);
        }
        return missing;
    };
}

} // namespace

RecentLocationsStore::RecentLocationsStore(QObject *parent)
    : QObject(parent)
{
    Settings::Handle settings = Settings::open();
    for (const QString &text : StoredSettingsValue::readTextList(settings, QString::fromLatin1(key))) {
        const QUrl url = StoredLocation::fromText(text);
        if (!url.isEmpty())
            m_locations << url;
    }
    const QVariantMap counts = StoredSettingsValue::readMap(settings, QString::fromLatin1(countKey));
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        bool isNumber = false;
        // `toLongLong` also accepts the text "5" and the fraction 2.5, so `isNumber` alone does
        // not prove an integer; the type is checked as well.
        const qint64 count = it.value().toLongLong(&isNumber);
        const int type = it.value().typeId();
        // Integers only: a text or a fraction in a hand-edited file drops that entry alone.
        if (isNumber && type != QMetaType::QString && type != QMetaType::Double && !it.key().isEmpty())
            m_visitCounts.insert(it.key(), count);
    }
    // The saved frequent places are on offer at once, without waiting for the disk; the pruning
    // corrects them later.
    orderFrequent();
    // The task is not awaited: it runs to its first wait here and finishes by itself later.
    pruneAtStart();
    connect(&LocationVisits::shared(), &LocationVisits::forgotten, this,
        [this](const QUrl &folder) { removeWithin(folder); });
}

QCoro::Task<> RecentLocationsStore::pruneAtStart()
{
    // The store may be destroyed while the test runs; the guarded pointer is then null and no
    // member may be touched.
    QPointer<RecentLocationsStore> self(this);
    QStringList texts = m_visitCounts.keys();
    for (const QUrl &location : std::as_const(m_locations))
        texts << StoredLocation::toText(location);
    const QSet<QString> missing = co_await missingOf(texts);
    if (!self || missing.isEmpty())
        co_return;
    const qsizetype before = m_locations.size();
    m_locations.removeIf([&missing](const QUrl &url) { return missing.contains(StoredLocation::toText(url)); });
    if (m_locations.size() != before)
        Q_EMIT locationsChanged();
    for (const QString &text : missing)
        m_visitCounts.remove(text);
    // Nothing is saved here: the entries that are gone leave the settings with the next save.
    orderFrequent();
}

QCoro::Task<QSet<QString>> RecentLocationsStore::missingOf(QStringList texts)
{
    return awaitDetached(existenceChecks(), missingWork(std::move(texts)));
}

RecentLocationsStore &RecentLocationsStore::shared()
{
    static RecentLocationsStore *instance = new RecentLocationsStore;
    return *instance;
}

bool RecentLocationsStore::isExistingDirectory(const QUrl &url)
{
    // Answered before any disk access, so a remote folder is never reported missing.
    if (StoredLocation::isRemote(url))
        return true;
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    // `suffix` is what follows the last dot, compared in lower case: "backup.tar.GZ" is looked up
    // as "gz".
    return info.isDir() || (info.isFile() && archiveExtensions().contains(info.suffix().toLower()));
}

QCoro::Task<> RecentLocationsStore::recordVisit(QUrl url)
{
    QPointer<RecentLocationsStore> self(this);
    // A browsed archive's workspace is a private folder under a generated name: the archive is
    // the place the user went to.
    if (const std::optional<BrowsedArchives::Place> place = BrowsedArchives::placeOf(url))
        url = place->archive;
    const QUrl location = StoredLocation::standardized(url);
    // This has to follow the archive lookup: a browsed archive's workspace is itself private and
    // would be dropped here.
    if (location.isEmpty() || isPrivateTemporaryFolder(location))
        co_return;
    const QString text = StoredLocation::toText(location);
    // The counted folders are tested with it: one that was deleted leaves the frequent places.
    QSet<QString> missing = co_await missingOf(QStringList(m_visitCounts.keys()) << text);
    if (!self)
        co_return;
    for (const QString &gone : std::as_const(missing))
        m_visitCounts.remove(gone);
    // A visit to a folder that is gone is not recorded; only the counts dropped above can change
    // the frequent places.
    if (missing.contains(text)) {
        orderFrequent();
        co_return;
    }
    // Removing before prepending moves a known folder to the front instead of listing it twice.
    m_locations.removeAll(location);
    m_locations.prepend(location);
    while (m_locations.size() > limit)
        m_locations.removeLast();
    // A new text starts at 0, so its first visit gives 1. Counts are not bound by `limit`: a
    // folder that has left the recent list keeps its count.
    m_visitCounts[text] += 1;
    Q_EMIT locationsChanged();
    orderFrequent();
    save();
}

void RecentLocationsStore::remove(const QUrl &url)
{
    // Brought to the form that `recordVisit` stores, or the comparisons below would miss the
    // entry.
    const QUrl location = StoredLocation::standardized(url);
    m_locations.removeAll(location);
    m_visitCounts.remove(StoredLocation::toText(location));
    Q_EMIT locationsChanged();
    orderFrequent();
    save();
}

void RecentLocationsStore::removeWithin(const QUrl &folder)
{
    const qsizetype recent
        = m_locations.removeIf([&folder](const QUrl &url) { return StoredLocation::isWithin(url, folder); });
    qsizetype counted = 0;
    for (auto it = m_visitCounts.begin(); it != m_visitCounts.end();) {
        if (StoredLocation::isWithin(StoredLocation::fromText(it.key()), folder)) {
            // `erase` returns the next entry, so the iterator is advanced only in the other
            // branch.
            it = m_visitCounts.erase(it);
            ++counted;
        } else {
            ++it;
        }
    }
    // A forgotten folder that was in neither list causes no signal and no write.
    if (recent == 0 && counted == 0)
        return;
    if (recent > 0)
        Q_EMIT locationsChanged();
    orderFrequent();
    save();
}

void RecentLocationsStore::orderFrequent()
{
    struct Counted {
        QString text;
        qint64 count;
    };
    QList<Counted> counted;
    for (auto it = m_visitCounts.begin(); it != m_visitCounts.end(); ++it)
        counted.append({ it.key(), it.value() });
    // The hash has no fixed order, so equal counts are ordered by text: with counts 5, 3 and 3,
    // the two folders visited three times keep the same order on each call.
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
    // Many visits only raise a count, say from 9 to 10 for the first place; views are told only
    // when the places or their order differ.
    if (frequent != m_frequentLocations) {
        m_frequentLocations = frequent;
        Q_EMIT frequentLocationsChanged();
    }
}

void RecentLocationsStore::save() const
{
    // Written in list order, newest first, which is the order the constructor reads them back in.
    QStringList texts;
    for (const QUrl &location : m_locations)
        texts << StoredLocation::toText(location);
    QVariantMap counts;
    for (auto it = m_visitCounts.begin(); it != m_visitCounts.end(); ++it)
        counts.insert(it.key(), it.value());
    Settings::Handle settings = Settings::open();
    settings.setValue(QString::fromLatin1(key), texts);
    settings.setValue(QString::fromLatin1(countKey), counts);
}

#include "moc_RecentLocationsStore.cpp"
