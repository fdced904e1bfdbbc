/*
 * Turns the prompts that PaneViewModel publishes into message boxes and sends the user's choice
 * back to it. A change signal leads to the matching show method, which reads the prompt again,
 * lets opensFor decide by prompt id whether a box must open, and calls present with the buttons
 * and their actions. Errors have no id, so their box is updated in place instead. Since the boxes
 * do not block, an answer arrives later through the finished signal, when the pane or its prompt
 * may already be gone. A box closed by dismiss is marked first so that its answer is ignored.
 */
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include "pane/PaneViewModel.h"
#include "views/panels/AlertBox.h"

#include <QMessageBox>

namespace {

// Reduces prompts of different types to an optional id, so that one opensFor serves them all. An
// empty prompt gives an empty id, which opensFor reads as "close the box".
template<typename Prompt> std::optional<QUuid> idOf(const std::optional<Prompt> &prompt)
{
    return prompt ? std::optional(prompt->id) : std::nullopt;
}

} // namespace

PaneConfirmationDialogs::PaneConfirmationDialogs(
    PaneViewModel &pane, QWidget *host, std::function<void()> useSecureVault)
    : QObject(host)
    , m_pane(pane)
    , m_host(host)
    , m_useSecureVault(std::move(useSecureVault))
{
    connect(&pane, &PaneViewModel::errorMessageChanged, this, &PaneConfirmationDialogs::showError);
    connect(&pane, &PaneViewModel::conflictPromptChanged, this, &PaneConfirmationDialogs::showConflict);
    connect(&pane, &PaneViewModel::operationSafetyPromptChanged, this, &PaneConfirmationDialogs::showSafety);
    connect(&pane, &PaneViewModel::deleteConfirmationChanged, this, &PaneConfirmationDialogs::showDelete);
    connect(&pane, &PaneViewModel::secureDeleteRequestChanged, this, &PaneConfirmationDialogs::showSecureDelete);
    connect(&pane, &PaneViewModel::suspiciousFileOpenPromptChanged, this, &PaneConfirmationDialogs::showRiskyOpen);
    connect(
        &pane, &PaneViewModel::remoteEditConflictPromptChanged, this, &PaneConfirmationDialogs::showRemoteEditConflict);
    connect(&pane, &PaneViewModel::appUninstallConfirmationChanged, this, &PaneConfirmationDialogs::showAppUninstall);
    // The signals report only later changes, so each prompt is also read once here. A prompt that
    // was published before this object existed still gets its dialog.
    showError();
    showConflict();
    showSafety();
    showDelete();
    showSecureDelete();
    showRiskyOpen();
    showRemoteEditConflict();
    showAppUninstall();
}

// The boxes close without an answer and the prompts stay published in the model. The finished
// connections still exist at this point, so it is the mark set by dismiss that keeps the cancel
// actions from running.
PaneConfirmationDialogs::~PaneConfirmationDialogs()
{
    dismiss(m_error);
    dismiss(m_conflict);
    dismiss(m_safety);
    dismiss(m_delete);
    dismiss(m_secureDelete);
    dismiss(m_riskyOpen);
    dismiss(m_remoteEditConflict);
    dismiss(m_appUninstall);
}

// The order of the buttons is a contract: the box reports its answer as an index into this same
// list, and the last entry must be the cancel button. The list must not be empty. The finished
// handler keeps its own copy, because the caller's temporary list is gone long before the user
// answers.
QMessageBox *PaneConfirmationDialogs::present(
    const QString &title, const QString &message, const QList<Button> &buttons, int defaultButton)
{
    QList<AlertBox::Button> shown;
    for (const Button &button : buttons)
        shown.append({ button.title, QMessageBox::ButtonRole(button.role) });
    QMessageBox *box = AlertBox::open(
        m_host, title, message, shown, { .defaultButton = defaultButton, .escapeButton = int(shown.size()) - 1 });
    // Escape and the close button count as the cancel button (the escape button) being clicked.
    connect(box, &QMessageBox::finished, this, [box, buttons] {
        // Closing a box also finishes it, so without this check a prompt withdrawn by the model
        // would be answered as if the user had cancelled.
        if (box->property("dismissed").toBool())
            return;
        const int chosen = AlertBox::answer(box);
        // A negative answer means that no button was identified and counts as the last one: with
        // four buttons, -1 selects index 3.
        const Button &button = buttons.at(chosen < 0 ? buttons.size() - 1 : chosen);
        if (button.action)
            button.action();
    });
    return box;
}

// Closes a dialog whose prompt went away, without running any of its actions.
void PaneConfirmationDialogs::dismiss(QPointer<QMessageBox> &dialog)
{
    if (!dialog)
        return;
    // The mark has to be set before close(), because close() can emit finished at once and the
    // handler reads the mark there.
    dialog->setProperty("dismissed", true);
    dialog->close();
    dialog = nullptr;
}

