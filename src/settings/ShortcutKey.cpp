/*
 * Converts a key assignment between its in-memory form, its stored texts and the text a user
 * reads. toJson and fromJson are the two halves of one format, while fromLegacyString accepts a
 * small fixed set of plain words. Display text is built from the code and modifiers through Qt,
 * with keyLabel supplying the last part. Equality and hashing look at code and modifier word
 * alone, so a label may change without changing the key.
 */
#include "settings/ShortcutKey.h"

#include "platform/KeyPress.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>

#include <cmath>
#include <limits>

namespace {

// A JSON number that is a whole number in [0, max].
std::optional<quint64> wholeNumber(const QJsonValue &value, double max)
{
    // A missing field arrives here as an undefined value and is refused like any other non-number.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Checked before the cast, as converting an out-of-range double to an integer is undefined.
    // With max 65535, 96 passes, while 96.5, -1 and 65536 are refused.
    if (number < 0 || number > max || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<quint64>(number);
}

} // namespace

ShortcutKey ShortcutKey::unassigned()
{
    return { std::nullopt, 0, QStringLiteral("None") };
}

QString ShortcutKey::id() const
{
    if (!keyCode)
        return QStringLiteral("none");
    return QStringLiteral("%1-%2").arg(*keyCode).arg(modifierFlagsRawValue);
}

QByteArray ShortcutKey::toJson() const
{
    // Written by hand: the fields keep this order, which QJsonObject (sorted keys) would not.
    QByteArray json("{");
    if (keyCode)
        json += "\"keyCode\":" + QByteArray::number(*keyCode) + ',';
    json += "\"modifierFlagsRawValue\":" + QByteArray::number(modifierFlagsRawValue) + ',';
    // QJsonDocument takes only an array or object at the top, so the label is escaped inside a
    // one-element array and the brackets are cut off: ["S"] becomes "S".
    const QByteArray label = QJsonDocument(QJsonArray { keyLabel }).toJson(QJsonDocument::Compact);
    json += "\"keyLabel\":" + label.mid(1, label.size() - 2) + '}';
    return json;
}

std::optional<ShortcutKey> ShortcutKey::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ShortcutKey key;
    const QJsonValue code = object.value(QLatin1String("keyCode"));
    // A code that is present but invalid refuses the whole document instead of passing as "no
    // key".
    if (!code.isUndefined() && !code.isNull()) {
        const std::optional<quint64> number = wholeNumber(code, std::numeric_limits<quint16>::max());
        if (!number)
            return std::nullopt;
        key.keyCode = static_cast<quint16>(*number);
    }
    // Doubles hold every modifier word that has ever been stored (the bits end below 2^24).
    const std::optional<quint64> flags = wholeNumber(object.value(QLatin1String("modifierFlagsRawValue")), 9.0e15);
    const QJsonValue label = object.value(QLatin1String("keyLabel"));
    if (!flags || !label.isString())
        return std::nullopt;
    key.modifierFlagsRawValue = *flags;
    key.keyLabel = label.toString();
    return key;
}

std::optional<ShortcutKey> ShortcutKey::fromLegacyString(const QString &text)
{
    if (text == QLatin1String("none"))
        return unassigned();
    if (text == QLatin1String("commandOptionS"))
        return ShortcutKey { KeyCodes::s, ModifierFlags::command | ModifierFlags::option, QStringLiteral("S") };
    // Indexed by function key number less one, since the codes follow no order: "f5" matches at
    // index 4 and gives 96.
    static const quint16 functionKeys[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    for (int index = 0; index < 12; ++index) {
        if (text == QStringLiteral("f%1").arg(index + 1))
            return ShortcutKey { functionKeys[index], 0, QStringLiteral("F%1").arg(index + 1) };
    }
    return std::nullopt;
}

QString ShortcutKey::modifierSymbols(quint64 flags)
{
    // Qt names the modifiers, translated, in its own order; the key after them is dropped.
    const QString withKey = QKeySequence(QKeyCombination(ModifierFlags::toQt(flags & ModifierFlags::mask), Qt::Key_A))
                                .toString(QKeySequence::NativeText);
    // The placeholder key shows as one character, so "Ctrl+Alt+A" leaves "Ctrl+Alt+" and a bare
    // "A" leaves nothing.
    return withKey.chopped(1);
}

QString ShortcutKey::displayText() const
{
    if (!keyCode)
        return QCoreApplication::translate("ShortcutKey", "None");
    return modifierSymbols(modifierFlagsRawValue & ModifierFlags::mask) + keyLabel;
}

QString ShortcutKey::label(const KeyPress &press)
{
    // Named keys go first; Return would otherwise be labelled by what it types or by its bare
    // code.
    if (const int named = KeyCodes::namedQtKey(press.keyCode))
        return QKeySequence(named).toString(QKeySequence::NativeText);
    if (!press.characters.isEmpty())
        return press.characters.toUpper();
    return QStringLiteral("Key %1").arg(press.keyCode);
}

size_t qHash(const ShortcutKey &key, size_t seed)
{
    // The label must stay out: keys equal under operator== have to hash alike.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, key.keyCode.has_value());
    if (key.keyCode)
        seed = combine(seed, *key.keyCode);
    return combine(seed, key.modifierFlagsRawValue);
}
