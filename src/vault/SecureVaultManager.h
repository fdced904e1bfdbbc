#pragma once

#include "vault/VaultRecord.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class MountTable;

// The vaults the user created and which of them are unlocked: the shared model of the vault
// window. Records are saved whole under "secureVaultRecords.v1" as the bytes of a JSON array,
// newest first. Which vault is mounted, and where, comes from the mount table only: every look
// takes a vault mounted outside the app as unlocked, and forgets a mount that went away (unmounted
// by hand). The tools run on the thread pool; the state changes here, on the GUI thread, and
// outcomes are published as `errorMessage` and `successMessage`. Passwords live only in the task
// that uses them and, when the user asks for it, in the system keyring (service `keyringService`,
// account the record's id). A Lock first takes every pane out of the vault and has the stores of
// visited places forget it (LocationVisits::forget), then unmounts, trying again for a while when
// the mount is busy; a failed Lock leaves the vault unlocked.
class SecureVaultManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY messagesChanged)

public:
    static constexpr const char *storageKey = "secureVaultRecords.v1";
    static constexpr const char *keyringService = "net.tulvo.Corvalent.secureVault";
    static constexpr int minimumPasswordLength = 8;

    // Takes an unlocked vault's folder to a pane.
    using FolderOpener = std::function<void(const QString &folder)>;
    // What the mount table says now (tests pass their own).
    using MountTableReader = std::function<MountTable()>;

    // Loads the records (a malformed element drops only itself; a value that is no JSON array is
    // kept aside) and takes the mounted ones from the mount table. The opener defaults to the
    // active pane of the shared tabs.
    explicit SecureVaultManager(
        FolderOpener openFolder = {}, MountTableReader readMounts = {}, QObject *parent = nullptr);
    static SecureVaultManager &shared();

    const QList<VaultRecord> &records() const { return m_records; }
    bool isWorking() const { return m_isWorking; }
    QString errorMessage() const { return m_errorMessage; }
    QString successMessage() const { return m_successMessage; }
    void clearMessages();

    // The mount point of an unlocked vault; none when locked. Reads the mount table (memory-backed:
    // no disk is touched); a mount taken or dropped since the last look sends `mountsChanged`, queued.
    std::optional<QString> mountedPath(const VaultRecord &record);

    // The password counts user-perceived characters (an emoji is one); nothing is trimmed.
    static int perceivedLength(const QString &text);

    // Each returns once its checks are done and its task started; outcomes go to the messages.
    void createVault(const QString &name, const QString &folder, const QString &password, bool saveInKeyring);
    // No password (or an empty one): the keyring's.
    void unlock(const VaultRecord &record, const QString &password = {});
    void lock(const VaultRecord &record);
    void openVault(const VaultRecord &record);
    void forget(const VaultRecord &record);

Q_SIGNALS:
    void recordsChanged();
    void mountsChanged();
    void isWorkingChanged();
    void messagesChanged();

private:
    void load();
    void saveRecords();
    void setWorking(bool working);
    void setError(const QString &text);
    void setSuccess(const QString &text);
    void openFolder(const QString &folder);
    // The mount point recorded at the last look, while the table still lists it.
    std::optional<QString> knownMountPoint(const VaultRecord &record, const MountTable &table) const;

    static QCoro::Task<> createTask(
        QPointer<SecureVaultManager> self, QString name, QString folder, QString password, bool saveInKeyring);
    static QCoro::Task<> unlockTask(QPointer<SecureVaultManager> self, VaultRecord record, QString password);
    static QCoro::Task<> lockTask(QPointer<SecureVaultManager> self, VaultRecord record, QString mountPoint);

    FolderOpener m_openFolder;
    MountTableReader m_readMounts;
    QList<VaultRecord> m_records;
    QHash<QUuid, QString> m_mountedPaths;
    bool m_isWorking = false;
    QString m_errorMessage;
    QString m_successMessage;
};
