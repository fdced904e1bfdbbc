/*
 * Keeps the list of encrypted vaults in the settings and creates, unlocks, locks and forgets them.
 * Public calls check their input on the caller's thread and hand slow work to coroutines, which
 * await the vault commands on a worker and then update the records, the cached mount points and
 * the messages. The mount table decides whether a vault is mounted; m_mountedPaths only remembers
 * what was last seen there. Each coroutine holds a guarded pointer and checks it after waiting,
 * before it touches the manager.
 */
#include "vault/SecureVaultManager.h"

#include "core/LocationVisits.h"
#include "core/StoredSettingsValue.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "vault/VaultCommands.h"
#include "vault/VaultError.h"
#include "vault/VaultTimeLimits.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

namespace {

// Does nothing when no pane is active.
void openInActivePane(const QString &folder)
{
    if (PaneViewModel *pane = TabsModel::shared().activePane())
        pane->navigate(QUrl::fromLocalFile(folder));
}

// The blocking steps, built outside the coroutines that await them (see DetachedTask.h).
auto creation(QString name, QString folder, QString password)
{
    return [name = std::move(name), folder = std::move(folder), password = std::move(password)] {
        return VaultCommands::createVault(name, folder, password);
    };
}

auto existence(QString path)
{
    return [path = std::move(path)] {
        struct stat info { };
        // lstat looks at the entry itself, so a symbolic link counts as present even if its target
        // is gone. Any error, not just a missing entry, gives false.
        return ::lstat(NativeNames::encode(path).constData(), &info) == 0;
    };
}

// A vault mounted since its row was drawn (by hand, or by another unlock) is taken instead of
// being mounted a second time, but only once gocryptfs has accepted the password asked for.
auto attachment(QString folder, QString name, QString password)
{
    return [folder = std::move(folder), name = std::move(name), password = std::move(password)] {
        if (std::optional<QString> mounted = VaultCommands::mountPointOf(MountTable::read(), folder)) {
            // The call's result is not used: a refused password has to arrive as an exception,
            // which keeps the mount point from being returned.
            VaultCommands::checkPassword(folder, password);
            return *mounted;
        }
        return VaultCommands::attachVault(folder, name, password);
    };
}

// The names inside the vault are the secret: no pane shows them and no store keeps them.
void forgetPlacesInside(const VaultRecord &record, const QString &mountPoint)
{
    LocationVisits::shared().forget(
        QUrl::fromLocalFile(mountPoint), QUrl::fromLocalFile(PathNames::parent(record.imagePath)));
}

auto detachment(QString mountPoint)
{
    return [mountPoint = std::move(mountPoint)] { VaultCommands::detachVault(mountPoint); };
}

} // namespace

// An empty function selects the default: folders open in the active pane and mounts come from the
// system's table. Both members must be set before load runs, since it reads the mounts.
SecureVaultManager::SecureVaultManager(FolderOpener openFolder, MountTableReader readMounts, QObject *parent)
    : QObject(parent)
    , m_openFolder(openFolder ? std::move(openFolder) : FolderOpener(openInActivePane))
    , m_readMounts(readMounts ? std::move(readMounts) : MountTableReader([] { return MountTable::read(); }))
{
    load();
}

SecureVaultManager &SecureVaultManager::shared()
{
    // Created on first use and never deleted, so no destructor runs for it while the program shuts
    // down.
    static SecureVaultManager *instance = new SecureVaultManager;
    return *instance;
}

