/*
 * Converts the session records to JSON and back. Encoding is a plain walk over tabs and panes;
 * decoding runs each value through small typed readers that return false instead of substituting a
 * default. A failure inside a pane fails its tab, and decode then drops that tab and goes on,
 * while a failure of the document, version or tab list ends the whole read.
 */
#include "core/SessionSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace {

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

QJsonObject encodePane(const PaneSessionSnapshot &pane)
{
    // These key names are the file format and must match those decodePane asks for: since each key
    // is required there, renaming one on this side alone would make all tabs unreadable.
    return QJsonObject {
        { QStringLiteral("path"), pane.path },
        { QStringLiteral("showHidden"), pane.showHidden },
        { QStringLiteral("showInfoPanel"), pane.showInfoPanel },
        { QStringLiteral("showingThisPC"), pane.showingThisPC },
        { QStringLiteral("viewMode"), viewModeRawValue(pane.viewMode) },
        { QStringLiteral("backPaths"), textArray(pane.backPaths) },
        { QStringLiteral("forwardPaths"), textArray(pane.forwardPaths) },
    };
}

// Strict readers: each returns false when the key is missing or of another JSON type.
bool readText(const QJsonObject &object, const char *key, QString &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readBool(const QJsonObject &object, const char *key, bool &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool readInteger(const QJsonObject &object, const char *key, int &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles. 1.0 passes, 1.5 fails the floor test and 3000000000 fails
    // the range test, which must come before the cast because converting an out-of-range double to
    // int is undefined.
    if (number != std::floor(number) || number < INT_MIN || number > INT_MAX)
        return false;
    out = int(number);
    return true;
}

bool readTexts(const QJsonObject &object, const char *key, QStringList &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return false;
    // One entry that is not text fails the whole list. Entries read before it stay in `out`, so
    // the caller must discard the result on false.
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            return false;
        out << entry.toString();
    }
    return true;
}

bool readUuid(const QJsonObject &object, const char *key, QUuid &out)
{
    QString text;
    if (!readText(object, key, text))
        return false;
    out = QUuid::fromString(text);
    // QUuid::fromString gives a null id for malformed text, so the null test is also the syntax
    // check; a stored null id is refused the same way.
    return !out.isNull();
}

bool decodePane(const QJsonValue &value, PaneSessionSnapshot &pane)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    QString mode;
    // The chain stops at the first failure and leaves the pane partly filled; decodeTab passes the
    // failure on and decode throws the record away.
    if (!readText(object, "path", pane.path) || !readBool(object, "showHidden", pane.showHidden)
        || !readBool(object, "showInfoPanel", pane.showInfoPanel)
        || !readBool(object, "showingThisPC", pane.showingThisPC) || !readText(object, "viewMode", mode)
        || !readTexts(object, "backPaths", pane.backPaths) || !readTexts(object, "forwardPaths", pane.forwardPaths))
        return false;
    const auto viewMode = viewModeFromRawValue(mode);
    if (!viewMode)
        return false;
    pane.viewMode = *viewMode;
    return true;
}

bool decodeTab(const QJsonValue &value, TabSessionSnapshot &tab)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // A missing "left" or "right" yields an undefined value, which decodePane refuses as not being
    // an object.
    return readUuid(object, "id", tab.id) && decodePane(object.value(QLatin1String("left")), tab.left)
        && decodePane(object.value(QLatin1String("right")), tab.right) && readBool(object, "dualPane", tab.dualPane)
        && readInteger(object, "activePane", tab.activePane);
}

} // namespace

namespace SessionFormat {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray encode(const AppSessionSnapshot &snapshot)
{
    QJsonArray tabs;
    for (const TabSessionSnapshot &tab : snapshot.tabs) {
        tabs.append(QJsonObject {
            { QStringLiteral("id"), uuidText(tab.id) },
            { QStringLiteral("left"), encodePane(tab.left) },
            { QStringLiteral("right"), encodePane(tab.right) },
            { QStringLiteral("dualPane"), tab.dualPane },
            { QStringLiteral("activePane"), tab.activePane },
        });
    }
    const QJsonObject root {
        { QStringLiteral("version"), snapshot.version },
        { QStringLiteral("selectedTabID"), uuidText(snapshot.selectedTabID) },
        { QStringLiteral("tabs"), tabs },
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<AppSessionSnapshot> decode(const QByteArray &json, int *unreadableParts)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    AppSessionSnapshot snapshot;
    const QJsonValue tabs = root.value(QLatin1String("tabs"));
    // On this return and the one above, `unreadableParts` is not written, so a caller must look at
    // the optional before the count.
    if (!readInteger(root, "version", snapshot.version) || !tabs.isArray())
        return std::nullopt;
    int unreadable = 0;
    // A lost selection costs no tabs: it is reset to the null id and counted, and reading goes on.
    if (!readUuid(root, "selectedTabID", snapshot.selectedTabID)) {
        snapshot.selectedTabID = QUuid();
        ++unreadable;
    }
    // The order of the stored tabs is kept. With three tabs of which the second lacks "dualPane",
    // and a readable selection, the result holds the first and third and the count is 1.
    for (const QJsonValue &value : tabs.toArray()) {
        TabSessionSnapshot tab;
        if (decodeTab(value, tab))
            snapshot.tabs << tab;
        else
            ++unreadable;
    }
    if (unreadableParts)
        *unreadableParts = unreadable;
    return snapshot;
}

} // namespace SessionFormat
