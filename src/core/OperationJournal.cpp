/*
 * Writes and reads the journal of a recoverable file operation. The line format has a header line
 * with the source paths, followed by update lines that each carry the changeable fields of one
 * item, addressed by its position among those paths. decodeLines makes a pending item per path and
 * replays the updates in order, while decodeDocument reads the older form, a single JSON object
 * holding complete items. Both share journalHead and readItemFields, so a change to a field there
 * affects both formats.
 */
#include "core/OperationJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Both arrays are indexed by enum value and searched to get back to it, so their order must match
// the enumerators. The texts are part of the saved format.
const char *const kindNames[] = { "copy", "move", "trash" };
const char *const stateNames[] = { "pending", "inProgress", "completed", "failed", "skipped" };

// N is taken from the array itself, so the search cannot run past its end. The match is exact:
// "move" is found at position 1, "Move" gives none.
template<typename Enum, size_t N>
std::optional<Enum> enumFromText(const QJsonValue &value, const char *const (&names)[N])
{
    if (!value.isString())
        return std::nullopt;
    const QByteArray text = value.toString().toUtf8();
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i])
            return Enum(i);
    }
    return std::nullopt;
}

// Appends the JSON text of one string, escaped as Qt's JSON writer does: quote, backslash and the
// control characters; the rest as UTF-8. Written here, since a batch of a large operation encodes
// thousands of lines and a JSON document per string costs more than the rest of the line.
void appendQuoted(QByteArray &out, const QString &text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    // The cast to uchar matters where char is signed: the bytes of non-ASCII characters would be
    // negative there and be taken for control characters.
    const auto needsEscape = [](char c) { return c == '"' || c == '\\' || uchar(c) < 0x20; };
    out += '"';
    // Most paths need no escape at all: they go in whole.
    if (std::none_of(utf8.cbegin(), utf8.cend(), needsEscape)) {
        out += utf8;
        out += '"';
        return;
    }
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        // Escaping the line feed also keeps a path that contains one on a single journal line,
        // since decodeLines splits the file at raw line feeds.
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += hexDigits[uchar(c) >> 4];
                out += hexDigits[uchar(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

QByteArray isoText(const QDateTime &date)
{
    // Qt::ISODate has whole seconds only, so milliseconds are lost in a round trip.
    return date.toUTC().toString(Qt::ISODate).toLatin1();
}

// QJsonObject sorts its keys; the lines keep declaration order, so they are put together here, in
// one buffer: thousands of lines are encoded at once.
class LineBuilder {
public:
    // Inserts `json` unchanged, so the caller must pass valid JSON such as a number, a boolean or
    // a finished array.
    LineBuilder &raw(const char *key, const QByteArray &json)
    {
        appendKey(key);
        m_text += json;
        return *this;
    }
    LineBuilder &text(const char *key, const QString &value)
    {
        appendKey(key);
        appendQuoted(m_text, value);
        return *this;
    }
    LineBuilder &optionalText(const char *key, const std::optional<QString> &value)
    {
        // A missing value leaves out the key altogether, which readOptionalText takes as none.
        return value ? text(key, *value) : *this;
    }
    LineBuilder &boolean(const char *key, bool value) { return raw(key, value ? "true" : "false"); }
    // Moves the buffer out, so the builder must not be used afterwards.
    QByteArray finish() { return std::move(m_text += '}'); }

private:
    // Keys are plain ASCII names: nothing to escape.
    void appendKey(const char *key)
    {
        // The buffer starts with "{", so a size of 1 means no key has been written and no comma is
        // due.
        m_text += m_text.size() > 1 ? ",\"" : "\"";
        m_text += key;
        m_text += "\":";
    }

    QByteArray m_text = initialText();
    static QByteArray initialText()
    {
        QByteArray text;
        text.reserve(256);
        text += '{';
        return text;
    }
};

std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Accepts 3.0 but not 2.5. The bound of 1e9 fits a 32-bit int, so the cast below cannot
    // overflow.
    if (number != std::floor(number) || std::abs(number) > 1e9)
        return std::nullopt;
    return int(number);
}

// A present key must hold text; an absent or null key means none. False when the type is wrong.
bool readOptionalText(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<QDateTime> dateOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // A time written with an offset is brought to UTC: 12:00+02:00 becomes 10:00.
    return date.toUTC();
}

std::optional<QUuid> uuidOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
    // fromString returns a null id for malformed text, so this test also catches parse failures.
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<QJsonObject> objectOf(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is not an object, such as an array, is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The fields a line file's header and the older document share; none when one is missing or wrong.
std::optional<FileOperationJournal> journalHead(const QJsonObject &object)
{
    const auto version = integerOf(object.value(QLatin1String("version")));
    const auto id = uuidOf(object.value(QLatin1String("id")));
    const auto kind = enumFromText<RecoverableOperationKind>(object.value(QLatin1String("kind")), kindNames);
    const auto startedAt = dateOf(object.value(QLatin1String("startedAt")));
    if (!version || !id || !kind || !startedAt)
        return std::nullopt;
    // The items stay empty for the caller to fill. Any integer version passes here; only
    // decodeLines compares it.
    return FileOperationJournal { *version, *id, *kind, *startedAt, {} };
}

// The item fields shared by update lines and the older document's items.
bool readItemFields(const QJsonObject &object, RecoverableOperationItem &item)
{
    const QJsonValue replacing = object.value(QLatin1String("replacingExistingDestination"));
    const auto state = enumFromText<RecoverableItemState>(object.value(QLatin1String("state")), stateNames);
    const QJsonValue copied = object.value(QLatin1String("copyCompleted"));
    // copyCompleted may be absent because the encoder writes it only when true; the other two
    // fields are required.
    if (!replacing.isBool() || !state || !(copied.isUndefined() || copied.isBool()))
        return false;
    // A failure can leave `item` partly filled, so callers must discard it when the result is
    // false.
    if (!readOptionalText(object, "destinationPath", item.destinationPath)
        || !readOptionalText(object, "replacedTrashPath", item.replacedTrashPath)
        || !readOptionalText(object, "trashPath", item.trashPath)
        || !readOptionalText(object, "sidecarPath", item.sidecarPath))
        return false;
    item.replacingExistingDestination = replacing.toBool();
    item.state = *state;
    item.copyCompleted = copied.toBool(false);
    return true;
}

} // namespace

QString kindText(RecoverableOperationKind kind)
{
    return QString::fromLatin1(kindNames[int(kind)]);
}

QString stateText(RecoverableItemState state)
{
    return QString::fromLatin1(stateNames[int(state)]);
}

bool FileOperationJournal::hasUnfinishedItems() const
{
    // A journal without items has nothing unfinished and gives false.
    return std::any_of(items.begin(), items.end(), [](const auto &item) { return item.isUnfinished(); });
}

RecoverableOperationItem RecoverableOperationItem::pending(const QString &path)
{
    RecoverableOperationItem item;
    // The header line stores no item ids, so decoding the same line file twice gives its items
    // different ids.
    item.id = QUuid::createUuid();
    item.sourcePath = path;
    return item;
}

JournalUpdate JournalUpdate::of(int index, const RecoverableOperationItem &item)
{
    // The values are matched by position, so their order must follow the members of JournalUpdate.
    // Several neighbours share a type, and swapping them would still compile. The id and source
    // path are left out because updates do not change them.
    return { index, item.destinationPath, item.replacingExistingDestination, item.replacedTrashPath, item.trashPath,
        item.state, item.copyCompleted, item.sidecarPath };
}

namespace OperationJournalFormat {

QString uuidText(const QUuid &id)
{
    // uuidOf reads this form back, as QUuid parses ids without braces and in either letter case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The order of the paths matters: a path's position in this array is the index that later update
// lines refer to. The result contains no line break, so the caller has to separate the lines.
QByteArray encode(const JournalHeader &header)
{
    QByteArray paths = "[";
    for (const QString &path : header.sourcePaths) {
        if (paths.size() > 1)
            paths += ',';
        appendQuoted(paths, path);
    }
    return LineBuilder()
        .raw("version", QByteArray::number(header.version))
        .text("id", uuidText(header.id))
        .text("kind", kindText(header.kind))
        .text("startedAt", QString::fromLatin1(isoText(header.startedAt)))
        .raw("sourcePaths", paths + ']')
        .finish();
}

// Writes the item's full changeable state, not a difference, so the last line for an index is
// enough to describe it.
QByteArray encode(const JournalUpdate &update)
{
    LineBuilder line;
    line.raw("index", QByteArray::number(update.index))
        .optionalText("destinationPath", update.destinationPath)
        .boolean("replacingExistingDestination", update.replacingExistingDestination)
        .optionalText("replacedTrashPath", update.replacedTrashPath)
        .optionalText("trashPath", update.trashPath)
        .text("state", stateText(update.state));
    if (update.copyCompleted)
        line.boolean("copyCompleted", true);
    line.optionalText("sidecarPath", update.sidecarPath);
    return line.finish();
}

std::optional<FileOperationJournal> decodeLines(const QByteArray &bytes)
{
    QList<QByteArray> pieces = bytes.split('\n');
    // A line feed at the end of the file yields an empty last piece, which is no line.
    pieces.removeIf([](const QByteArray &piece) { return piece.isEmpty(); });
    if (pieces.isEmpty())
        return std::nullopt;

    const auto header = objectOf(pieces.first());
    if (!header)
        return std::nullopt;
    std::optional<FileOperationJournal> journal = journalHead(*header);
    const QJsonValue sources = header->value(QLatin1String("sourcePaths"));
    if (!journal || journal->version != 2 || !sources.isArray())
        return std::nullopt;

    for (const QJsonValue &source : sources.toArray()) {
        // Skipping a bad path would shift the positions of those after it and send updates to the
        // wrong items, so the whole file is refused.
        if (!source.isString())
            return std::nullopt;
        journal->items.append(RecoverableOperationItem::pending(source.toString()));
    }

    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const auto line = objectOf(pieces[i]);
        // Unlike the header, a broken update line, for example one cut off while being written, is
        // skipped and the item keeps its earlier state.
        if (!line)
            continue;
        const auto index = integerOf(line->value(QLatin1String("index")));
        RecoverableOperationItem changed;
        // With three source paths, only the indexes 0 to 2 are accepted.
        if (!index || !readItemFields(*line, changed) || *index < 0 || *index >= journal->items.size())
            continue;
        RecoverableOperationItem &item = journal->items[*index];
        // The update replaces the item whole, so id and source path are carried over first. An
        // optional path missing from the line is thereby cleared, even if an earlier line had set
        // it.
        changed.id = item.id;
        changed.sourcePath = item.sourcePath;
        item = changed;
    }
    return journal;
}

std::optional<FileOperationJournal> decodeDocument(const QByteArray &bytes)
{
    const auto document = objectOf(bytes);
    if (!document)
        return std::nullopt;
    std::optional<FileOperationJournal> journal = journalHead(*document);
    const QJsonValue items = document->value(QLatin1String("items"));
    if (!journal || !items.isArray())
        return std::nullopt;

    for (const QJsonValue &value : items.toArray()) {
        // toObject gives an empty object for any other value, so the lookups below are harmless
        // until isObject is checked.
        const QJsonObject object = value.toObject();
        const auto itemID = uuidOf(object.value(QLatin1String("id")));
        const QJsonValue source = object.value(QLatin1String("sourcePath"));
        RecoverableOperationItem item;
        // One faulty item refuses the whole document, whereas decodeLines tolerates faulty
        // updates.
        if (!value.isObject() || !itemID || !source.isString() || !readItemFields(object, item))
            return std::nullopt;
        // Items carry their own ids in this format, so these stay the same from one reading to the
        // next.
        item.id = *itemID;
        item.sourcePath = source.toString();
        journal->items.append(item);
    }
    return journal;
}

} // namespace OperationJournalFormat
