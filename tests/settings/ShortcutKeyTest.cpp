/*
 * Pins down the fixed texts and rules that stored and displayed shortcuts depend on: the action
 * names and their order, key equality, the JSON form, the older text form, and the labels shown to
 * the user. The tests work on plain values and need neither settings nor a manager. Most run a
 * table of cases through one function, and the refused inputs matter as much as the accepted ones,
 * because a value that parses here is taken as a valid key elsewhere. As equality leaves out the
 * label, labels are compared in checks of their own.
 */
#include "settings/ShortcutKey.h"
#include "settings/ShortcutAction.h"

#include "platform/KeyPress.h"

#include <QKeyEvent>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The default label is arbitrary; it serves the cases where the label must not affect the result.
ShortcutKey labelledKey(std::optional<quint16> code, quint64 flags, const char *label = "X")
{
    return { code, flags, QString::fromUtf8(label) };
}

} // namespace

TEST(ShortcutAction, TwentyOneCasesInTheirOrderWithTheirTexts)
{
    QStringList raw;
    for (ShortcutAction action : ShortcutActions::allCases) {
        raw << ShortcutActions::rawValue(action);
        // Reading a name back must give the same action, so no two actions can share a raw value.
        EXPECT_EQ(ShortcutActions::fromRawValue(raw.last()), action);
    }
    // One joined text checks spelling, order and number together. The order is more than
    // presentation: it decides which action keeps a key that is stored twice, and which is tried
    // first for a key press.
    EXPECT_EQ(raw.join(u','),
        QStringLiteral("copy,paste,move,delete,cut,rename,refresh,newFolder,newTextFile,showOperationCenter,"
                       "showProcessViewer,connectToServer,showNetworkLocations,toggleHiddenFiles,toggleSidebar,"
                       "toggleCommandBar,openSettings,dualPane,swapPanes,quickLook,openSFTPTerminal"));
    // Names are matched exactly: a capital, the C++ spelling with the underscore, a leading blank
    // and an empty text are all refused.
    for (const char *text : { "Copy", "delete_", " copy", "" })
        EXPECT_FALSE(ShortcutActions::fromRawValue(QString::fromLatin1(text))) << text;

    // A sample of the actions with their texts, symbol and colour. Colours given as fractions are
    // compared as fractions: QColor keeps 16 bits for each channel, so 0.76 is not equal to 194,
    // the nearest 8-bit value.
    const struct {
        ShortcutAction action;
        const char *title;
        const char *detail;
        const char *symbol;
        QColor color;
    } rows[] = {
        { ShortcutAction::copy, "Copy", "Copy selected files to the clipboard", "doc.on.doc", QColor(31, 139, 255) },
        { ShortcutAction::delete_, "Delete", "Move selected files to Trash", "trash", QColor(255, 75, 111) },
        { ShortcutAction::newFolder, "New Folder", "Create a new folder immediately", "folder.badge.plus",
            QColor::fromRgbF(1.0f, 0.76f, 0.18f) },
        { ShortcutAction::newTextFile, "New Text File", "Create a new UTF-8 text file", "doc.badge.plus",
            QColor::fromRgbF(0.33f, 0.58f, 1.0f) },
        { ShortcutAction::toggleHiddenFiles, "Toggle Hidden Files", "Show or hide hidden files", "eye.slash",
            QColor::fromRgbF(0.42f, 0.42f, 0.56f) },
        { ShortcutAction::dualPane, "Toggle Dual Pane", "Show or hide the second file pane", "rectangle.split.2x1",
            QColor(151, 71, 255) },
        { ShortcutAction::showProcessViewer, "Show Process Viewer", "Show running processes and their resource use",
            "waveform.path.ecg", QColor(22, 207, 235) },
        { ShortcutAction::openSFTPTerminal, "Open SFTP Terminal",
            "Open an SSH terminal for the active SFTP folder (available only while connected)", "terminal.fill",
            QColor(24, 214, 198) },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ShortcutActions::title(row.action), QString::fromUtf8(row.title));
        EXPECT_EQ(ShortcutActions::detail(row.action), QString::fromUtf8(row.detail));
        EXPECT_EQ(ShortcutActions::systemImage(row.action), QString::fromUtf8(row.symbol));
        EXPECT_EQ(ShortcutActions::color(row.action), row.color) << row.title;
    }
}

