#include "platform/Settings.h"

#include "platform/AppError.h"
#include "platform/KeptAside.h"
#include "platform/OrderedWrites.h"
#include "platform/SettingsFileWrite.h"
#include "platform/StoredFileWrites.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSettings>

#include <memory>
#include <optional>

namespace {

QSettings openFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(Settings::organization),
        QString::fromLatin1(Settings::application));
}

// One change as QSettings applies it: a value set, or a key (with its group) removed; an empty
// key removed is every key.
struct Change {
    QString key;
    std::optional<QVariant> value;
};

bool isInGroup(const QString &key, const QString &group)
{
    return group.isEmpty() || key == group || (key.startsWith(group) && key.at(group.size()) == QLatin1Char('/'));
}

// The settings of the process, and the changes gathered into the write posted last.
class Store {
public:
    static Store &shared()
    {
        static Store store;
        return store;
    }

    QVariant value(const QString &key, const QVariant &fallback)
    {
        QMutexLocker lock(&m_mutex);
        loadLocked();
        return m_values.value(key, fallback);
    }

    QStringList allKeys()
    {
        QMutexLocker lock(&m_mutex);
        loadLocked();
        return m_values.keys();
    }

    bool contains(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        loadLocked();
        return m_values.contains(key);
    }

    // Changes given together always land in one write.
    void change(const QList<Change> &changes)
    {
        if (changes.isEmpty())
            return;
        QMutexLocker lock(&m_mutex);
        loadLocked();
        for (const Change &change : changes)
            apply(m_values, change);
        // A burst of changes is one write, unless another write was posted since it began or
        // the writes' thread has already taken it: the changes after that go to a write of
        // their own, behind it.
        if (!m_open || OrderedWrites::lastPosted() != m_openNumber) {
            m_open = std::make_shared<QList<Change>>();
            m_openNumber = OrderedWrites::post([this, batch = m_open] { write(batch); });
        }
        m_open->append(changes);
    }

    // After every write so far: what the file holds now.
    void reload()
    {
        OrderedWrites::waitForAll();
        QMutexLocker lock(&m_mutex);
        m_loaded = false;
        loadLocked();
    }

private:
    static void apply(QMap<QString, QVariant> &values, const Change &change)
    {
        if (change.value)
            values.insert(change.key, *change.value);
        else
            values.removeIf([&](const auto &entry) { return isInGroup(entry.key(), change.key); });
    }

    void loadLocked()
    {
        if (m_loaded)
            return;
        const QSettings file = openFile();
        m_values.clear();
        for (const QString &key : file.allKeys())
            m_values.insert(key, file.value(key));
        m_loaded = true;
    }

    // On the writes' thread: the file as it is, with every change not yet written, written whole.
    // The changes of a write that failed are written with the next one.
    void write(const std::shared_ptr<QList<Change>> &batch)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_unwritten.append(*batch);
            if (m_open == batch)
                m_open.reset();
        }
        const QString path = openFile().fileName();
        QMap<QString, QVariant> values = valuesOnDisk(path);
        for (const Change &change : std::as_const(m_unwritten))
            apply(values, change);
        if (const auto version = SettingsFileWrite::replace(path, values)) {
            m_written = Written { *version, std::move(values) };
            m_unwritten.clear();
            StoredFileWrites::shared().reportSuccess(path);
            return;
        }
        m_written.reset();
        const QString reason = SettingsFileWrite::failureReason(path, values);
        qWarning("The settings could not be written to %s: %s", qPrintable(path), qPrintable(reason));
        StoredFileWrites::shared().reportFailure(path, reason);
    }

    // What the file holds: what this process wrote last while the file is still that version,
    // else (another program wrote it since) the file as QSettings reads it.
    QMap<QString, QVariant> valuesOnDisk(const QString &path) const
    {
        try {
            if (m_written && SidecarWrite::versionAt(path) == m_written->version)
                return m_written->values;
        } catch (const AppError &) {
        }
        const QSettings file = openFile();
        QMap<QString, QVariant> values;
        for (const QString &key : file.allKeys())
            values.insert(key, file.value(key));
        return values;
    }

    struct Written {
        SidecarWrite::FileVersion version;
        QMap<QString, QVariant> values;
    };

    QMutex m_mutex;
    bool m_loaded = false;
    QMap<QString, QVariant> m_values;
    std::shared_ptr<QList<Change>> m_open;
    quint64 m_openNumber = 0;
    // The writes' thread's own.
    QList<Change> m_unwritten;
    std::optional<Written> m_written;
};

} // namespace

namespace Settings {

void configureApplication()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(application));
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    // Before anything can write the file again.
    KeptAside::keepUnreadableSettingsAside();
}

QVariant Handle::value(const QString &key, const QVariant &fallback) const
{
    return Store::shared().value(key, fallback);
}

bool Handle::contains(const QString &key) const
{
    return Store::shared().contains(key);
}

QStringList Handle::allKeys() const
{
    return Store::shared().allKeys();
}

void Handle::setValue(const QString &key, const QVariant &value)
{
    Store::shared().change({ { key, value } });
}

void Handle::setValues(const QMap<QString, QVariant> &values)
{
    QList<Change> changes;
    changes.reserve(values.size());
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        changes.append({ entry.key(), entry.value() });
    Store::shared().change(changes);
}

void Handle::remove(const QString &key)
{
    Store::shared().change({ { key, std::nullopt } });
}

void Handle::clear()
{
    Store::shared().change({ { QString(), std::nullopt } });
}

void Handle::sync()
{
    Store::shared().reload();
}

QString Handle::fileName() const
{
    return openFile().fileName();
}

} // namespace Settings
