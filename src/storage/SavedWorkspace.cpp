/*
 * Turns a workspace record into compact JSON text and reads one back from a parsed value. Writing
 * leaves quoting and escaping to QJsonDocument, one field at a time, and joins the pieces by hand.
 * Reading checks each type before it builds the record. Both directions shift times between the
 * Unix epoch and the reference date.
 */
#include "storage/SavedWorkspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The reference date of the stored times, 2001-01-01 00:00:00 UTC, in Unix seconds.
constexpr double referenceDateSeconds = 978307200.0;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// QJsonObject writes its keys sorted; the stored form keeps the record's order.
QByteArray SavedWorkspace::toJson() const
{
    // A time of 2001-01-01 00:00:01.5 UTC is 978307201500 ms, stored as 978307201.5 - 978307200 =
    // 1.5.
    const std::pair<const char *, QJsonValue> fields[] = { { "id", uuidText(id) }, { "name", name },
        { "leftPath", leftPath }, { "rightPath", rightPath }, { "dualPane", dualPane },
        { "createdAt", double(createdAt.toMSecsSinceEpoch()) / 1000.0 - referenceDateSeconds } };
    QByteArray json = "{";
    for (const auto &[key, value] : fields) {
        if (json.size() > 1)
            json += ',';
        const QByteArray pair
            = QJsonDocument(QJsonArray { QString::fromLatin1(key), value }).toJson(QJsonDocument::Compact);
        // ["key",value] becomes "key":value.
        const qsizetype comma = pair.indexOf("\",");
        // In ["id","AB"] the closing quote and comma are found at 4: mid(1, 4) is the quoted key,
        // and the value starts at 6 and runs 11 - 4 - 3 = 4 characters, which leaves off the last
        // bracket.
        json += pair.mid(1, comma) + ':' + pair.mid(comma + 2, pair.size() - comma - 3);
    }
    return json + '}';
}

std::optional<SavedWorkspace> SavedWorkspace::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue left = object.value(QStringLiteral("leftPath"));
    const QJsonValue right = object.value(QStringLiteral("rightPath"));
    const QJsonValue dual = object.value(QStringLiteral("dualPane"));
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    if (!id.isString() || !name.isString() || !left.isString() || !right.isString() || !dual.isBool()
        || !created.isDouble())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // fromString gives a null id for text that is no UUID.
    if (uuid.isNull())
        return std::nullopt;
    const auto milliseconds = qint64((created.toDouble() + referenceDateSeconds) * 1000.0);
    return SavedWorkspace { uuid, name.toString(), left.toString(), right.toString(), dual.toBool(),
        QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC) };
}
