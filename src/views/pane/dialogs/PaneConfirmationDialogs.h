#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class PaneViewModel;
class QAbstractButton;
class QWidget;

// The dialogs a content pane shows for what its view model publishes: the "Error" alert, the
// duplicates dialog, the safety dialog before a large move or move to the Trash, the delete
// confirmation, the Secure Delete confirmation or refusal, the question before a risky file
// opens, the question of a remote edit whose file changed on the server, and the question before
// applications go to the Trash. Each is open
// exactly while its prompt is published: it opens when the prompt
// appears, follows a replaced prompt, and closes without acting when the model clears it. Every
// way of closing acts: a button runs its action, Escape or the window's close button runs the
// cancel action. Titles, messages and names are plain text, never markup. The dialogs are
// window-modal and return at once (`open`, no nested event loop).
class PaneConfirmationDialogs : public QObject {
    Q_OBJECT
public:
    // `useSecureVault` opens the secure vault window, offered when Secure Delete is refused.
    PaneConfirmationDialogs(PaneViewModel &pane, QWidget *host, std::function<void()> useSecureVault = {});
    ~PaneConfirmationDialogs() override;

    // The dialogs open now, for tests and screenshots.
    QMessageBox *errorDialog() const { return m_error; }
    QMessageBox *conflictDialog() const { return m_conflict; }
    QMessageBox *safetyDialog() const { return m_safety; }
    QMessageBox *deleteDialog() const { return m_delete; }
    // "Secure Delete" or "Secure Delete unavailable", whichever the pane's request asks for.
    QMessageBox *secureDeleteDialog() const { return m_secureDelete; }
    QMessageBox *riskyOpenDialog() const { return m_riskyOpen; }
    // The question of an edit watch whose file changed on the server.
    QMessageBox *remoteEditConflictDialog() const { return m_remoteEditConflict; }
    QMessageBox *appUninstallDialog() const { return m_appUninstall; }

private:
    struct Button {
        QString title;
        int role; // QMessageBox::ButtonRole
        std::function<void()> action;
    };
    // Opens a dialog whose Escape runs the last button (the cancel button) and whose default is
    // `defaultButton` (an index into `buttons`).
    QMessageBox *present(const QString &title, const QString &message, const QList<Button> &buttons, int defaultButton);
    static void dismiss(QPointer<QMessageBox> &dialog);
    // Whether the dialog for the prompt `id` (none while no prompt is published) must open now. A
    // dialog that shows that prompt stays; any other closes without acting.
    static bool opensFor(QPointer<QMessageBox> &dialog, QUuid &shownID, const std::optional<QUuid> &id);

    void showError();
    void showConflict();
    void showSafety();
    void showDelete();
    void showSecureDelete();
    void showRiskyOpen();
    void showRemoteEditConflict();
    void showAppUninstall();

    PaneViewModel &m_pane;
    QWidget *m_host;
    std::function<void()> m_useSecureVault;
    QPointer<QMessageBox> m_error;
    QPointer<QMessageBox> m_conflict;
    QUuid m_conflictID;
    QPointer<QMessageBox> m_safety;
    QUuid m_safetyID;
    QPointer<QMessageBox> m_delete;
    QUuid m_deleteID;
    QPointer<QMessageBox> m_secureDelete;
    QUuid m_secureDeleteID;
    QPointer<QMessageBox> m_riskyOpen;
    QUuid m_riskyOpenID;
    QPointer<QMessageBox> m_remoteEditConflict;
    QUuid m_remoteEditConflictID;
    QPointer<QMessageBox> m_appUninstall;
    QUuid m_appUninstallID;
};
