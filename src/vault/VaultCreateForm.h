#pragma once

#include "vault/VaultViewParts.h"

class ProminentButton;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SecureVaultManager;
class VaultPathLabel;

// The vault window's create form: where the vault goes (the home folder at first), its name
// ("Private Vault" at first), the password twice and whether the keyring keeps it (on at first).
// Create is enabled once both password fields hold the same text of at least 8 characters as the
// user sees them (nothing trimmed) and the manager is idle; a request hands everything to the
// manager, which validates and reports, and empties both password fields. A new form starts again
// from the first values; the passwords live only in its fields.
class VaultCreateForm : public VaultCard {
    Q_OBJECT
public:
    VaultCreateForm(SecureVaultManager &manager, QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString &folder);
    // Opens the folder dialog over the window; a confirmed choice becomes the location.
    void chooseLocation();
    // Whether the two texts allow a vault: equal as Unicode text (canonically equivalent forms
    // count as equal) and at least 8 user-perceived characters.
    static bool passwordsAllowCreation(const QString &password, const QString &confirmation);

    VaultPathLabel *locationLabel() const { return m_location; }
    QPushButton *chooseButton() const { return m_choose; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QCheckBox *keyringToggle() const { return m_keyring; }
    QPushButton *createButton() const;

private:
    void refreshCreateButton();
    void create();

    SecureVaultManager &m_manager;
    QString m_directory;
    VaultPathLabel *m_location;
    QPushButton *m_choose;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QCheckBox *m_keyring;
    ProminentButton *m_create;
    QProgressBar *m_busy;
};
