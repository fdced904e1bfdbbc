/*
 * Shows the window's pending alerts one at a time. Signals from the sources of the alerts lead to
 * refresh(), which keeps, updates or removes the alert on screen and otherwise presents the first
 * one due. An answer goes through answered(), which clears the condition behind the alert, and
 * then refresh() looks for the next. An alert taken down by dismissCurrent() counts as unanswered
 * and leaves its condition as it was.
 */
#include "views/window/WindowAlerts.h"

#include "app/CorvalentAppDelegate.h"
#include "app/LanguageManager.h"
#include "core/OperationRecovery.h"
#include "platform/InterruptedSaves.h"
#include "platform/StoredFileWrites.h"
#include "views/panels/AlertBox.h"
#include "views/window/ContentView.h"

#include <QMessageBox>

#include <array>

namespace {

// The order is the priority: when several conditions hold, refresh() presents the earliest in this
// list.
constexpr std::array order { WindowAlerts::Kind::restart, WindowAlerts::Kind::sshConnection,
    WindowAlerts::Kind::interruptedOperation, WindowAlerts::Kind::interruptedSave,
    WindowAlerts::Kind::storedFileWrite };

} // namespace

// The window is the parent object and so owns this one. Without a store passed in, the shared one
// is used.
WindowAlerts::WindowAlerts(
    ContentView &window, LanguageManager &language, OperationRecovery &operations, StoredFileWrites *writes)
    : QObject(&window)
    , m_window(window)
    , m_language(language)
    , m_operations(operations)
    , m_writes(writes ? *writes : StoredFileWrites::shared())
{
    connect(&window, &ContentView::showRelaunchPromptChanged, this, &WindowAlerts::refresh);
    connect(&window, &ContentView::sshConnectionErrorChanged, this, &WindowAlerts::refresh);
    connect(&operations, &OperationRecovery::showOperationRecoveryPromptChanged, this, &WindowAlerts::refresh);
    connect(&operations, &OperationRecovery::pendingOperationChanged, this, &WindowAlerts::refresh);
    connect(&m_writes, &StoredFileWrites::noticeChanged, this, &WindowAlerts::refresh);
    connect(&InterruptedSaves::shared(), &InterruptedSaves::noticeChanged, this, &WindowAlerts::refresh);
    // An alert on screen would refuse to close, and with it the quit (logout, shutdown).
    connect(&CorvalentAppDelegate::shared(), &CorvalentAppDelegate::quitRequested, this, &WindowAlerts::dismissCurrent);
}

WindowAlerts::~WindowAlerts()
{
    dismissCurrent();
}

QMessageBox *WindowAlerts::current() const
{
    return m_box;
}

std::optional<WindowAlerts::Kind> WindowAlerts::currentKind() const
{
    // m_kind keeps its last value after an alert closes, so it means something only while there is
    // a box.
    return m_box ? std::optional(m_kind) : std::nullopt;
}

bool WindowAlerts::holds(Kind kind) const
{
    switch (kind) {
    case Kind::restart:
        return m_window.showRelaunchPrompt();
    case Kind::sshConnection:
        return m_window.sshConnectionError().has_value();
    case Kind::interruptedOperation:
        return m_operations.operationRecoveryPrompt().has_value();
    case Kind::interruptedSave:
    case Kind::storedFileWrite:
        // noticesOf() gives null for the other kinds, so only these two may reach this line.
        return noticesOf(kind)->notice().has_value();
    }
    return false;
}

UnreadNotices *WindowAlerts::noticesOf(Kind kind) const
{
    if (kind == Kind::interruptedSave)
        return &InterruptedSaves::shared();
    return kind == Kind::storedFileWrite ? &m_writes : nullptr;
}

void WindowAlerts::refresh()
{
    if (m_box) {
        // An alert whose condition still holds stays, even if one of higher priority has come due.
        // An SSH error that arrives during an interrupted-save notice waits until that notice is
        // answered.
        if (holds(m_kind)) {
            // A new failure replaces the text of the one on screen.
            if (m_kind == Kind::sshConnection)
                AlertBox::setMessage(m_box, m_window.sshConnectionError().value_or(QString()));
            else if (UnreadNotices *notices = noticesOf(m_kind))
                AlertBox::setMessage(m_box, notices->notice().value_or(QString()));
            return;
        }
        // The condition went away without an answer, so the box goes too and the search below may
        // present another alert.
        dismissCurrent();
    }
    // One alert or sheet at a time: a sheet on screen keeps the alert waiting until it closes.
    if (!m_window.isVisible() || m_window.sheets().presented())
        return;
    for (Kind kind : order) {
        if (holds(kind)) {
            present(kind);
            return;
        }
    }
}

