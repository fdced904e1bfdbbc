#pragma once

#include "remote/SFTPRemoteItem.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// The upload sidecars this application has made on servers and not yet seen gone. Each is
// recorded on disk before it is created and forgotten once its upload has ended with it removed,
// so that one left behind by a failure, a cut connection or a crash is removed at the next
// session with its server. A replacement's entry also names the file and the old file's hidden
// name before either is made, so that the next session can put one of the two back under the
// file's name before it removes anything (SFTPReplacementRecovery.h). The record is
// "sftp-upload-sidecars.json" in the application folder. GUI thread; the file is read and written
// off it.
class SFTPUploadSidecars {
public:
    struct Entry {
        QString server; // session key
        QString path; // the sidecar's server path
        bool folder = false;
        quint64 sizeBound = 0; // a file sidecar never grows beyond its source's size
        // A replacement's: the file's path, and the old file's hidden name while the two swap
        // (taken only once the sidecar is complete). Empty for a plain upload.
        QString target {};
        QString backup {};

        bool operator==(const Entry &) const = default;
    };

    // `file` empty: the record in the application folder.
    explicit SFTPUploadSidecars(QString file = {});
    ~SFTPUploadSidecars();
    SFTPUploadSidecars(const SFTPUploadSidecars &) = delete;
    SFTPUploadSidecars &operator=(const SFTPUploadSidecars &) = delete;

    // Records `entry` as in use by an upload, on disk before it returns. Never throws: when the
    // record cannot be written, only this process remembers the sidecar.
    QCoro::Task<void> remember(Entry entry);
    // The upload of the sidecar at `path` has ended; it is forgotten when it is `gone`, else
    // left for the next session with `server`. Never throws.
    QCoro::Task<void> release(QString server, QString path, bool gone);
    // The recorded sidecars of `server` that no upload of this process uses.
    QCoro::Task<QList<Entry>> leftOver(QString server);

    // Whether what lstat shows at an entry's path is still the sidecar the entry recorded: named
    // like an upload sidecar, of the same kind (never a link), and a file no larger than its source.
    static bool stillOurs(const Entry &entry, const SFTPEntryAttributes &found);
    // The same, and whole: exactly its source's size (a replacement's sidecar, once its old file
    // was moved aside).
    static bool stillComplete(const Entry &entry, const SFTPEntryAttributes &found);
    // Whether what lstat shows at an entry's backup path may be the old file it recorded: named
    // like a backup, and anything but a folder (the file replaced, or a link that stood for it).
    static bool stillTheBackup(const Entry &entry, const SFTPEntryAttributes &found);

    struct Store; // the file, shared with the reads and writes on the thread pool

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();

    std::shared_ptr<Store> m_store;
    QList<Entry> m_entries;
    QSet<QString> m_inUse; // server + "\n" + path
    bool m_loaded = false;
};
