/*
 * Turns a server's attributes for one name into a folder entry, with fallbacks for whatever it did
 * not send.
 */
#include "remote/SFTPRemoteItem.h"

#include "core/FileItem.h"

#include <limits>

SFTPRemoteItem makeRemoteItem(const QUrl &url, const SFTPEntryAttributes &attributes)
{
    constexpr quint32 typeMask = 0170000, directoryType = 0040000, linkType = 0120000;
    SFTPRemoteItem item;
    item.url = url;
    item.name = attributes.name;
    if (attributes.permissions) {
        // Mode 0120777 gives type 0120000, a link, and leaves 0777 as the permissions.
        const quint32 type = *attributes.permissions & typeMask;
        item.isDirectory = type == directoryType;
        item.isSymbolicLink = type == linkType;
        item.permissions = *attributes.permissions & 07777;
    } else {
        item.isDirectory = attributes.longName.startsWith(QLatin1Char('d'));
        item.isSymbolicLink = attributes.longName.startsWith(QLatin1Char('l'));
    }
    if (attributes.size) {
        // Capped before the cast: a size of 2^63 or more would otherwise turn negative in the
        // signed field.
        constexpr quint64 largest = std::numeric_limits<qint64>::max();
        item.size = static_cast<qint64>(qMin(*attributes.size, largest));
    }
    item.modificationDate = attributes.modificationTime
        ? QDateTime::fromSecsSinceEpoch(*attributes.modificationTime, Qt::UTC)
        : FileItem::distantPast();
    return item;
}