// Compares the published id with the one on screen. If A is showing and A is announced again, the
// box stays and the result is false. If B arrives, A's box closes, B is remembered and the result
// is true. With no id the box closes and the result is false. A true result therefore guarantees
// that the caller's prompt has a value and may be dereferenced.
bool PaneConfirmationDialogs::opensFor(QPointer<QMessageBox> &dialog, QUuid &shownID, const std::optional<QUuid> &id)
{
    // The live pointer is tested as well as the id, because shownID keeps its old value after a
    // box has gone.
    if (id && dialog && shownID == *id)
        return false;
    dismiss(dialog);
    if (!id)
        return false;
    shownID = *id;
    return true;
}

// A new message replaces the text of the open box, so errors in quick succession do not stack up
// or make the box flicker. The box opens only if none is there.
void PaneConfirmationDialogs::showError()
{
    const std::optional<QString> &message = m_pane.errorMessage();
    if (!message) {
        dismiss(m_error);
        return;
    }
    if (m_error) {
        AlertBox::setMessage(m_error, *message);
        return;
    }
    // The action holds a guarded pointer rather than this object or a plain reference: the box
    // stays open while the event loop runs, and the pane may be destroyed before the click.
    QPointer<PaneViewModel> pane(&m_pane);
    m_error = present(tr("Error"), *message,
        { { tr("OK"), QMessageBox::RejectRole,
            [pane] {
                if (pane)
                    pane->setErrorMessage(std::nullopt);
            } } },
        0);
}