void SecureVaultManager::load()
{
    Settings::Handle settings = Settings::open();
    const QString key = QString::fromLatin1(storageKey);
    const QVariant stored = settings.value(key);
    if (stored.isValid()) {
        const int type = stored.typeId();
        // Only bytes or text are parsed. Any other stored type gives an empty document, which is
        // not an array and so is handled like unreadable JSON.
        const QJsonDocument document = (type == QMetaType::QByteArray || type == QMetaType::QString)
            ? QJsonDocument::fromJson(stored.toByteArray())
            : QJsonDocument();
        if (document.isArray()) {
            for (const QJsonValue &element : document.array()) {
                // An entry that cannot be read is left out on its own; the others still load.
                if (std::optional<VaultRecord> record = VaultRecord::fromJson(element))
                    m_records.append(*record);
            }
        } else {
            // A value that is present but is not a JSON array is handed over here before a later
            // saveRecords writes to the same key. A missing key never gets this far.
            StoredSettingsValue::keepAside(settings, key);
        }
    }
    // Newest first, the order createTask keeps by putting a new record at the front.
    std::stable_sort(m_records.begin(), m_records.end(),
        [](const VaultRecord &a, const VaultRecord &b) { return a.createdAt > b.createdAt; });
    // One reading of the table serves all records.
    const MountTable table = m_readMounts();
    for (const VaultRecord &record : std::as_const(m_records)) {
        if (std::optional<QString> mountPoint = VaultCommands::mountPointOf(table, record.imagePath))
            m_mountedPaths.insert(record.id, *mountPoint);
    }
}

// Writes the whole list each time. Mount points are not part of it; load finds them again in the
// mount table.
void SecureVaultManager::saveRecords()
{
    QJsonArray array;
    for (const VaultRecord &record : std::as_const(m_records))
        array.append(record.toJson());
    Settings::Handle settings = Settings::open();
    settings.setValue(QString::fromLatin1(storageKey), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void SecureVaultManager::setWorking(bool working)
{
    if (m_isWorking == working)
        return;
    m_isWorking = working;
    Q_EMIT isWorkingChanged();
}

void SecureVaultManager::setError(const QString &text)
{
    m_errorMessage = text;
    Q_EMIT messagesChanged();
}

void SecureVaultManager::setSuccess(const QString &text)
{
    m_successMessage = text;
    Q_EMIT messagesChanged();
}

void SecureVaultManager::clearMessages()
{
    m_errorMessage.clear();
    m_successMessage.clear();
    Q_EMIT messagesChanged();
}

void SecureVaultManager::openFolder(const QString &folder)
{
    m_openFolder(folder);
}

// The cached path counts only if the table still shows this vault mounted there. Leaves the cache
// as it is, unlike mountedPath, so a vault mounted since then stays unknown here.
std::optional<QString> SecureVaultManager::knownMountPoint(const VaultRecord &record, const MountTable &table) const
{
    const auto found = m_mountedPaths.constFind(record.id);
    if (found != m_mountedPaths.constEnd() && VaultCommands::isMountedAt(table, record.imagePath, *found))
        return *found;
    return std::nullopt;
}

// Answers from the cache when the table confirms it; otherwise searches the table and brings the
// cache into line, announcing the change.
std::optional<QString> SecureVaultManager::mountedPath(const VaultRecord &record)
{
    const MountTable table = m_readMounts();
    if (std::optional<QString> known = knownMountPoint(record, table))
        return known;
    const std::optional<QString> mounted = VaultCommands::mountPointOf(table, record.imagePath);
    // A mount that was found is stored and one that has gone is dropped. If there was no entry to
    // drop, nothing has changed and no signal is sent.
    if (mounted)
        m_mountedPaths.insert(record.id, *mounted);
    else if (m_mountedPaths.remove(record.id) == 0)
        return std::nullopt;
    // Queued: the caller may be drawing the rows that this signal redraws.
    QMetaObject::invokeMethod(this, &SecureVaultManager::mountsChanged, Qt::QueuedConnection);
    return mounted;
}

int SecureVaultManager::perceivedLength(const QString &text)
{
    // Counts characters as a reader sees them: an "e" followed by a combining accent is 1 here but
    // 2 in QString::size. The finder returns -1 past the end, which stops the loop, so an empty
    // text gives 0.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

void SecureVaultManager::createVault(
    const QString &name, const QString &folder, const QString &password, bool saveInKeyring)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        setError(tr("Enter a name for the vault."));
        return;
    }
    // Each of these would make the name something other than a single entry in the chosen folder.
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QChar(0)) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String("..")) {
        setError(tr("Enter a valid vault name without path components."));
        return;
    }
    // The password is measured and passed on untrimmed, so spaces at its ends count.
    if (perceivedLength(password) < minimumPasswordLength) {
        setError(tr("Use a password with at least 8 characters."));
        return;
    }
    // Raised before the task starts; createTask lowers it on both its failure and its success
    // path.
    setWorking(true);
    clearMessages();
    createTask(this, trimmed, QDir::cleanPath(folder), password, saveInKeyring);
}

