#pragma once

#include "vault/VaultRecord.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class SecureVaultManager;
class VaultRow;

// "Your vaults": a row per vault the manager knows, in its order, or the empty state; below them
// the manager's error and success messages as it wrote them, the error first. The rows are built
// again whenever the manager's records, mounts or messages change, and when `refresh` is called
// (the window calls it when it becomes active, so a vault unmounted meanwhile shows locked).
// Unlocking from the keyring, opening, locking and showing in the file manager go straight to the
// manager or the active pane; the password sheet and the removal question are the window's.
class VaultListSection : public QWidget {
    Q_OBJECT
public:
    VaultListSection(SecureVaultManager &manager, QWidget *parent = nullptr);

    void refresh();
    QList<VaultRow *> rows() const { return m_rows; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *errorLabel() const { return m_errorText; }
    QLabel *successLabel() const { return m_successText; }

Q_SIGNALS:
    void passwordRequested(const VaultRecord &record);
    void removalRequested(const VaultRecord &record);

private:
    void rebuildRows();
    void showMessages();

    SecureVaultManager &m_manager;
    QVBoxLayout *m_rowsColumn;
    QList<VaultRow *> m_rows;
    QWidget *m_empty;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_success;
    QLabel *m_successText;
};
