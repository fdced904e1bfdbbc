#pragma once

#include "remote/SFTPRemoteItem.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

struct SFTPConnectionRequest;
struct sftp_attributes_struct;

// The size, modification time and permissions of an entry, each only when the server sent it.
SFTPEntryAttributes entryAttributes(const sftp_attributes_struct &found);

// Turns the entries of a folder listing into SFTPRemoteItems, in the server's order, without
// "." and ".." and, unless `includeHidden`, without names starting with ".".
//
// The server answers a listing in batches of about 100 names, one round trip each, and the next
// batch is only asked for once the last one has been taken. Building the items (a location, a
// name and a date each) on the session's worker would add to every round trip; full chunks are
// built on the thread pool instead, while the worker waits for the server. Only the last chunk
// is built by the caller of finish(), so a small folder never leaves the worker.
class SFTPListingAssembler {
public:
    // Throws invalidAddress when the folder's location cannot be formed.
    SFTPListingAssembler(const SFTPConnectionRequest &request, const QString &folderPath, bool includeHidden);
    ~SFTPListingAssembler();
    SFTPListingAssembler(const SFTPListingAssembler &) = delete;
    SFTPListingAssembler &operator=(const SFTPListingAssembler &) = delete;

    // Takes over one entry as libssh returned it.
    void add(sftp_attributes_struct *entry);
    // Once the last entry is in: the items not yet handed to the pool go there too, so that a
    // caller listing many folders builds them while it waits for the others.
    void ended();
    // Every item added so far; waits for the chunks still being built.
    QList<SFTPRemoteItem> finish();

    struct EntryRelease {
        void operator()(sftp_attributes_struct *entry) const;
    };
    using Entry = std::unique_ptr<sftp_attributes_struct, EntryRelease>;

private:
    void handOver();

    QUrl m_folderURL;
    QString m_pathPrefix;
    bool m_includeHidden;
    std::vector<Entry> m_pending;
    QList<QFuture<QList<SFTPRemoteItem>>> m_chunks;
};