void PaneConfirmationDialogs::showConflict()
{
    const std::optional<FileConflictPrompt> &prompt = m_pane.conflictPrompt();
    if (!opensFor(m_conflict, m_conflictID, idOf(prompt)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    // Builds one action per policy, so the three resolving buttons differ only in the value they
    // pass on.
    const auto resolve = [pane](FileConflictPolicy policy) {
        return [pane, policy] {
            if (pane)
                pane->resolveConflict(policy);
        };
    };
    m_conflict = present(tr("Duplicates found — choose what to do"), prompt->message(),
        { { tr("Replace existing files"), QMessageBox::DestructiveRole, resolve(FileConflictPolicy::replace) },
            { tr("Keep both (rename new copies)"), QMessageBox::AcceptRole, resolve(FileConflictPolicy::keepBoth) },
            { tr("Skip duplicates"), QMessageBox::ActionRole, resolve(FileConflictPolicy::skip) },
            { tr("Cancel"), QMessageBox::RejectRole,
                [pane] {
                    // The prompt is dismissed only if one is still published, so a late cancel
                    // does nothing. The default index 1 below makes Enter choose "Keep both",
                    // which replaces no file, while Escape takes the last button, Cancel.
                    if (pane && pane->conflictPrompt())
                        pane->dismissConflictPrompt();
                } } },
        1);
}

void PaneConfirmationDialogs::showSafety()
{
    const std::optional<FileOperationSafetyPrompt> &prompt = m_pane.operationSafetyPrompt();
    if (!opensFor(m_safety, m_safetyID, idOf(prompt)))
        return;
    // Any kind other than trash gets the wording for a large folder move. Both variants share the
    // same actions, and Cancel at index 1 is the default, so pressing Enter by reflex starts
    // nothing.
    const bool trash = prompt->kind == FileOperationSafetyKind::trash;
    QPointer<PaneViewModel> pane(&m_pane);
    m_safety = present(trash ? tr("Review before moving to Trash") : tr("Review large folder move"), prompt->message(),
        { { trash ? tr("Move to Trash") : tr("Move items"), QMessageBox::AcceptRole,
              [pane] {
                  if (pane)
                      pane->confirmOperationSafetyPrompt();
              } },
            { tr("Cancel"), QMessageBox::RejectRole,
                [pane] {
                    if (pane && pane->operationSafetyPrompt())
                        pane->dismissOperationSafetyPrompt();
                } } },
        1);
}

// The wording comes from the confirmation itself, while the confirm action passes no items along:
// confirmDelete works from what the model holds. Cancel is the default button.
void PaneConfirmationDialogs::showDelete()
{
    const std::optional<DeleteConfirmation> &confirmation = m_pane.deleteConfirmation();
    if (!opensFor(m_delete, m_deleteID, idOf(confirmation)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    m_delete = present(confirmation->title(), confirmation->message(),
        { { confirmation->confirmButtonTitle(), QMessageBox::DestructiveRole,
              [pane] {
                  if (pane)
                      pane->confirmDelete();
              } },
            { tr("Cancel"), QMessageBox::RejectRole,
                [pane] {
                    // Cancelling means clearing the model's confirmation, and it is skipped when
                    // that has already been cleared.
                    if (pane && pane->deleteConfirmation())
                        pane->setDeleteConfirmation(std::nullopt);
                } } },
        1);
}

// Follows the same pattern as showDelete, with its own box and id, so both questions can be
// tracked independently.
void PaneConfirmationDialogs::showAppUninstall()
{
    const std::optional<AppUninstallConfirmation> &confirmation = m_pane.appUninstallConfirmation();
    if (!opensFor(m_appUninstall, m_appUninstallID, idOf(confirmation)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    m_appUninstall = present(confirmation->title(), confirmation->message(),
        { { confirmation->confirmButtonTitle(), QMessageBox::DestructiveRole,
              [pane] {
                  if (pane)
                      pane->confirmAppUninstall();
              } },
            { tr("Cancel"), QMessageBox::RejectRole,
                [pane] {
                    if (pane && pane->appUninstallConfirmation())
                        pane->setAppUninstallConfirmation(std::nullopt);
                } } },
        1);
}

#include "moc_PaneConfirmationDialogs.cpp"

// One request leads to one of two boxes: a refusal offers the vault instead, and otherwise the
// user is asked to confirm the erasure. Both use the same id, so a request replaced by another
// closes whichever box is open.
void PaneConfirmationDialogs::showSecureDelete()
{
    const std::optional<SecureDeleteRequest> &request = m_pane.secureDeleteRequest();
    if (!opensFor(m_secureDelete, m_secureDeleteID, idOf(request)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    // Makes the action for either outcome. Both clear the request, and only erase = true goes on
    // to delete. If the request has vanished by then, nothing is erased.
    const auto answer = [pane](bool erase) {
        return [pane, erase] {
            if (!pane || !pane->secureDeleteRequest())
                return;
            // The items the dialog was opened for, whatever the selection did meanwhile.
            const QSet<QUrl> targets = pane->secureDeleteRequest()->targets;
            // The targets must be copied before this line, since clearing the request destroys the
            // set they came from.
            pane->setSecureDeleteRequest(std::nullopt);
            if (erase)
                pane->secureDeleteSelection(targets);
        };
    };
    if (request->refusal) {
        // Copied into the action, so the button can still call it without reaching through this
        // object.
        const std::function<void()> useSecureVault = m_useSecureVault;
        const std::function<void()> dismissRefusal = answer(false);
        m_secureDelete = present(tr("Secure Delete unavailable"),
            *request->refusal + QStringLiteral("\n\n")
                + tr("Secure Vault can protect files you store in an encrypted vault going forward. It does not "
                     "securely erase the existing original file."),
            { { tr("Use Secure Vault"), QMessageBox::ActionRole,
                  [dismissRefusal, useSecureVault] {
                      // The request is cleared first, so the refusal is settled before the vault
                      // callback runs. The callback is optional and may be empty.
                      dismissRefusal();
                      if (useSecureVault)
                          useSecureVault();
                  } },
                { tr("Cancel"), QMessageBox::RejectRole, dismissRefusal } },
            1);
        return;
    }
    m_secureDelete = present(tr("Secure Delete"),
        tr("This overwrites the selected data with random data and zeros, then removes it permanently. It bypasses "
           "Trash and cannot be undone."),
        { { tr("Secure Delete"), QMessageBox::DestructiveRole, answer(true) },
            { tr("Cancel"), QMessageBox::RejectRole, answer(false) } },
        1);
}

// Opening needs a deliberate click on the first button: Enter and Escape both lead to Cancel,
// which clears the prompt.
void PaneConfirmationDialogs::showRiskyOpen()
{
    const std::optional<SuspiciousFileOpenPrompt> &prompt = m_pane.suspiciousFileOpenPrompt();
    if (!opensFor(m_riskyOpen, m_riskyOpenID, idOf(prompt)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    m_riskyOpen = present(prompt->title(), prompt->message(),
        { { tr("Open Anyway"), QMessageBox::DestructiveRole,
              [pane] {
                  if (pane)
                      pane->confirmSuspiciousFileOpen();
              } },
            { tr("Cancel"), QMessageBox::RejectRole,
                [pane] {
                    if (pane && pane->suspiciousFileOpenPrompt())
                        pane->setSuspiciousFileOpenPrompt(std::nullopt);
                } } },
        1);
}

void PaneConfirmationDialogs::showRemoteEditConflict()
{
    const std::optional<RemoteEditConflictPrompt> prompt = m_pane.remoteEditConflictPrompt();
    if (!opensFor(m_remoteEditConflict, m_remoteEditConflictID, idOf(prompt)))
        return;
    QPointer<PaneViewModel> pane(&m_pane);
    // All three buttons answer the model, including the last one, so Escape is a real choice here:
    // it sends keepLocal rather than just clearing a prompt. Enter takes index 1 and uploads a
    // copy, which leaves the server's file in place.
    const auto answer = [pane](RemoteEditConflictChoice choice) {
        return [pane, choice] {
            if (pane)
                pane->answerRemoteEditConflict(choice);
        };
    };
    m_remoteEditConflict = present(tr("%1 changed on the server").arg(prompt->fileName),
        tr("%1 was changed on the server after you opened it. Your saved edit has not been uploaded.")
            .arg(prompt->fileName),
        { { tr("Replace the Server's File"), QMessageBox::DestructiveRole,
              answer(RemoteEditConflictChoice::replaceServerFile) },
            { tr("Upload as a Copy"), QMessageBox::AcceptRole, answer(RemoteEditConflictChoice::uploadBeside) },
            { tr("Keep Edit Here"), QMessageBox::RejectRole, answer(RemoteEditConflictChoice::keepLocal) } },
        1);
}
