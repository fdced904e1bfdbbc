#pragma once

#include "connections/SavedSSHConnection.h"
#include "platform/NetworkMount.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class SavedSSHConnectionsStore;
class SFTPConnectionManager;
struct HostKeyTrustPrompt;

// The state and actions of the connect-to-server sheet: the form, the address rules, connecting
// through the connection manager ("sftp" and "ssh" addresses), mounting every other scheme through
// GIO, and saving, reconnecting and removing saved profiles.
//
// One attempt runs at a time. Cancelling abandons the running attempt: when it succeeds later,
// nothing is saved and no location is handed on. Passwords reach the keyring only after an
// attempt that was not abandoned succeeds. GUI thread only.
class ConnectServerSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    enum class AuthenticationMode { password, privateKey };
    Q_ENUM(AuthenticationMode)

    // The form as "Save Profile" needs it.
    struct ProfileInput {
        QUrl url;
        QString host;
        qint64 port = 22;
        QString username;
        QString path;
    };

    using MountFunction = std::function<QCoro::Task<NetworkMount::Result>(
        QUrl address, QString user, QString password, NetworkMount::QuestionHandler askQuestion)>;

    // Collaborators default to the shared store, the shared connection manager and GIO mounts.
    ConnectServerSheetModel(std::optional<QUuid> initialProfileID, const QString &initialAddress,
        SavedSSHConnectionsStore *store = nullptr, SFTPConnectionManager *manager = nullptr, MountFunction mount = {},
        QObject *parent = nullptr);
    ~ConnectServerSheetModel() override;

    SavedSSHConnectionsStore &store() const { return *m_store; }

    const QString &address() const { return m_address; }
    const QString &username() const { return m_username; }
    const QString &password() const { return m_password; }
    AuthenticationMode authenticationMode() const { return m_authenticationMode; }
    const QString &privateKeyPath() const { return m_privateKeyPath; } // empty: none chosen
    const QString &privateKeyPassphrase() const { return m_privateKeyPassphrase; }
    bool rememberPassword() const { return m_rememberPassword; }
    bool saveConnection() const { return m_saveConnection; }
    const QString &profileName() const { return m_profileName; }
    bool connectsAutomatically() const { return m_connectsAutomatically; }
    const std::optional<QUuid> &selectedProfileID() const { return m_selectedProfileID; }
    const std::optional<SavedSSHConnection> &pendingDeleteProfile() const { return m_pendingDeleteProfile; }
    bool isConnecting() const { return m_isConnecting; }
    const QString &errorText() const { return m_errorText; } // empty: none

    void setAddress(const QString &address);
    void setUsername(const QString &username);
    void setPassword(const QString &password);
    void setAuthenticationMode(AuthenticationMode mode);
    void setPrivateKeyPassphrase(const QString &passphrase);
    void setRememberPassword(bool remember);
    void setSaveConnection(bool save);
    void setProfileName(const QString &name);
    void setConnectsAutomatically(bool automatically);
    // A key file chosen by the user; clears the error line. The file is not read here.
    void choosePrivateKey(const QString &path);

    // Derived state for the view.
    bool isSFTPAddress() const;
    std::optional<ProfileInput> profileInput() const;
    bool canConnect() const;
    bool canSaveProfile() const;
    // Why the form cannot be saved as a profile; empty when it can.
    QString profileInputProblem() const;
    QString title() const;
    // The "Supported:" line, naming only the mount schemes whose GVfs backend is installed.
    QString supportedSchemesText() const;

    void loadProfile(const SavedSSHConnection &profile);
    void startNewConnection();
    // The form (no profile) or a saved profile; ignored while an attempt runs.
    void connect(const std::optional<SavedSSHConnection> &profile = std::nullopt);
    void saveProfile();
    // Abandons the running attempt and asks to close the sheet.
    void cancel();

    void requestRemoval(const SavedSSHConnection &profile);
    void confirmRemoval();
    void cancelRemoval();

    // Host-key questions of the connection manager and questions of a mount, answered by the view.
    void answerHostKeyPrompt(quint64 promptId, bool trust);
    void answerMountQuestion(std::optional<int> choice);

    // The mount schemes the "Supported:" line can name, with their texts, in display order.
    static QStringList mountSchemes();

Q_SIGNALS:
    void changed();
    // The location to open in the active pane; the sheet closes right after.
    void connected(const QUrl &location);
    // The sign-in succeeded but the keyring refused the password; sent just before `connected`
    // with a sentence for the user that names the keyring's failure.
    void passwordNotSaved(const QString &message);
    void dismissRequested();
    void hostKeyPromptRequested(const HostKeyTrustPrompt &prompt);
    void mountQuestionAsked(const QString &message, const QStringList &choices);

private:
    struct Attempt;

    QCoro::Task<void> performConnection(Attempt attempt);
    QCoro::Task<void> connectSFTP(Attempt attempt);
    QCoro::Task<void> mountNetworkShare(Attempt attempt);
    void finishAttempt(quint64 token);
    bool isCurrent(quint64 token) const { return m_isConnecting && token == m_attemptToken; }
    // The profile that a save of the form may replace: the selected one, unless that was only
    // reconnected and the form holds other data.
    std::optional<QUuid> editingProfileID() const;
    void loadSupportedSchemes();
    // Sets every field of the form: those given, the rest to their defaults; clears the error line.
    void fillForm(const std::optional<QUuid> &profileID, const QString &address, const QString &username,
        const std::optional<QString> &keyPath, const QString &profileName, bool connectsAutomatically);
    // The key file the form names: none unless key authentication is chosen with a file.
    std::optional<QString> formPrivateKeyPath() const;
    template<typename T> void assign(T &field, const T &value);

    SavedSSHConnectionsStore *m_store;
    SFTPConnectionManager *m_manager;
    MountFunction m_mount;

    QString m_address;
    QString m_username;
    QString m_password;
    AuthenticationMode m_authenticationMode = AuthenticationMode::password;
    QString m_privateKeyPath;
    QString m_privateKeyPassphrase;
    bool m_rememberPassword = true;
    bool m_saveConnection = true;
    QString m_profileName;
    bool m_connectsAutomatically = false;
    std::optional<QUuid> m_selectedProfileID;
    std::optional<QUuid> m_formProfileID; // the profile whose data the form holds
    std::optional<SavedSSHConnection> m_pendingDeleteProfile;
    bool m_isConnecting = false;
    QString m_errorText;

    quint64 m_attemptToken = 0;
    std::function<void(std::optional<int>)> m_mountAnswer;
    std::optional<QStringList> m_supportedSchemes; // none until GIO has answered
};