// The parameters are taken by value because the coroutine goes on after createVault has returned
// and its references may have ended. The record is made only once the vault exists, so a failed
// creation leaves the list unchanged.
QCoro::Task<> SecureVaultManager::createTask(
    QPointer<SecureVaultManager> self, QString name, QString folder, QString password, bool saveInKeyring)
{
    QString path;
    try {
        path = co_await awaitDetached(creation(name, folder, password));
    } catch (const AppError &error) {
        if (self) {
            self->setError(error.message());
            self->setWorking(false);
        }
        co_return;
    }
    VaultRecord record;
    record.id = QUuid::createUuid();
    if (saveInKeyring) {
        const QString service = QString::fromLatin1(keyringService);
        try {
            co_await SecretStore::remove(service, record.idText());
            co_await SecretStore::write(service, record.idText(), password);
            // Set only after the write has succeeded; a keyring failure leaves the flag alone and
            // does not undo the vault.
            record.usesKeychainUnlock = true;
        } catch (const AppError &) {
            if (self)
                self->setError(tr("The vault was created, but its password could not be saved in the system keyring."));
        }
    }
    password.fill(QChar(0));
    if (!self)
        co_return;
    record.name = name;
    record.imagePath = path;
    record.createdAt = QDateTime::currentDateTimeUtc();
    self->m_records.prepend(record);
    self->saveRecords();
    Q_EMIT self->recordsChanged();
    // setSuccess does not clear the error text, so a keyring failure reported above stays beside
    // this message.
    self->setSuccess(tr("Encrypted vault created at %1.").arg(folder));
    self->setWorking(false);
}

void SecureVaultManager::unlock(const VaultRecord &record, const QString &password)
{
    // Only a mount the rows already showed opens as it is: for one that came since, the password
    // the user was asked for is checked first.
    if (std::optional<QString> mountPoint = knownMountPoint(record, m_readMounts())) {
        openFolder(*mountPoint);
        return;
    }
    unlockTask(this, record, password);
}

QCoro::Task<> SecureVaultManager::unlockTask(QPointer<SecureVaultManager> self, VaultRecord record, QString password)
{
    // A folder on a hung mount must not hold the window: it is looked for on the pool.
    const bool exists = co_await awaitDetached(existence(record.imagePath));
    if (!self)
        co_return;
    if (!exists) {
        self->setError(tr("The vault file can no longer be found at %1.").arg(record.imagePath));
        co_return;
    }
    // An empty password means the one saved in the keyring under the record's id is to be used.
    if (password.isEmpty()) {
        const std::optional<QString> saved
            = co_await SecretStore::read(QString::fromLatin1(keyringService), record.idText());
        if (!self)
            co_return;
        // A missing entry and an empty one are both reported here, so no mount is tried with an
        // empty password.
        if (!saved || saved->isEmpty()) {
            self->setError(tr("The vault's password could not be read from the system keyring."));
            co_return;
        }
        password = *saved;
    }
    // Raised only now, so the early returns above have no busy flag to lower.
    self->setWorking(true);
    self->clearMessages();
    QString mountPoint;
    try {
        mountPoint = co_await awaitDetached(attachment(record.imagePath, record.name, password));
    } catch (const AppError &error) {
        password.fill(QChar(0));
        if (self) {
            self->setError(error.message());
            self->setWorking(false);
        }
        co_return;
    }
    password.fill(QChar(0));
    if (!self)
        co_return;
    // Stored before the signal, so a listener that asks for the mount point already finds it.
    self->m_mountedPaths.insert(record.id, mountPoint);
    Q_EMIT self->mountsChanged();
    self->openFolder(mountPoint);
    self->setSuccess(tr("%1 is unlocked.").arg(record.name));
    self->setWorking(false);
}

