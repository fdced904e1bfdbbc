#pragma once

#include "vault/VaultPasswordSheet.h"
#include "vault/VaultRecord.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QPushButton;
class SecureVaultManager;
class VaultCreateForm;
class VaultListSection;

// The secure vault window over the main window: a header with "Close", then the create form above
// the list of vaults. It holds no vault state: everything comes from the shared manager, whose
// tasks run on after the window closed and show their outcome the next time it opens. The window
// also presents the password sheet of a password-only vault and the question before a vault is
// removed from the list; each closes by any means without side effects beyond its buttons.
class SecureVaultView : public QDialog {
    Q_OBJECT
public:
    explicit SecureVaultView(SecureVaultManager &manager, QWidget *parent = nullptr);

    // Opens the window over `window` (raises the one already open), deleted when it closes.
    static SecureVaultView *present(QWidget *window);
    // The window open over `window`, if any.
    static SecureVaultView *openOver(QWidget *window);

    VaultCreateForm *createForm() const { return m_form; }
    VaultListSection *list() const { return m_list; }
    QPushButton *closeButton() const { return m_close; }
    VaultPasswordSheet *passwordSheet() const { return m_passwordSheet; }
    QMessageBox *removalQuestion() const { return m_removal; }

    void askForPassword(const VaultRecord &record);
    void askToRemove(const VaultRecord &record);

protected:
    void changeEvent(QEvent *event) override;

private:
    SecureVaultManager &m_manager;
    QPushButton *m_close;
    VaultCreateForm *m_form;
    VaultListSection *m_list;
    QPointer<VaultPasswordSheet> m_passwordSheet;
    QPointer<QMessageBox> m_removal;
};
