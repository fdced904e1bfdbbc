/*
 * Turns a Qt key event into a stored key code, modifier bits and characters, and translates codes
 * and modifiers between Qt's values and the stored ones. KeyPress::fromEvent drops modifier keys,
 * then prefers the scan code, which tells the physical key whatever the layout, and falls back to
 * the Qt key. The lookups walk constant tables from the top and take the first match, so the order
 * of the tables matters wherever a Qt key stands in more than one.
 */
#include "platform/KeyPress.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <utility>

namespace {

// A key: its stored code, its evdev code (the X key code less 8) and the Qt key it gives without
// modifiers on a US layout.
constexpr quint16 clearKey = 71;

struct KeyEntry {
    quint16 code;
    quint16 evdev;
    // 0 where the table fixes no Qt key; namedQtKey then gives 0 too, as it does for keys that
    // type a character.
    int qtKey;
};

// The main block, the function row and the navigation keys.
constexpr KeyEntry mainKeys[] = {
    { 0, 30, Qt::Key_A },
    { 1, 31, Qt::Key_S },
    { 2, 32, Qt::Key_D },
    { 3, 33, Qt::Key_F },
    { 4, 35, Qt::Key_H },
    { 5, 34, Qt::Key_G },
    { 6, 44, Qt::Key_Z },
    { 7, 45, Qt::Key_X },
    { 8, 46, Qt::Key_C },
    { 9, 47, Qt::Key_V },
    { 10, 86, 0 }, // the extra key beside the left Shift of ISO keyboards (its Qt key varies)
    { 11, 48, Qt::Key_B },
    { 12, 16, Qt::Key_Q },
    { 13, 17, Qt::Key_W },
    { 14, 18, Qt::Key_E },
    { 15, 19, Qt::Key_R },
    { 16, 21, Qt::Key_Y },
    { 17, 20, Qt::Key_T },
    { 18, 2, Qt::Key_1 },
    { 19, 3, Qt::Key_2 },
    { 20, 4, Qt::Key_3 },
    { 21, 5, Qt::Key_4 },
    { 22, 7, Qt::Key_6 },
    { 23, 6, Qt::Key_5 },
    { 24, 13, Qt::Key_Equal },
    { 25, 10, Qt::Key_9 },
    { 26, 8, Qt::Key_7 },
    { 27, 12, Qt::Key_Minus },
    { 28, 9, Qt::Key_8 },
    { 29, 11, Qt::Key_0 },
    { 30, 27, Qt::Key_BracketRight },
    { 31, 24, Qt::Key_O },
    { 32, 22, Qt::Key_U },
    { 33, 26, Qt::Key_BracketLeft },
    { 34, 23, Qt::Key_I },
    { 35, 25, Qt::Key_P },
    { 36, 28, Qt::Key_Return },
    { 37, 38, Qt::Key_L },
    { 38, 36, Qt::Key_J },
    { 39, 40, Qt::Key_Apostrophe },
    { 40, 37, Qt::Key_K },
    { 41, 39, Qt::Key_Semicolon },
    { 42, 43, Qt::Key_Backslash },
    { 43, 51, Qt::Key_Comma },
    { 44, 53, Qt::Key_Slash },
    { 45, 49, Qt::Key_N },
    { 46, 50, Qt::Key_M },
    { 47, 52, Qt::Key_Period },
    { 48, 15, Qt::Key_Tab },
    { 49, 57, Qt::Key_Space },
    { 50, 41, Qt::Key_QuoteLeft },
    { 51, 14, Qt::Key_Backspace },
    { 53, 1, Qt::Key_Escape },
    { 96, 63, Qt::Key_F5 },
    { 97, 64, Qt::Key_F6 },
    { 98, 65, Qt::Key_F7 },
    { 99, 61, Qt::Key_F3 },
    { 100, 66, Qt::Key_F8 },
    { 101, 67, Qt::Key_F9 },
    { 103, 87, Qt::Key_F11 },
    { 105, 183, Qt::Key_F13 },
    { 106, 186, Qt::Key_F16 },
    { 107, 184, Qt::Key_F14 },
    { 109, 68, Qt::Key_F10 },
    { 111, 88, Qt::Key_F12 },
    { 113, 185, Qt::Key_F15 },
    { 64, 187, Qt::Key_F17 },
    { 79, 188, Qt::Key_F18 },
    { 80, 189, Qt::Key_F19 },
    { 90, 190, Qt::Key_F20 },
    { 114, 110, Qt::Key_Insert }, // Help sits where Insert is
    { 115, 102, Qt::Key_Home },
    { 116, 104, Qt::Key_PageUp },
    { 117, 111, Qt::Key_Delete },
    { 118, 62, Qt::Key_F4 },
    { 119, 107, Qt::Key_End },
    { 120, 60, Qt::Key_F2 },
    { 121, 109, Qt::Key_PageDown },
    { 122, 59, Qt::Key_F1 },
    { 123, 105, Qt::Key_Left },
    { 124, 106, Qt::Key_Right },
    { 125, 108, Qt::Key_Down },
    { 126, 103, Qt::Key_Up },
    { 93, 124, Qt::Key_yen },
    { 94, 89, 0 }, // the Japanese keyboard's extra keys
    { 102, 94, Qt::Key_Muhenkan },
    { 104, 92, Qt::Key_Henkan },
    { 76, 96, Qt::Key_Enter },
};

// The numeric keypad, told apart from the main block by Qt's keypad modifier.
constexpr KeyEntry keypadKeys[] = {
    { 65, 83, Qt::Key_Period },
    { 67, 55, Qt::Key_Asterisk },
    { 69, 78, Qt::Key_Plus },
    { 75, 98, Qt::Key_Slash },
    { 76, 96, Qt::Key_Enter },
    { 78, 74, Qt::Key_Minus },
    { 81, 117, Qt::Key_Equal },
    { 82, 82, Qt::Key_0 },
    { 83, 79, Qt::Key_1 },
    { 84, 80, Qt::Key_2 },
    { 85, 81, Qt::Key_3 },
    { 86, 75, Qt::Key_4 },
    { 87, 76, Qt::Key_5 },
    { 88, 77, Qt::Key_6 },
    { 89, 71, Qt::Key_7 },
    { 91, 72, Qt::Key_8 },
    { 92, 73, Qt::Key_9 },
};

// Qt keys that name the shifted character rather than the key: the key of a US layout that
// types it.
// Also Help (where Insert is) and Clear, which Qt gives for keypad 5 without Num Lock.
constexpr std::pair<int, quint16> shiftedKeys[] = {
    { Qt::Key_Exclam, 18 },
    { Qt::Key_At, 19 },
    { Qt::Key_NumberSign, 20 },
    { Qt::Key_Dollar, 21 },
    { Qt::Key_Percent, 23 },
    { Qt::Key_AsciiCircum, 22 },
    { Qt::Key_Ampersand, 26 },
    { Qt::Key_Asterisk, 28 },
    { Qt::Key_ParenLeft, 25 },
    { Qt::Key_ParenRight, 29 },
    { Qt::Key_Underscore, 27 },
    { Qt::Key_Plus, 24 },
    { Qt::Key_BraceLeft, 33 },
    { Qt::Key_BraceRight, 30 },
    { Qt::Key_Colon, 41 },
    { Qt::Key_QuoteDbl, 39 },
    { Qt::Key_Less, 43 },
    { Qt::Key_Greater, 47 },
    { Qt::Key_Question, 44 },
    { Qt::Key_Bar, 42 },
    { Qt::Key_AsciiTilde, 50 },
    { Qt::Key_Backtab, 48 },
    { Qt::Key_Help, 114 },
    { Qt::Key_Clear, clearKey },
};

// Keys that only qualify another one: pressed alone, they make fromEvent give no KeyPress.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Only the X and Wayland platforms hand over X key codes; elsewhere the scan code means
// something else, or nothing.
bool scanCodesAreKeyCodes()
{
    const QString platform = QGuiApplication::platformName();
    // The Wayland plugins go by several names, such as "wayland" and "wayland-egl", hence the
    // prefix test.
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// The key is tried before the text because a held Control turns the text into a control character:
// Ctrl+A has the text U+0001, yet gives "A" here. Letters therefore come out in upper case with or
// without Shift.
QString charactersOf(const QKeyEvent &event)
{
    const int key = event.key();
    // Qt keys of the Latin-1 range are the characters themselves (letters in upper case).
    if (key >= 0x20 && key <= 0xff && key != 0x7f)
        return QString(QChar(key));
    const QString text = event.text();
    // A key outside Latin-1 gives its text only if that starts with a printing character: Return,
    // whose text is a carriage return, gives an empty string.
    return !text.isEmpty() && text.at(0).isPrint() ? text : QString();
}

} // namespace

namespace ModifierFlags {

// Qt's modifiers and the bits that stand for them.
constexpr std::pair<Qt::KeyboardModifier, quint64> qtModifiers[] = {
    { Qt::ShiftModifier, shift },
    { Qt::MetaModifier, control },
    { Qt::AltModifier, option },
    { Qt::ControlModifier, command },
    { Qt::KeypadModifier, numericPad },
};

// Qt's Control is stored as `command` and Qt's Meta as `control`, so Ctrl+Shift gives command |
// shift. A modifier not in the table is dropped.
quint64 fromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    for (const auto &[modifier, bit] : qtModifiers) {
        if (modifiers & modifier)
            flags |= bit;
    }
    return flags;
}

// The reverse of fromQt over the same table; bits that the table does not list are ignored, so
// they do not survive a trip through Qt's modifiers and back.
Qt::KeyboardModifiers toQt(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    for (const auto &[modifier, bit] : qtModifiers) {
        if (flags & bit)
            modifiers |= modifier;
    }
    return modifiers;
}

} // namespace ModifierFlags

