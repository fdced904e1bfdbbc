/*
 * Keeps a JSON record of upload sidecars on servers, so that a later session can find those an
 * earlier one left. The list in memory is loaded on first use; remember() and release() change it
 * and then write it out whole, while leftOver() filters it by server and by what is in use. Reads
 * and writes run on the thread pool and share a Store, whose mutex and generation numbers keep the
 * newest state on disk. The static checks at the end compare an entry with what a server shows,
 * before recovery moves or removes anything.
 */
#include "remote/SFTPUploadSidecars.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <mutex>

#include <sys/stat.h>

namespace {

QString useKey(const QString &server, const QString &path)
{
    return server + QLatin1Char('\n') + path;
}

QJsonObject toJson(const SFTPUploadSidecars::Entry &entry)
{
    // The size goes in as decimal text: a JSON number held as a double is exact only up to 2^53,
    // and this one is a quint64.
    QJsonObject object {
        { QStringLiteral("server"), entry.server },
        { QStringLiteral("path"), entry.path },
        { QStringLiteral("folder"), entry.folder },
        { QStringLiteral("sizeBound"), QString::number(entry.sizeBound) },
    };
    // Absent for a plain upload, as in the records written before replacements had them.
    if (!entry.backup.isEmpty()) {
        object.insert(QStringLiteral("target"), entry.target);
        object.insert(QStringLiteral("backup"), entry.backup);
    }
    return object;
}

// One malformed entry is dropped, never the whole record.
std::optional<SFTPUploadSidecars::Entry> fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    SFTPUploadSidecars::Entry entry;
    entry.server = object.value(QStringLiteral("server")).toString();
    entry.path = object.value(QStringLiteral("path")).toString();
    entry.folder = object.value(QStringLiteral("folder")).toBool();
    bool numeric = false;
    // A missing size, or one stored as a number, gives an empty string here, so the conversion
    // fails and the entry is dropped below.
    entry.sizeBound = object.value(QStringLiteral("sizeBound")).toString().toULongLong(&numeric);
    entry.target = object.value(QStringLiteral("target")).toString();
    entry.backup = object.value(QStringLiteral("backup")).toString();
    if (entry.server.isEmpty() || !entry.path.startsWith(QLatin1Char('/')) || !numeric)
        return std::nullopt;
    // Either name marks a replacement, which then needs both as absolute paths: a target of "/a/f"
    // without a backup is dropped.
    const bool replacement = !entry.target.isEmpty() || !entry.backup.isEmpty();
    if (replacement
        && (entry.folder || !entry.target.startsWith(QLatin1Char('/')) || !entry.backup.startsWith(QLatin1Char('/'))))
        return std::nullopt;
    return entry;
}

} // namespace

// The file, and the newest state written to it: saves run on the thread pool and may finish out
// of order, so an older state never overwrites a newer one.
struct SFTPUploadSidecars::Store {
    QString file;
    std::mutex mutex;
    quint64 written = 0;
    quint64 generation = 0; // GUI thread
};

namespace {

// Built outside the coroutines: GCC 12 mishandles lambdas made inside a co_await expression.
std::function<QList<SFTPUploadSidecars::Entry>()> readRecord(std::shared_ptr<SFTPUploadSidecars::Store> store)
{
    // The lambda holds its own reference, so the Store outlives an SFTPUploadSidecars destroyed
    // while the pool still works on it.
    return [store] {
        std::lock_guard lock(store->mutex);
        if (store->file.isEmpty())
            store->file = AppPaths::applicationFolder() + QStringLiteral("/sftp-upload-sidecars.json");
        QFile file(store->file);
        QList<SFTPUploadSidecars::Entry> entries;
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject()) {
            // Kept aside for a person to look at; a new record starts empty.
            QFile::rename(store->file,
                store->file + QStringLiteral(".unreadable.")
                    + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")));
            return entries;
        }
        for (const QJsonValue &value : document.object().value(QStringLiteral("sidecars")).toArray())
            if (const std::optional<SFTPUploadSidecars::Entry> entry = fromJson(value))
                entries.append(*entry);
        return entries;
    };
}

std::function<void()> writeRecord(
    std::shared_ptr<SFTPUploadSidecars::Store> store, QByteArray contents, quint64 generation)
{
    return [store, contents, generation] {
        std::lock_guard lock(store->mutex);
        // Each save carries the whole list, so skipping loses nothing: once generation 5 is
        // written, a late 4 returns without touching the file.
        if (generation < store->written)
            return;
        if (store->file.isEmpty())
            store->file = AppPaths::applicationFolder() + QStringLiteral("/sftp-upload-sidecars.json");
        SidecarWrite::replaceContents(
            store->file, QStringLiteral("write"), contents, std::nullopt, SidecarWrite::SidecarRecord::unrecorded);
        // Reached only when the write did not throw, so a failed newer save does not block an
        // older one still waiting.
        store->written = generation;
    };
}

} // namespace

