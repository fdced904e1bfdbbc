/*
 * Converts a vault record to JSON and back. Reading is strict and gives either a complete record
 * or none, so callers never meet a half-filled one.
 */
#include "vault/VaultRecord.h"

#include "core/StoredDates.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

// QUuid writes lower case, and braces by default, which would make 38 characters; both are changed
// here.
QString VaultRecord::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject VaultRecord::toJson() const
{
    return {
        { QStringLiteral("id"), idText() },
        { QStringLiteral("name"), name },
        { QStringLiteral("imagePath"), imagePath },
        { QStringLiteral("createdAt"), StoredDates::seconds(createdAt) },
        { QStringLiteral("usesKeychainUnlock"), usesKeychainUnlock },
    };
}

std::optional<VaultRecord> VaultRecord::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue imagePath = object.value(QLatin1String("imagePath"));
    const QJsonValue createdAt = object.value(QLatin1String("createdAt"));
    const QJsonValue usesKeychainUnlock = object.value(QLatin1String("usesKeychainUnlock"));
    // Only types are checked: an empty name or path passes, and additional members are ignored.
    if (!id.isString() || !name.isString() || !imagePath.isString() || !createdAt.isDouble()
        || !std::isfinite(createdAt.toDouble()) || !usesKeychainUnlock.isBool())
        return std::nullopt;
    VaultRecord record;
    record.id = QUuid::fromString(id.toString());
    // fromString also accepts the braced form, so the length test limits the input to 32 digits
    // and 4 hyphens. The null test catches malformed text and the all-zero id. Lower case is
    // accepted, though idText() writes upper.
    if (id.toString().size() != 36 || record.id.isNull())
        return std::nullopt;
    record.name = name.toString();
    record.imagePath = imagePath.toString();
    record.createdAt = StoredDates::fromSeconds(createdAt.toDouble());
    record.usesKeychainUnlock = usesKeychainUnlock.toBool();
    return record;
}