void SecureVaultManager::lock(const VaultRecord &record)
{
    // Read from the table afresh, so a vault mounted outside the program can be locked too, and
    // one already unmounted is left alone.
    const std::optional<QString> mountPoint = mountedPath(record);
    if (!mountPoint)
        return;
    setWorking(true);
    setError({});
    // Out first: a pane inside reads the vault on and on (each listing, then its git badges; a
    // search), which would keep the unmount busy. What it started ends on its own once it is out.
    forgetPlacesInside(record, *mountPoint);
    lockTask(this, record, *mountPoint);
}

// Tries to unmount until it succeeds, fails for a reason other than being busy, or runs out of
// time. The loop does not use the manager, so the attempts go on even if it is destroyed
// meanwhile.
QCoro::Task<> SecureVaultManager::lockTask(QPointer<SecureVaultManager> self, VaultRecord record, QString mountPoint)
{
    // One deadline for all attempts, taken from the steady clock so that a change of the system
    // time does not move it.
    const auto giveUp = std::chrono::steady_clock::now() + VaultTimeLimits::busyUnmount;
    std::optional<QString> failure;
    for (;;) {
        bool busy = false;
        try {
            co_await awaitDetached(detachment(mountPoint));
            // Removes the text of an earlier busy attempt; otherwise a later success would be
            // reported as a failure.
            failure.reset();
        } catch (const VaultError &error) {
            failure = error.message();
            busy = error.kind() == VaultError::Kind::mountBusy;
        } catch (const AppError &error) {
            failure = error.message();
        }
        // Checked after the attempt, so at least one is made, and the last may end after the
        // deadline.
        if (!busy || std::chrono::steady_clock::now() >= giveUp)
            break;
        // Suspends only this coroutine; the event loop keeps running, which gives panes the chance
        // to finish with the vault.
        co_await QCoro::sleepFor(VaultTimeLimits::busyUnmountPause);
    }
    if (!self)
        co_return;
    if (failure) {
        self->setError(*failure);
        self->setWorking(false);
        co_return;
    }
    self->m_mountedPaths.remove(record.id);
    Q_EMIT self->mountsChanged();
    // Again: a pane may have gone back in while the unmount waited.
    forgetPlacesInside(record, mountPoint);
    self->setSuccess(tr("%1 is locked.").arg(record.name));
    self->setWorking(false);
}

// Opens a vault only if it is mounted at the moment; otherwise it does nothing and leaves the
// messages alone.
void SecureVaultManager::openVault(const VaultRecord &record)
{
    if (std::optional<QString> mountPoint = mountedPath(record))
        openFolder(*mountPoint);
}

void SecureVaultManager::forget(const VaultRecord &record)
{
    // Refused while mounted, because without its record the vault could no longer be locked from
    // the list.
    if (mountedPath(record)) {
        setError(tr("Lock the vault before removing it from Corvalent."));
        return;
    }
    // Not awaited: the record goes whatever the keyring answers.
    SecretStore::remove(QString::fromLatin1(keyringService), record.idText());
    m_records.removeIf([&record](const VaultRecord &known) { return known.id == record.id; });
    saveRecords();
    Q_EMIT recordsChanged();
    setSuccess(tr("Removed from Corvalent. The encrypted vault file was not deleted."));
}