void WindowAlerts::present(Kind kind)
{
    QString title;
    QString message;
    QList<AlertBox::Button> buttons;
    switch (kind) {
    case Kind::restart:
        title = tr("Restart Corvalent?");
        message = tr("The menu bar and dialogs finish switching language after a restart.");
        buttons = { { tr("Restart Now"), QMessageBox::AcceptRole }, { tr("Later"), QMessageBox::RejectRole } };
        break;
    case Kind::sshConnection:
        title = tr("SSH Connection");
        message = m_window.sshConnectionError().value_or(QString());
        buttons = { { tr("OK"), QMessageBox::RejectRole } };
        break;
    case Kind::interruptedOperation: {
        // The prompt can be read without a test because refresh() calls present() only after
        // holds() has confirmed it.
        const OperationRecoveryPrompt prompt = *m_operations.operationRecoveryPrompt();
        title = prompt.title;
        message = prompt.message;
        // The order of the buttons is a contract with answered(): 0 restores and 1 keeps.
        buttons = { { prompt.restoreButtonTitle, QMessageBox::AcceptRole },
            { prompt.keepButtonTitle, QMessageBox::DestructiveRole } };
        break;
    }
    case Kind::interruptedSave:
    case Kind::storedFileWrite:
        title = kind == Kind::interruptedSave ? tr("Interrupted Save") : tr("Could Not Save");
        message = noticesOf(kind)->notice().value_or(QString());
        buttons = { { tr("OK"), QMessageBox::RejectRole } };
        break;
    }
    m_kind = kind;
    m_box = AlertBox::open(m_window.window(), title, message, buttons);
    m_box->setObjectName(QStringLiteral("windowAlert"));
    // The captured pointer tells this box from a later one. dismissCurrent() clears m_box first,
    // so a box it hides fails the comparison and is not taken as answered.
    connect(m_box, &QMessageBox::finished, this, [this, box = m_box.data(), kind] {
        if (box != m_box)
            return; // closed because its condition went away
        // Cleared before the answer is handled, because that resets conditions whose signals can
        // lead back into refresh(), which would otherwise still find the finished box.
        m_box = nullptr;
        answered(kind, AlertBox::answer(box));
        // The next alert due comes before a waiting sheet.
        refresh();
        Q_EMIT currentChanged();
    });
    Q_EMIT currentChanged();
}

// `buttonIndex` counts in the order the buttons were added; -1 when the alert was closed without one.
void WindowAlerts::answered(Kind kind, int buttonIndex)
{
    switch (kind) {
    case Kind::restart:
        // The condition has to be cleared whichever button was pressed, or the refresh() that
        // follows would present the same alert again.
        m_window.setShowRelaunchPrompt(false);
        if (buttonIndex == 0)
            m_language.applyAndRelaunch();
        break;
    case Kind::sshConnection:
        m_window.setSSHConnectionError(std::nullopt);
        break;
    case Kind::interruptedSave:
    case Kind::storedFileWrite:
        noticesOf(kind)->dismissNotice();
        break;
    case Kind::interruptedOperation:
        // Closing the alert without a button gives -1, which turns off the prompt but neither
        // recovers nor discards the operation.
        m_operations.setShowOperationRecoveryPrompt(false);
        if (buttonIndex == 0)
            m_operations.recoverInterruptedOperation(); // runs on; reports to the progress centre and the pane
        else if (buttonIndex == 1)
            m_operations.discardInterruptedOperation();
        break;
    }
}

void WindowAlerts::dismissCurrent()
{
    if (!m_box)
        return;
    // The local pointer keeps hold of the box while the member is already empty, so a signal
    // caused by hiding it finds no current alert.
    QPointer<QMessageBox> box = m_box;
    m_box = nullptr;
    // Not close(): a message box without an escape button ignores it and stays on screen.
    box->hide();
    // Deletion waits for the event loop, since this can run while one of the box's own signals is
    // being handled.
    box->deleteLater();
    Q_EMIT currentChanged();
}

#include "moc_WindowAlerts.cpp"
