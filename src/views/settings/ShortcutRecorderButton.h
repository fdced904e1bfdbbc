#pragma once

#include "settings/ShortcutKey.h"

#include <QPushButton>

#include <array>
#include <functional>

// A button that records the next key pressed while it has the keyboard focus: a click only gives it
// the focus, and losing the focus ends recording without changing anything. While recording it
// answers Qt's shortcut-override question for every key, so menu keys (Ctrl+Q), the window's
// shortcuts (F5) and the dialog's Return and Escape reach it instead.
//
// A key with Ctrl, Alt, Super or Shift, or F1 to F12 alone, is offered to `onRecord`; when that
// takes it (true), recording ends. Plain Escape offers "no key". A key without a modifier, or one
// `onRecord` refuses (a key that could never fire), beeps and recording goes on. The button shows
// "Press shortcut…" while recording, else its `shortcut`, which only its owner changes.
class ShortcutRecorderButton : public QPushButton {
    Q_OBJECT
public:
    // Only these may be recorded without a modifier: F1 to F12.
    static constexpr std::array<quint16, 12> allowedBareKeyCodes { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103,
        111 };
    static constexpr quint16 escapeKeyCode = 53;

    using RecordAction = std::function<bool(const ShortcutKey &key)>;

    explicit ShortcutRecorderButton(QWidget *parent = nullptr);

    const ShortcutKey &shortcut() const { return m_shortcut; }
    void setShortcut(const ShortcutKey &key);
    void setOnRecord(RecordAction action) { m_onRecord = std::move(action); }
    void setOnRecordingChange(std::function<void(bool)> action) { m_onRecordingChange = std::move(action); }
    bool isRecording() const { return m_isRecording; }

Q_SIGNALS:
    // A key that may not be recorded was pressed; the system beep has sounded.
    void keyRefused();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setRecording(bool recording);
    void recordKey(const QKeyEvent &event);
    void finishRecording(const ShortcutKey &key);
    void refuse();
    void refreshTitle();

    ShortcutKey m_shortcut = ShortcutKey::unassigned();
    RecordAction m_onRecord;
    std::function<void(bool)> m_onRecordingChange;
    bool m_isRecording = false;
};
