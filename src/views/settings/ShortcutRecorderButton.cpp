/*
 * Records a shortcut, with keyboard focus as the switch: gaining it starts recording and losing it
 * stops. A key press is filtered by its modifiers, then offered to the owner's callback.
 * Acceptance drops the focus, which ends recording along the same path as leaving the button.
 */
#include "views/settings/ShortcutRecorderButton.h"

#include "platform/KeyPress.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>

#include <algorithm>

ShortcutRecorderButton::ShortcutRecorderButton(QWidget *parent)
    : QPushButton(parent)
{
    // Push buttons in a dialog are auto-default otherwise, and Return could then press them.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The point size is -1 for a font set in pixels, hence the fallback; 10 points give 9.2.
    font.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() * 0.92 : 9);
    font.setWeight(QFont::Medium);
    setFont(font);
    refreshTitle();
}

void ShortcutRecorderButton::setShortcut(const ShortcutKey &key)
{
    m_shortcut = key;
    refreshTitle();
}

void ShortcutRecorderButton::refreshTitle()
{
    setText(m_isRecording ? QStringLiteral("Press shortcut…") : m_shortcut.displayText());
}

bool ShortcutRecorderButton::event(QEvent *event)
{
    // Every key is ours while recording: menus, window shortcuts and the dialog's keys wait.
    if (event->type() == QEvent::ShortcutOverride && m_isRecording) {
        // Accepting makes Qt deliver the key as an ordinary press, which `keyPressEvent` records.
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

// The base class is not called, so the mouse never presses the button or emits `clicked`.
void ShortcutRecorderButton::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ShortcutRecorderButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ShortcutRecorderButton::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // A held key is offered once, not at every repeat.
    if (m_isRecording && !event->isAutoRepeat())
        recordKey(*event);
}

void ShortcutRecorderButton::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void ShortcutRecorderButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    setRecording(true);
}

void ShortcutRecorderButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    setRecording(false);
}

void ShortcutRecorderButton::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    refreshTitle();
    // Called last, so the callback already sees the new state and title.
    if (m_onRecordingChange)
        m_onRecordingChange(recording);
}

void ShortcutRecorderButton::recordKey(const QKeyEvent &event)
{
    const std::optional<KeyPress> press = KeyPress::fromEvent(event);
    if (!press)
        return; // a modifier alone: nothing to record yet
    const quint64 flags = press->deviceIndependentFlags();
    // Escape with a modifier goes on as an ordinary key.
    if (press->keyCode == escapeKeyCode && flags == 0) {
        finishRecording(ShortcutKey::unassigned());
        return;
    }
    const bool bareAllowed = std::find(allowedBareKeyCodes.begin(), allowedBareKeyCodes.end(), press->keyCode)
        != allowedBareKeyCodes.end();
    if (flags == 0 && !bareAllowed) {
        refuse();
        return;
    }
    finishRecording(ShortcutKey { press->keyCode, flags, ShortcutKey::label(*press) });
}

// The key is not stored here; the owner shows it through `setShortcut`. Without a callback any key
// that gets here ends recording.
void ShortcutRecorderButton::finishRecording(const ShortcutKey &key)
{
    if (m_onRecord && !m_onRecord(key)) {
        refuse();
        return;
    }
    clearFocus();
}

void ShortcutRecorderButton::refuse()
{
    QApplication::beep();
    Q_EMIT keyRefused();
}

#include "moc_ShortcutRecorderButton.cpp"