// Equality takes the code and the full modifier word, including bits that matching against a key
// press ignores. That is why two actions can hold keys that differ only in caps lock.
TEST(ShortcutKey, SameKeyMeansSameCodeAndWholeModifierWord)
{
    const ShortcutKey f5 = labelledKey(96, 0, "F5");
    const struct {
        ShortcutKey other;
        bool same;
    } cases[] = {
        { labelledKey(96, 0, "another label"), true },
        { labelledKey(96, ModifierFlags::shift), false },
        { labelledKey(96, ModifierFlags::capsLock), false }, // the whole word counts here, unlike in matching
        { labelledKey(std::nullopt, 0), false },
        { labelledKey(97, 0), false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(f5 == c.other, c.same) << c.other.id().toStdString();
        // Equal keys must have equal hashes, or a QSet would keep both. Unequal keys may share a
        // hash, so nothing is checked for them.
        if (c.same) {
            EXPECT_EQ(qHash(f5), qHash(c.other));
        }
    }
    EXPECT_EQ(labelledKey(std::nullopt, 0), ShortcutKey::unassigned());
    // Modifiers count even when there is no code, so this is not the same as the unassigned key,
    // although id() gives "none" for both.
    EXPECT_NE(labelledKey(std::nullopt, 0), labelledKey(std::nullopt, ModifierFlags::shift));
    // Three keys go in and two remain, since the second F5 differs from the first in its label
    // alone.
    EXPECT_EQ(
        QSet<ShortcutKey>({ f5, labelledKey(96, 0, "F5 again"), labelledKey(96, ModifierFlags::shift) }).size(), 2);

    EXPECT_EQ(f5.id(), QStringLiteral("96-0"));
    // The id is the code and the modifier word in decimal: 0x180000 is 1048576 + 524288 = 1572864.
    EXPECT_EQ(labelledKey(1, 0x180000).id(), QStringLiteral("1-1572864"));
    EXPECT_EQ(labelledKey(std::nullopt, ModifierFlags::shift).id(), QStringLiteral("none"));
    EXPECT_EQ(ShortcutKey::unassigned().keyLabel, QStringLiteral("None"));
}

TEST(ShortcutKey, JsonFormRoundTripsAndRefusesOtherShapes)
{
    EXPECT_EQ(
        labelledKey(96, 0, "F5").toJson(), QByteArray(R"({"keyCode":96,"modifierFlagsRawValue":0,"keyLabel":"F5"})"));
    // A key without a code leaves the field out and does not write null.
    EXPECT_EQ(ShortcutKey::unassigned().toJson(), QByteArray(R"({"modifierFlagsRawValue":0,"keyLabel":"None"})"));
    // The three cover a key with modifiers, a label that has to be escaped in JSON, and a key with
    // no code.
    for (const ShortcutKey &original :
        { labelledKey(1, 0x180000, "S"), labelledKey(39, 0, "\""), ShortcutKey::unassigned() }) {
        const std::optional<ShortcutKey> back = ShortcutKey::fromJson(original.toJson());
        ASSERT_TRUE(back) << original.toJson().toStdString();
        EXPECT_EQ(*back, original);
        EXPECT_EQ(back->keyLabel, original.keyLabel);
    }

    // Reading accepts null for the code as well as a missing field. The other two fields are kept
    // as given: 131072 is 0x20000, the Shift bit.
    const std::optional<ShortcutKey> withoutCode
        = ShortcutKey::fromJson(R"({"keyCode":null,"modifierFlagsRawValue":131072,"keyLabel":"Q"})");
    ASSERT_TRUE(withoutCode);
    EXPECT_FALSE(withoutCode->keyCode);
    EXPECT_EQ(withoutCode->modifierFlagsRawValue, ModifierFlags::shift);
    EXPECT_EQ(withoutCode->keyLabel, QStringLiteral("Q"));

    // One fault in each text: a missing field, a number written as text, 70000 above the 16-bit
    // limit of 65535, a fraction, a negative word, a label that is a number, an array, and text
    // that is not JSON. None is repaired or rounded.
    for (const char *bad : {
             R"({"keyCode":96,"keyLabel":"F5"})",
             R"({"keyCode":96,"modifierFlagsRawValue":0})",
             R"({"keyCode":"96","modifierFlagsRawValue":0,"keyLabel":"F5"})",
             R"({"keyCode":70000,"modifierFlagsRawValue":0,"keyLabel":"F5"})",
             R"({"keyCode":9.5,"modifierFlagsRawValue":0,"keyLabel":"F5"})",
             R"({"keyCode":96,"modifierFlagsRawValue":-1,"keyLabel":"F5"})",
             R"({"keyCode":96,"modifierFlagsRawValue":0,"keyLabel":5})",
             R"([96,0,"F5"])",
             "f5",
         })
        EXPECT_FALSE(ShortcutKey::fromJson(bad)) << bad;
}

TEST(ShortcutKey, LegacyTextsMatchExactly)
{
    // Codes for F1 to F12 in that order, listed one by one because they follow no sequence; number
    // - 1 is the index, so F5 finds 96.
    const quint16 codes[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    for (int number = 1; number <= 12; ++number) {
        const std::optional<ShortcutKey> legacy = ShortcutKey::fromLegacyString(QStringLiteral("f%1").arg(number));
        ASSERT_TRUE(legacy);
        EXPECT_EQ(*legacy, labelledKey(codes[number - 1], 0));
        EXPECT_EQ(legacy->keyLabel, QStringLiteral("F%1").arg(number));
    }
    EXPECT_EQ(ShortcutKey::fromLegacyString(QStringLiteral("none")), ShortcutKey::unassigned());
    // The one legacy text here with modifiers. It becomes code 1 with the Ctrl and Alt bits.
    const std::optional<ShortcutKey> sidebar = ShortcutKey::fromLegacyString(QStringLiteral("commandOptionS"));
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(*sidebar, labelledKey(1, 0x180000));
    EXPECT_EQ(sidebar->keyLabel, QStringLiteral("S"));
    // No trimming, no change of case and no number outside 1 to 12.
    for (const char *text : { "F5", " f5", "f13", "f0", "commandoptionS", "None", "" })
        EXPECT_FALSE(ShortcutKey::fromLegacyString(QString::fromLatin1(text))) << text;
}

TEST(ShortcutKey, TextsNameTheModifiersTheLinuxWay)
{
    // The command bit is shown as Ctrl and the option bit as Alt, so 0x180000 reads Ctrl+Alt.
    EXPECT_EQ(labelledKey(1, 0x180000, "S").displayText(), QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(labelledKey(96, 0, "F5").displayText(), QStringLiteral("F5"));
    EXPECT_EQ(ShortcutKey::unassigned().displayText(), QStringLiteral("None"));
    // Caps lock, keypad and function bits are not shown.
    EXPECT_EQ(labelledKey(96, ModifierFlags::capsLock | ModifierFlags::numericPad | ModifierFlags::function, "F5")
                  .displayText(),
        QStringLiteral("F5"));
    EXPECT_EQ(ShortcutKey::modifierSymbols(ModifierFlags::capsLock), QString());
    // The order of the names is fixed, whatever bits are set, and each name brings its own plus
    // sign so that the key label can follow directly.
    EXPECT_EQ(ShortcutKey::modifierSymbols(ModifierFlags::mask), QStringLiteral("Meta+Ctrl+Alt+Shift+"));
    EXPECT_EQ(
        ShortcutKey::modifierSymbols(ModifierFlags::shift | ModifierFlags::command), QStringLiteral("Ctrl+Shift+"));
}

TEST(ShortcutKey, LabelsOfPressedKeys)
{
    // The label cannot be taken from the event's text alone: Ctrl+K delivers the control character
    // 0x0b, and Enter and Return both deliver a carriage return. Letters are shown as capitals,
    // the shifted sign as itself, and a keypad digit without any prefix.
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        const char *label;
    } cases[] = {
        { Qt::Key_K, Qt::ControlModifier, "\x0b", "K" },
        { Qt::Key_S, Qt::AltModifier | Qt::ControlModifier, "s", "S" },
        { Qt::Key_Space, Qt::NoModifier, " ", "Space" },
        { Qt::Key_Enter, Qt::KeypadModifier, "\r", "Enter" },
        { Qt::Key_Return, Qt::NoModifier, "\r", "Return" },
        { Qt::Key_F5, Qt::NoModifier, "", "F5" },
        { Qt::Key_PageUp, Qt::NoModifier, "", "PgUp" },
        { Qt::Key_Delete, Qt::NoModifier, "", "Del" },
        { Qt::Key_Exclam, Qt::ShiftModifier, "!", "!" },
        { Qt::Key_5, Qt::KeypadModifier, "5", "5" },
    };
    for (const auto &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, QString::fromLatin1(c.text));
        // Goes through the same conversion from a Qt event that gives KeyPress its fields, so the
        // label is tested on a converted press and not on one filled in by hand.
        const std::optional<KeyPress> press = KeyPress::fromEvent(event);
        ASSERT_TRUE(press) << c.label;
        EXPECT_EQ(ShortcutKey::label(*press), QString::fromUtf8(c.label));
    }
    // With nothing but a code to go by, the label falls back to the number, so the key still has a
    // text that can be shown.
    KeyPress unnamed;
    unnamed.keyCode = 10;
    EXPECT_EQ(ShortcutKey::label(unnamed), QStringLiteral("Key 10"));
}
