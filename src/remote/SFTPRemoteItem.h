#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

// One entry of a remote folder.
struct SFTPRemoteItem {
    QUrl url;
    QString name; // exactly as the server sent it
    bool isDirectory = false;
    bool isSymbolicLink = false;
    qint64 size = 0;
    QDateTime modificationDate; // FileItem::distantPast() when the server sent no times
    std::optional<quint32> permissions; // mode & 07777; absent when the server sent none

    bool operator==(const SFTPRemoteItem &) const = default;
};
// Every member may be moved in memory as it is, so a growing list reallocates in place.
Q_DECLARE_TYPEINFO(SFTPRemoteItem, Q_RELOCATABLE_TYPE);

// What the server said about one name, before it becomes an item.
struct SFTPEntryAttributes {
    QString name;
    QString longName; // the "ls -l" style line of the name reply
    std::optional<quint64> size;
    std::optional<qint64> modificationTime; // seconds since the epoch
    std::optional<quint32> permissions; // with the file-type bits
};

// The item for `attributes` at `url`. The type comes from the file-type bits when permissions
// were sent, else from the first letter of the long name; a link is never a folder.
SFTPRemoteItem makeRemoteItem(const QUrl &url, const SFTPEntryAttributes &attributes);
