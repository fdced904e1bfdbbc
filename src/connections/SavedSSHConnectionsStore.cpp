/*
 * Keeps the list of saved servers in memory and writes it to the settings as one JSON array.
 * Changes are made on a copy of the list, which setProfiles() swaps in and announces before save()
 * writes it out. Stored data that cannot be read in full is marked at load and put aside by the
 * next save, so it is not simply overwritten. Removing saved passwords goes through a replaceable
 * function.
 */
#include "connections/SavedSSHConnectionsStore.h"

#include "core/LocationVisits.h"
#include "core/StoredSettingsValue.h"
#include "platform/LocalizedOrder.h"
#include "platform/Settings.h"
#include "remote/SFTPConnectionManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

SavedSSHConnectionsStore::SavedSSHConnectionsStore(PasswordRemover removePassword, QObject *parent)
    : QObject(parent)
    , m_removePassword(std::move(removePassword))
{
    // A caller can pass its own function to handle password removal; without one, the connection
    // manager deletes the saved password.
    if (!m_removePassword)
        m_removePassword = [](const QString &sessionKey) { SFTPConnectionManager::deleteSavedPassword(sessionKey); };
    load();
}

SavedSSHConnectionsStore &SavedSSHConnectionsStore::shared()
{
    // Built on first use and never deleted. The connection to the visit signal is made inside the
    // initializer, so it exists once and only for the shared store.
    static SavedSSHConnectionsStore *instance = [] {
        auto *store = new SavedSSHConnectionsStore;
        QObject::connect(&LocationVisits::shared(), &LocationVisits::visited, store,
            &SavedSSHConnectionsStore::updateLastVisitedPath);
        return store;
    }();
    return *instance;
}

void SavedSSHConnectionsStore::load()
{
    Settings::Handle settings = Settings::open();
    const QVariant stored = settings.value(QString::fromLatin1(defaultsKey));
    // No stored value is the normal first run: the list is empty and there is nothing to put
    // aside.
    if (!stored.isValid()) {
        setProfiles({});
        return;
    }
    QJsonParseError error {};
    // Only a byte array is parsed. Any other type yields an empty document, which fails the array
    // check below like malformed JSON does.
    const QJsonDocument document = stored.typeId() == QMetaType::QByteArray
        ? QJsonDocument::fromJson(stored.toByteArray(), &error)
        : QJsonDocument();
    if (!document.isArray()) {
        m_keepStoredValueAside = true;
        qWarning("The saved SSH connections could not be read; they are kept until the list is saved again");
        setProfiles({});
        return;
    }
    QList<SavedSSHConnection> loaded;
    for (const QJsonValue &entry : document.array()) {
        if (std::optional<SavedSSHConnection> profile = SavedSSHConnection::fromJson(entry))
            loaded << *profile;
        else
            m_keepStoredValueAside = true;
    }
    setProfiles(sortedProfiles(std::move(loaded)));
}

std::optional<SavedSSHConnection> SavedSSHConnectionsStore::profile(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const SavedSSHConnection &profile : m_profiles)
        if (profile.id == *id)
            return profile;
    return std::nullopt;
}

QList<SavedSSHConnection> SavedSSHConnectionsStore::sortedProfiles(QList<SavedSSHConnection> profiles)
{
    // Latest connection first, then the servers never connected; equal dates and undated entries
    // go by name. Entries dated Monday and Tuesday and one undated come out as Tuesday, Monday,
    // undated.
    std::stable_sort(profiles.begin(), profiles.end(), [](const SavedSSHConnection &a, const SavedSSHConnection &b) {
        if (a.lastConnectedAt && b.lastConnectedAt && *a.lastConnectedAt != *b.lastConnectedAt)
            return *a.lastConnectedAt > *b.lastConnectedAt;
        if (a.lastConnectedAt.has_value() != b.lastConnectedAt.has_value())
            return a.lastConnectedAt.has_value();
        return LocalizedOrder::compare(a.name, b.name) < 0;
    });
    return profiles;
}

