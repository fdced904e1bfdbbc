/*
 * Keeps the colour tags in memory as a map from encoded URL to raw tag text and mirrors it to the
 * settings. The constructor loads the map, lookups read only memory, and setTag changes the map,
 * writes it out whole and then signals.
 */
#include "core/FileTagStore.h"

#include "core/StoredSettingsValue.h"
#include "platform/Settings.h"

FileTagStore::FileTagStore(QObject *parent)
    : QObject(parent)
{
    Settings::Handle settings = Settings::open();
    const QVariantMap stored = StoredSettingsValue::readMap(settings, QString::fromLatin1(key));
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // An entry skipped here also leaves the settings at the next save, which writes only
        // m_values.
        if (it.value().typeId() == QMetaType::QString)
            m_values.insert(it.key(), it.value().toString());
    }
}

FileTagStore &FileTagStore::shared()
{
    static FileTagStore *instance = new FileTagStore;
    return *instance;
}

QString FileTagStore::keyFor(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<FileTag> FileTagStore::tag(const QUrl &url) const
{
    const auto it = m_values.constFind(keyFor(url));
    if (it == m_values.constEnd())
        return std::nullopt;
    // Text from an unknown tag gives none here, yet stays in the map and is saved again.
    return FileTags::fromRawValue(*it);
}

void FileTagStore::setTag(std::optional<FileTag> tag, const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (tag)
            m_values.insert(keyFor(url), FileTags::rawValue(*tag));
        else
            m_values.remove(keyFor(url));
    }
    QVariantMap stored;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        stored.insert(it.key(), it.value());
    // One write and one signal cover the whole list of URLs; receivers run after the save.
    Settings::open().setValue(QString::fromLatin1(key), stored);
    Q_EMIT valuesChanged();
}

#include "moc_FileTagStore.cpp"