namespace KeyCodes {

// Scan code 38 is evdev 30, the A key, whose stored code is 0. Since 0 is a real code, an unknown
// key is told by an empty optional, never by 0.
std::optional<quint16> fromScanCode(quint32 scanCode)
{
    // The subtraction below is unsigned: a scan code of 0, as an event without one carries, would
    // wrap round to 4294967288.
    if (scanCode < 8)
        return std::nullopt;
    const quint32 evdev = scanCode - 8;
    for (const KeyEntry &entry : mainKeys) {
        if (entry.evdev == evdev)
            return entry.code;
    }
    // The one evdev code in both tables is 96 (Enter), with the stored code 76 in each, so
    // searching the main block first changes no result.
    for (const KeyEntry &entry : keypadKeys) {
        if (entry.evdev == evdev)
            return entry.code;
    }
    return std::nullopt;
}

// `keypad` is a preference and not a filter: Key_5 gives 87 with it and 23 without, while a key
// the keypad table lacks falls through to the main block. Home typed on the keypad without Num
// Lock thus gives 115, the code of the Home key itself.
std::optional<quint16> fromQtKey(int key, bool keypad)
{
    if (keypad) {
        for (const KeyEntry &entry : keypadKeys) {
            if (entry.qtKey == key)
                return entry.code;
        }
    }
    for (const KeyEntry &entry : mainKeys) {
        if (entry.qtKey == key)
            return entry.code;
    }
    // Searched last, so that a key with a row of its own wins: Key_Plus from the keypad has
    // already given 69 above, and only without the keypad flag does it reach this table and give
    // 24, the key of Equal.
    for (const auto &[shifted, code] : shiftedKeys) {
        if (shifted == key)
            return code;
    }
    return std::nullopt;
}

bool isKnown(quint16 code)
{
    for (const KeyEntry &entry : mainKeys) {
        if (entry.code == code)
            return true;
    }
    for (const KeyEntry &entry : keypadKeys) {
        if (entry.code == code)
            return true;
    }
    // The tables have no row with this code; it is only a target in shiftedKeys, so without this
    // test a code that fromQtKey can give would count as unknown.
    return code == clearKey;
}

// Gives the Qt key of a key that is known by name and not by a character: 122 gives Key_F1, but 0
// (the A key) gives 0. The result is also 0 for an unknown code and for the keypad's digits and
// operators, as the keypad table is not searched; keypad Enter is found through its row in the
// main table.
int namedQtKey(quint16 code)
{
    for (const KeyEntry &entry : mainKeys) {
        if (entry.code != code)
            continue;
        // Qt's values from 0x20 to 0xff are Latin-1 characters, while keys such as F1 or Tab lie
        // from 0x01000000 up. Space is within the character range but counts as named.
        const bool typesCharacter = entry.qtKey >= 0x20 && entry.qtKey <= 0xff && entry.qtKey != Qt::Key_Space;
        return typesCharacter ? 0 : entry.qtKey;
    }
    return code == clearKey ? Qt::Key_Clear : 0;
}

} // namespace KeyCodes

std::optional<KeyPress> KeyPress::fromEvent(const QKeyEvent &event)
{
    if (isModifierKey(event.key()))
        return std::nullopt;
    std::optional<quint16> code;
    if (scanCodesAreKeyCodes())
        code = KeyCodes::fromScanCode(event.nativeScanCode());
    // Also reached on X and Wayland when the scan code is in neither table, as with a synthetic
    // event whose scan code is 0.
    if (!code)
        code = KeyCodes::fromQtKey(event.key(), event.modifiers() & Qt::KeypadModifier);
    if (!code)
        return std::nullopt;
    KeyPress press;
    press.keyCode = *code;
    press.modifierFlags = ModifierFlags::fromQt(event.modifiers());
    press.isRepeat = event.isAutoRepeat();
    press.characters = charactersOf(event);
    const QString text = event.text();
    // Differs from `characters`, which is filled for shortcuts too: Ctrl+A has the characters "A"
    // but types no text. Alt is not excluded, so a press with Alt counts as typing when its text
    // prints.
    press.typesText
        = !text.isEmpty() && text.at(0).isPrint() && !(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    return press;
}
