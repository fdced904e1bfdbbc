#pragma once

#include "connections/ConnectServerSheetModel.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct HostKeyTrustPrompt;

// The connect-to-server sheet: the saved-servers column beside the connection form. A window-modal
// dialog bound to its ConnectServerSheetModel; it answers the host-key and mount questions that
// come up while it is open. Closing it in any way abandons a running attempt. Its size is the one
// its shown fields ask for, at least `minimumHeight` high, and changes as they show and hide.
class ConnectServerSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 455;

    // The model is built from the arguments (collaborators default to the shared ones).
    ConnectServerSheet(std::optional<QUuid> initialProfileID, const QString &initialAddress, QWidget *parent = nullptr,
        SavedSSHConnectionsStore *store = nullptr, SFTPConnectionManager *manager = nullptr,
        ConnectServerSheetModel::MountFunction mount = {});

    // Opens a sheet on `window` that deletes itself when it closes. `onConnected` gets the location
    // to open in the active pane; `onClosed` runs once the sheet has closed in any way.
    static ConnectServerSheet *present(QWidget *window, std::optional<QUuid> initialProfileID,
        const QString &initialAddress, std::function<void(const QUrl &)> onConnected, std::function<void()> onClosed,
        SavedSSHConnectionsStore *store = nullptr, SFTPConnectionManager *manager = nullptr,
        ConnectServerSheetModel::MountFunction mount = {});

    ConnectServerSheetModel &model() { return *m_model; }

    // Puts "Connect to Server" on the main window's toolbar; call once at start.
    static void registerToolbarButton();

    void reject() override;

Q_SIGNALS:
    // The location to open in the active pane, just before the sheet closes.
    void connected(const QUrl &location);

private:
    QWidget *makeForm();
    QWidget *makeSFTPSection();
    QWidget *makeMountSection();
    void refresh();
    void chooseKey();
    void askHostKey(const HostKeyTrustPrompt &prompt);
    void askMountQuestion(const QString &message, const QStringList &choices);
    void confirmRemoval();

    ConnectServerSheetModel *m_model;
    QLabel *m_title = nullptr;
    QPushButton *m_newButton = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_username = nullptr;
    QWidget *m_sftpSection = nullptr;
    QWidget *m_mountSection = nullptr;
    QButtonGroup *m_authentication = nullptr;
    QWidget *m_keySection = nullptr;
    QLabel *m_keyPath = nullptr;
    QLineEdit *m_passphrase = nullptr;
    QLineEdit *m_sftpPassword = nullptr;
    QLineEdit *m_mountPassword = nullptr;
    QCheckBox *m_saveConnection = nullptr;
    QLineEdit *m_profileName = nullptr;
    QCheckBox *m_connectsAutomatically = nullptr;
    QCheckBox *m_rememberPassword = nullptr;
    QLabel *m_keyNote = nullptr;
    QLabel *m_supported = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_connectButton = nullptr;
    bool m_closing = false;
};
