#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct KeyPress;

// One key assignment: the key's code (none: no key assigned), the modifier word and the label
// shown after the modifiers. Two keys are the same key when code and whole modifier word agree;
// the label takes no part.
struct ShortcutKey {
    std::optional<quint16> keyCode;
    quint64 modifierFlagsRawValue = 0;
    QString keyLabel;

    static ShortcutKey unassigned();

    // "none" without a code, else code and modifier word in decimal ("96-0" for F5).
    QString id() const;
    bool isAssigned() const { return keyCode.has_value(); }

    // The compact JSON object {"keyCode":…,"modifierFlagsRawValue":…,"keyLabel":…} ("keyCode" left
    // out without a code).
    QByteArray toJson() const;
    // None unless the document is such an object; a missing or null "keyCode" means no code.
    static std::optional<ShortcutKey> fromJson(const QByteArray &json);
    // The texts older versions stored: "none", "f1" to "f12" and "commandOptionS", matched exactly.
    static std::optional<ShortcutKey> fromLegacyString(const QString &text);

    // The Linux names of the modifiers set in `flags`, in Qt's order, each followed by "+"
    // ("Ctrl+Alt+"); empty without any of the four.
    static QString modifierSymbols(quint64 flags);
    // "None" without a code, else the modifiers and the label ("Ctrl+Alt+S", "F5"); translated.
    QString displayText() const;
    // The label of a pressed key: the name of a named key (Return, F5, Page Up) as Qt shows it,
    // else what the key types, upper-cased, else "Key " and the code.
    static QString label(const KeyPress &press);

    bool operator==(const ShortcutKey &other) const
    {
        return keyCode == other.keyCode && modifierFlagsRawValue == other.modifierFlagsRawValue;
    }
    bool operator!=(const ShortcutKey &other) const { return !(*this == other); }
};

size_t qHash(const ShortcutKey &key, size_t seed = 0);
