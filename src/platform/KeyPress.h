#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

// The modifier word of stored shortcuts. Its bits keep the meaning they have always had in the
// stored form: Ctrl stands in for command, Alt for option and Meta for control.
namespace ModifierFlags {

inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 numericPad = 0x200000;
inline constexpr quint64 function = 0x800000;
// The bits that tell two shortcuts apart; the others (caps lock, keypad, function) never count.
inline constexpr quint64 mask = 0x1E0000;

quint64 fromQt(Qt::KeyboardModifiers modifiers);
// The keypad bit becomes Qt's keypad modifier; caps lock and function have none.
Qt::KeyboardModifiers toQt(quint64 flags);

} // namespace ModifierFlags

// The stored key codes: a code names a physical key by its place on the keyboard, whatever the
// layout types on it.
namespace KeyCodes {

inline constexpr quint16 a = 0;
inline constexpr quint16 s = 1;
inline constexpr quint16 k = 40;
inline constexpr quint16 tab = 48;
inline constexpr quint16 space = 49;
inline constexpr quint16 forwardDelete = 117;
inline constexpr quint16 f1 = 122;
inline constexpr quint16 f4 = 118;
inline constexpr quint16 f12 = 111;

// The code of the key with this native scan code (an X or XKB key code: evdev code + 8).
std::optional<quint16> fromScanCode(quint32 scanCode);
// The code of a Qt key, for events without a scan code (tests, the offscreen platform);
// `keypad` picks the numeric keypad's keys.
std::optional<quint16> fromQtKey(int key, bool keypad);
// Whether some key of a keyboard gives this code; a shortcut on any other code can never fire.
bool isKnown(quint16 code);
// The Qt key a named (non-character) key stands for, such as Return, F5 or Page Up; 0 for the
// keys that type characters.
int namedQtKey(quint16 code);

} // namespace KeyCodes

// One key-down event in the terms of stored shortcuts.
struct KeyPress {
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;
    bool isRepeat = false;
    // What the key types without modifiers (Shift aside), for labels; may be empty.
    QString characters;
    // Whether the press types a character into a text field (no Ctrl or Meta, printable text).
    bool typesText = false;

    // None for presses of a modifier alone and for keys that no code stands for.
    static std::optional<KeyPress> fromEvent(const QKeyEvent &event);

    quint64 deviceIndependentFlags() const { return modifierFlags & ModifierFlags::mask; }
    // Ctrl and no other of the four modifiers.
    bool isCommandAlone() const { return deviceIndependentFlags() == ModifierFlags::command; }
};
