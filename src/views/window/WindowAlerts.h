#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class ContentView;
class LanguageManager;
class OperationRecovery;
class QMessageBox;
class StoredFileWrites;
class UnreadNotices;

// The main window's own alerts, one on screen at a time: "Restart Corvalent?" after a change of the
// interface language, "SSH Connection" for a failed connect, "Interrupted File Operation" for an
// operation a crash cut short, "Interrupted Save" for what the start made of saves a crash cut
// short (InterruptedSaves), and "Could Not Save" for a settings or session file that could not be
// written (StoredFileWrites). Each shows while its condition holds and the window is visible; when
// several hold, the first in that order comes first and the next follows once it is answered. Any
// answer, and closing the alert, writes its condition back to false before the answer runs.
// Quitting dismisses the alert on screen without an answer: its condition stays as it was (an
// interrupted operation's journal is offered again at the next start).
class WindowAlerts : public QObject {
    Q_OBJECT
public:
    enum class Kind { restart, sshConnection, interruptedOperation, interruptedSave, storedFileWrite };

    // `writes` is the shared one when none is given.
    WindowAlerts(ContentView &window, LanguageManager &language, OperationRecovery &operations,
        StoredFileWrites *writes = nullptr);
    ~WindowAlerts() override;

    QMessageBox *current() const;
    std::optional<Kind> currentKind() const;

    // Presents the first alert whose condition holds when none is on screen, and closes the one on
    // screen when its condition no longer holds. The window calls it when it is shown.
    void refresh();

Q_SIGNALS:
    void currentChanged();

private:
    bool holds(Kind kind) const;
    // The notices an alert of `kind` shows; none for the other kinds.
    UnreadNotices *noticesOf(Kind kind) const;
    void present(Kind kind);
    void answered(Kind kind, int buttonIndex);
    void dismissCurrent();

    ContentView &m_window;
    LanguageManager &m_language;
    OperationRecovery &m_operations;
    StoredFileWrites &m_writes;
    QPointer<QMessageBox> m_box;
    Kind m_kind = Kind::restart;
};