SavedSSHConnection SavedSSHConnectionsStore::upsert(const std::optional<QUuid> &editingID, const QString &name,
    const QString &host, qint64 port, const QString &username, const QString &initialPath,
    const std::optional<QString> &privateKeyPath, bool connectsAutomatically, bool markConnected)
{
    const QString trimmedHost = host.trimmed();
    const QString trimmedUser = username.trimmed();
    const QString path = initialPath.isEmpty() ? QStringLiteral(".") : initialPath;
    const QString trimmedName = name.trimmed();

    // The work is done on a copy, so m_profiles changes in one step at setProfiles().
    QList<SavedSSHConnection> profiles = m_profiles;
    // When editing, the id alone decides, so host, port and user can all change. Otherwise the
    // same server and user means the same entry: saving nas.local again as NAS.local updates it
    // instead of adding a second.
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const SavedSSHConnection &profile) {
        if (editingID)
            return profile.id == *editingID;
        return profile.host.compare(trimmedHost, Qt::CaseInsensitive) == 0 && profile.port == port
            && profile.username == trimmedUser;
    });
    const bool wasFound = found != profiles.end();

    SavedSSHConnection record;
    // A found entry keeps its id. An editing id that is no longer in the list is used for the new
    // entry.
    record.id = wasFound ? found->id : editingID.value_or(QUuid::createUuid());
    record.name = trimmedName.isEmpty() ? trimmedUser + QLatin1Char('@') + trimmedHost : trimmedName;
    record.host = trimmedHost;
    record.port = port;
    record.username = trimmedUser;
    record.initialPath = path;
    // The last visited folder is reset too; startPath() prefers it, so an older one would hide the
    // path just entered.
    record.lastVisitedPath = path;
    // The record starts out empty, so giving no key path drops one stored earlier.
    if (privateKeyPath)
        record.privateKeyPath = privateKeyPath->trimmed();
    record.connectsAutomatically = connectsAutomatically;
    // Saving without a connection keeps the earlier date, if there was one.
    record.lastConnectedAt = markConnected ? std::optional(QDateTime::currentDateTimeUtc())
                                           : (wasFound ? found->lastConnectedAt : std::nullopt);

    // At most one profile connects automatically. The others are cleared before the record goes
    // in, so its own flag survives.
    if (connectsAutomatically)
        for (SavedSSHConnection &profile : profiles)
            profile.connectsAutomatically = false;
    std::optional<QString> forgottenKey;
    if (wasFound) {
        // Read before the entry is overwritten, as the old key cannot be worked out afterwards.
        const QString oldKey = found->sessionKey();
        *found = record;
        // Moving ann@nas from port 22 to 2222 changes the key from ann@nas:22 to ann@nas:2222, and
        // the password under the old key is removed after the save. A change of name alone leaves
        // the key as it was.
        if (oldKey != record.sessionKey())
            forgottenKey = oldKey;
    } else {
        profiles << record;
    }
    setProfiles(sortedProfiles(std::move(profiles)));
    save();
    if (forgottenKey)
        m_removePassword(*forgottenKey);
    return record;
}

void SavedSSHConnectionsStore::markConnected(const QUuid &id)
{
    QList<SavedSSHConnection> profiles = m_profiles;
    const auto found = std::find_if(
        profiles.begin(), profiles.end(), [&id](const SavedSSHConnection &profile) { return profile.id == id; });
    // An unknown id changes nothing and writes nothing.
    if (found == profiles.end())
        return;
    // The new date can move the entry up, hence the sort that follows.
    found->lastConnectedAt = QDateTime::currentDateTimeUtc();
    setProfiles(sortedProfiles(std::move(profiles)));
    save();
}

void SavedSSHConnectionsStore::updateLastVisitedPath(const QUrl &url)
{
    // Without a host and a user name the visit cannot be matched to a profile.
    if (url.scheme().toLower() != QLatin1String("sftp") || url.host().isEmpty() || url.userName().isEmpty())
        return;
    // An address without a port counts as port 22, the default of a profile.
    const qint64 port = url.port(22);
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        const SavedSSHConnection &profile = m_profiles[i];
        if (profile.host.compare(url.host(), Qt::CaseInsensitive) != 0 || profile.port != port
            || profile.username != url.userName())
            continue;
        // Visiting the same folder again causes no signal and no write to the settings.
        if (profile.lastVisitedPath == path)
            return;
        QList<SavedSSHConnection> profiles = m_profiles;
        profiles[i].lastVisitedPath = path;
        // No sort is needed, as the order depends on dates and names, not on the path.
        setProfiles(std::move(profiles));
        save();
        return;
    }
}

void SavedSSHConnectionsStore::remove(const SavedSSHConnection &profile, bool deleteSavedPassword)
{
    QList<SavedSSHConnection> profiles = m_profiles;
    // Matched by id alone, so a copy with outdated fields still removes its entry.
    const bool removed = profiles.removeIf([&profile](const SavedSSHConnection &p) { return p.id == profile.id; }) > 0;
    if (removed)
        setProfiles(std::move(profiles));
    save();
    // The key comes from the profile passed in and does not depend on whether an entry was found.
    if (deleteSavedPassword)
        m_removePassword(profile.sessionKey());
}

void SavedSSHConnectionsStore::save()
{
    QJsonArray array;
    for (const SavedSSHConnection &profile : m_profiles)
        array.append(profile.toJson());
    Settings::Handle settings = Settings::open();
    // The old value must be put aside before setValue() replaces it. Clearing the flag makes this
    // happen once, so later saves do not put aside a list that was written here.
    if (m_keepStoredValueAside) {
        StoredSettingsValue::keepAside(settings, QString::fromLatin1(defaultsKey));
        m_keepStoredValueAside = false;
    }
    // Written as a byte array, the one type load() parses.
    settings.setValue(QString::fromLatin1(defaultsKey), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void SavedSSHConnectionsStore::setProfiles(QList<SavedSSHConnection> profiles)
{
    // The list is replaced before the signal, so receivers that read the store see the new one.
    // Nothing is written here; callers that change the list call save() afterwards.
    m_profiles = std::move(profiles);
    Q_EMIT profilesChanged();
}

#include "moc_SavedSSHConnectionsStore.cpp"
