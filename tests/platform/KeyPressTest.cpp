/*
 * Feeds hand-built Qt key events to KeyPress::fromEvent and checks the key code, modifier flags,
 * text and repeat mark that come out. One table goes from Qt keys to codes and a second from X
 * scan codes to the same codes. The last test covers what depends on the modifiers held. The tests
 * share no state, so they can run in any order.
 */
#include "platform/KeyPress.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// An event built this way carries a native scan code of 0, so the code has to come from the Qt key
// and the modifiers. The result is empty when the event is not a press that has a code.
std::optional<KeyPress> pressOf(
    int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {}, bool repeat = false)
{
    return KeyPress::fromEvent(QKeyEvent(QEvent::KeyPress, key, modifiers, text, repeat));
}

} // namespace

TEST(KeyPress, QtKeysMapToTheStoredCodes)
{
    const struct {
        int key;
        // Part of the lookup, not only of the flags: Qt::Key_1 gives 83 with KeypadModifier and 18
        // without it.
        Qt::KeyboardModifiers modifiers;
        quint16 code;
    } cases[] = {
        { Qt::Key_F5, Qt::NoModifier, 96 },
        { Qt::Key_F2, Qt::NoModifier, 120 },
        { Qt::Key_F10, Qt::NoModifier, 109 },
        { Qt::Key_F12, Qt::NoModifier, 111 },
        { Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, 1 },
        { Qt::Key_A, Qt::NoModifier, 0 },
        { Qt::Key_K, Qt::ControlModifier, 40 },
        { Qt::Key_Space, Qt::NoModifier, 49 },
        { Qt::Key_Return, Qt::NoModifier, 36 },
        { Qt::Key_Enter, Qt::KeypadModifier, 76 },
        { Qt::Key_Backtab, Qt::ShiftModifier, 48 }, // Shift+Tab is still the Tab key
        { Qt::Key_Exclam, Qt::ShiftModifier, 18 }, // Shift+1 on a US layout
        { Qt::Key_Less, Qt::ShiftModifier, 43 }, // Shift+comma
        { Qt::Key_1, Qt::KeypadModifier, 83 }, // the keypad's own 1
        { Qt::Key_1, Qt::NoModifier, 18 },
        { Qt::Key_Delete, Qt::NoModifier, 117 },
        { Qt::Key_Up, Qt::NoModifier, 126 },
    };
    for (const auto &c : cases) {
        const std::optional<KeyPress> press = pressOf(c.key, c.modifiers);
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(press) << c.key;
        EXPECT_EQ(press->keyCode, c.code) << c.key;
        EXPECT_TRUE(KeyCodes::isKnown(c.code));
    }
    // Modifiers alone are not presses of a key.
    for (int modifier :
        { Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_CapsLock, Qt::Key_Super_L })
        EXPECT_FALSE(pressOf(modifier, Qt::ShiftModifier)) << modifier;
    EXPECT_FALSE(pressOf(Qt::Key_MediaPlay)) << "no code stands for it";
    EXPECT_FALSE(KeyCodes::isKnown(55)) << "the left command key: a modifier";
}

TEST(KeyPress, ScanCodesNameThePhysicalKey)
{
    // X key codes are evdev codes + 8; the key's place counts, not what the layout types there.
    const struct {
        quint32 scanCode;
        // Optional because 0 is a real code, that of A, and so cannot also stand for "no key".
        std::optional<quint16> code;
    } cases[] = {
        { 38, 0 }, // evdev 30: A (Q on an AZERTY layout)
        { 71, 96 }, // F5
        { 65, 49 }, // Space
        { 104, 76 }, // keypad Enter
        { 118, 114 }, // Insert, where Help is
        { 50, std::nullopt }, // left Shift
        { 0, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyCodes::fromScanCode(c.scanCode), c.code) << c.scanCode;
}

TEST(KeyPress, ModifiersRepeatsAndTypedText)
{
    const std::optional<KeyPress> sidebar
        = pressOf(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("s"));
    ASSERT_TRUE(sidebar);
    // Control is stored as command and Alt as option. The event brings the text "s", yet with
    // these held it does not count as typing, and the second modifier means command is not alone.
    EXPECT_EQ(sidebar->modifierFlags, ModifierFlags::command | ModifierFlags::option);
    EXPECT_FALSE(sidebar->typesText);
    EXPECT_FALSE(sidebar->isCommandAlone());

    const std::optional<KeyPress> meta = pressOf(Qt::Key_X, Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->modifierFlags, ModifierFlags::control | ModifierFlags::shift | ModifierFlags::numericPad);
    // The keypad flag is dropped here, so Meta+Shift+keypad compares equal to Meta+Shift, while
    // toQt still gives back all three from the full flags.
    EXPECT_EQ(meta->deviceIndependentFlags(), ModifierFlags::control | ModifierFlags::shift);
    EXPECT_EQ(ModifierFlags::toQt(meta->modifierFlags), Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier);

    const std::optional<KeyPress> capital = pressOf(Qt::Key_H, Qt::ShiftModifier, QStringLiteral("H"));
    ASSERT_TRUE(capital);
    EXPECT_TRUE(capital->typesText);
    EXPECT_EQ(capital->characters, QStringLiteral("H"));

    // Control+A arrives with the control character U+0001 as its text, which must not be taken for
    // typed text.
    const std::optional<KeyPress> selectAll = pressOf(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    ASSERT_TRUE(selectAll);
    EXPECT_TRUE(selectAll->isCommandAlone());
    EXPECT_FALSE(selectAll->typesText);

    const std::optional<KeyPress> held = pressOf(Qt::Key_F5, Qt::NoModifier, {}, true);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isRepeat);
}
