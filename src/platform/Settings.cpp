#include "platform/Settings.h"

#include "platform/AppError.h"
#include "platform/KeptAside.h"
#include "platform/OrderedWrites.h"
#include "platform/StoredFileWrites.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>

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

// QSettings says only that the file could not be written. The system's reason comes from its
// steps taken again: opening the file to change it (refused when the file may not be written), and
// writing a file of its size beside it (refused when the folder may not be written or the disk
// is full).
QString writeFailureReason(const QString &path)
{
    QFile file(path);
    QByteArray contents;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString();
        contents = file.readAll();
    }
    QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    contents.append(QByteArray(4096, '\n'));
    if (probe.write(contents) != contents.size() || !probe.flush())
        return probe.errorString();
    if (::fsync(probe.handle()) != 0)
        return systemErrorText(errno);
    return QCoreApplication::translate("Settings", "the reason is not known");
}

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

    // On the writes' thread: the changes of one write, then one sync of the file. The changes of
    // a sync that failed stay with QSettings (its cache of the file), which writes them with the
    // next one.
    void write(const std::shared_ptr<QList<Change>> &batch)
    {
        QList<Change> changes;
        {
            QMutexLocker lock(&m_mutex);
            changes = *batch;
            if (m_open == batch)
                m_open.reset();
        }
        QSettings file = openFile();
        for (const Change &change : std::as_const(changes)) {
            if (change.value)
                file.setValue(change.key, *change.value);
            else if (change.key.isEmpty())
                file.clear();
            else
                file.remove(change.key);
        }
        file.sync();
        if (file.status() == QSettings::NoError) {
            StoredFileWrites::shared().reportSuccess(file.fileName());
            return;
        }
        const QString reason = writeFailureReason(file.fileName());
        qWarning("The settings could not be written to %s: %s", qPrintable(file.fileName()), qPrintable(reason));
        StoredFileWrites::shared().reportFailure(file.fileName(), reason);
    }

    QMutex m_mutex;
    bool m_loaded = false;
    QMap<QString, QVariant> m_values;
    std::shared_ptr<QList<Change>> m_open;
    quint64 m_openNumber = 0;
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