SFTPUploadSidecars::SFTPUploadSidecars(QString file)
    : m_store(std::make_shared<Store>())
{
    m_store->file = std::move(file);
}

SFTPUploadSidecars::~SFTPUploadSidecars() = default;

QCoro::Task<void> SFTPUploadSidecars::load()
{
    if (m_loaded)
        co_return;
    QCoro::Task<QList<Entry>> reading = awaitDetached(readRecord(m_store));
    const QList<Entry> read = co_await std::move(reading);
    // Another caller may have loaded meanwhile.
    if (!m_loaded) {
        // Assigning a second time would drop entries that remember() appended since the first load
        // finished.
        m_entries = read;
        m_loaded = true;
    }
}

QCoro::Task<void> SFTPUploadSidecars::save()
{
    // No suspension lies between building the list and raising the generation, so a higher number
    // means a later state.
    QJsonArray array;
    for (const Entry &entry : std::as_const(m_entries))
        array.append(toJson(entry));
    const QByteArray contents
        = QJsonDocument(QJsonObject { { QStringLiteral("version"), 1 }, { QStringLiteral("sidecars"), array } })
              .toJson();
    QCoro::Task<void> writing = awaitDetached(writeRecord(m_store, contents, ++m_store->generation));
    co_await std::move(writing);
}

QCoro::Task<void> SFTPUploadSidecars::remember(Entry entry)
{
    // Marked before the first co_await, so that a leftOver() running during the load does not
    // return this sidecar. The mark stays even when saving fails, until release().
    m_inUse.insert(useKey(entry.server, entry.path));
    try {
        QCoro::Task<void> loading = load();
        co_await std::move(loading);
        if (!m_entries.contains(entry))
            m_entries.append(entry);
        QCoro::Task<void> saving = save();
        co_await std::move(saving);
    } catch (const AppError &error) {
        qWarning("An upload sidecar could not be recorded: %s", qPrintable(error.message()));
    }
}

QCoro::Task<void> SFTPUploadSidecars::release(QString server, QString path, bool gone)
{
    m_inUse.remove(useKey(server, path));
    if (!gone)
        co_return;
    try {
        QCoro::Task<void> loading = load();
        co_await std::move(loading);
        const qsizetype before = m_entries.size();
        m_entries.removeIf([&](const Entry &entry) { return entry.server == server && entry.path == path; });
        if (m_entries.size() == before)
            co_return;
        QCoro::Task<void> saving = save();
        co_await std::move(saving);
    } catch (const AppError &) {
        // Left in the record: the next session finds it gone and forgets it then.
    }
}

QCoro::Task<QList<SFTPUploadSidecars::Entry>> SFTPUploadSidecars::leftOver(QString server)
{
    try {
        QCoro::Task<void> loading = load();
        co_await std::move(loading);
    } catch (const AppError &) {
        co_return {};
    }
    // A copy, so the caller can await release() for each entry while m_entries shrinks.
    QList<Entry> found;
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.server == server && !m_inUse.contains(useKey(entry.server, entry.path)))
            found.append(entry);
    co_return found;
}

namespace {

// ".<name>.corvalent-<purpose>-<UUID>", the UUID in upper case.
QRegularExpression hiddenNameForm(QLatin1StringView purpose)
{
    // DotMatchesEverythingOption is needed because a server's file name may contain a line break,
    // which a plain dot would not match.
    return QRegularExpression(QStringLiteral("^\\..*\\.corvalent-") + purpose
            + QStringLiteral("-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"),
        QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool SFTPUploadSidecars::stillOurs(const Entry &entry, const SFTPEntryAttributes &found)
{
    static const QRegularExpression sidecarName = hiddenNameForm(QLatin1StringView("upload"));
    if (!sidecarName.match(PathNames::lastComponent(entry.path)).hasMatch() || !found.permissions)
        return false;
    if (entry.folder)
        return S_ISDIR(*found.permissions);
    // An interrupted upload is still ours: with a bound of 1000, a file of 400 bytes passes and
    // one of 1200 does not. An unreported size fails too.
    return S_ISREG(*found.permissions) && found.size && *found.size <= entry.sizeBound;
}

bool SFTPUploadSidecars::stillComplete(const Entry &entry, const SFTPEntryAttributes &found)
{
    // The size may be dereferenced only because stillOurs() has already required one for a file,
    // so the order of the tests matters.
    return !entry.folder && stillOurs(entry, found) && *found.size == entry.sizeBound;
}

bool SFTPUploadSidecars::stillTheBackup(const Entry &entry, const SFTPEntryAttributes &found)
{
    static const QRegularExpression backupName = hiddenNameForm(QLatin1StringView("backup"));
    // Size is not compared, since the entry keeps the size of the new contents and not that of the
    // old file.
    return backupName.match(PathNames::lastComponent(entry.backup)).hasMatch() && found.permissions
        && !S_ISDIR(*found.permissions);
}
