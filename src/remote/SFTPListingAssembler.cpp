#include "remote/SFTPListingAssembler.h"

#include "core/SFTPAddress.h"
#include "platform/NativeNames.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"

#include <QtConcurrent/QtConcurrentRun>

#include <libssh/sftp.h>

#include <cstring>

namespace {

// Entries per chunk: big enough that a task costs little beside its work, small enough that the
// last chunk, built after the server's last answer, adds little.
constexpr std::size_t chunkSize = 128;

QList<SFTPRemoteItem> buildItems(
    const QUrl &folderURL, const QString &pathPrefix, const std::vector<SFTPListingAssembler::Entry> &entries)
{
    QList<SFTPRemoteItem> items;
    items.reserve(qsizetype(entries.size()));
    for (const SFTPListingAssembler::Entry &attributes : entries) {
        SFTPEntryAttributes entry = entryAttributes(*attributes);
        entry.name = NativeNames::decode(attributes->name);
        // The long name only tells the type when the permissions do not.
        if (!(attributes->flags & SSH_FILEXFER_ATTR_PERMISSIONS))
            entry.longName = QString::fromUtf8(attributes->longname ? attributes->longname : "");
        items.append(makeRemoteItem(SFTPAddress::withServerPath(folderURL, pathPrefix + entry.name), entry));
    }
    return items;
}

} // namespace

SFTPEntryAttributes entryAttributes(const sftp_attributes_struct &found)
{
    SFTPEntryAttributes result;
    if (found.flags & SSH_FILEXFER_ATTR_SIZE)
        result.size = found.size;
    if (found.flags & SSH_FILEXFER_ATTR_ACMODTIME)
        result.modificationTime = found.mtime;
    if (found.flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        result.permissions = found.permissions;
    return result;
}

void SFTPListingAssembler::EntryRelease::operator()(sftp_attributes_struct *entry) const
{
    sftp_attributes_free(entry);
}

SFTPListingAssembler::SFTPListingAssembler(
    const SFTPConnectionRequest &request, const QString &folderPath, bool includeHidden)
    : m_includeHidden(includeHidden)
{
    // The folder's location is built and checked once; each entry only gets its own path.
    const QString folder = SFTPConnectionManager::absolutePath(folderPath);
    m_folderURL = SFTPConnectionManager::remoteURL(request, folder);
    m_pathPrefix = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    m_pending.reserve(chunkSize);
}

// Chunks still being built own their entries and end by themselves.
SFTPListingAssembler::~SFTPListingAssembler() = default;

void SFTPListingAssembler::add(sftp_attributes_struct *entry)
{
    Entry owned(entry);
    const char *name = entry->name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (!m_includeHidden && name[0] == '.'))
        return;
    m_pending.push_back(std::move(owned));
    if (m_pending.size() == chunkSize)
        handOver();
}

void SFTPListingAssembler::handOver()
{
    // Shared rather than moved in: the pool copies what it runs.
    auto entries = std::make_shared<std::vector<Entry>>(std::move(m_pending));
    m_chunks.append(QtConcurrent::run([folderURL = m_folderURL, pathPrefix = m_pathPrefix, entries] {
        return buildItems(folderURL, pathPrefix, *entries);
    }));
    m_pending.clear();
    m_pending.reserve(chunkSize);
}

void SFTPListingAssembler::ended()
{
    if (!m_pending.empty())
        handOver();
}

QList<SFTPRemoteItem> SFTPListingAssembler::finish()
{
    QList<SFTPRemoteItem> last = buildItems(m_folderURL, m_pathPrefix, m_pending);
    m_pending.clear();
    QList<SFTPRemoteItem> items;
    items.reserve(qsizetype(m_chunks.size() * chunkSize) + last.size());
    // A chunk the pool has not started yet is built here instead of waited for.
    for (QFuture<QList<SFTPRemoteItem>> &chunk : m_chunks)
        items.append(chunk.takeResult());
    m_chunks.clear();
    items.append(std::move(last));
    return items;
}
