#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The POSIX shell scripts that pack and unpack archives on an SFTP server. They are a protocol
// with the server: their text, the tools they try and in what order, and the status markers they
// print last are fixed. Every path and name goes in through shellQuote, and names as "./name" or
// after "--", so nothing a server or a file name holds can change what a script does. Each script
// ends with a printf, so the remote shell's own status is 0; the outcome is read from the marker.
//
// Status numbers: 0 success; 127 the folder cannot be entered or no tool is there; 17 the
// extraction target exists and replacing was not asked for; 1 a move while replacing failed; any
// other number is a tool's own exit status.
namespace RemoteArchiveScripts {

inline const QString zipStatusMarker = QStringLiteral("__CORVALENT_ZIP_STATUS:");

// The markers of one extraction, all made from its one UUID (upper case, with hyphens).
struct ExtractionMarkers {
    explicit ExtractionMarkers(const QString &uuid);
    QString listStart; // "__CORVALENT_ARCHIVE_LIST_<UUID>_START__"
    QString listStatus; // "__CORVALENT_ARCHIVE_LIST_<UUID>_STATUS:"
    QString extractStatus; // "__CORVALENT_ARCHIVE_EXTRACT_<UUID>_STATUS:"
};

// What an extraction works on, beside the archive in `folderPath`.
struct ExtractionNames {
    QString folderPath;
    QString archiveName; // "backup.tar.gz"
    QString baseName; // "backup" of "backup.tar.gz": the folder the content ends in
    QString uuid;
    bool zip = false; // the ZIP ladder (unzip, bsdtar, python3); tar otherwise
    QString temporaryName() const; // ".<base>.corvalent-extract-<UUID>"
    QString backupName() const; // ".<base>.corvalent-backup-<UUID>"
};

// Packs `itemNames` of `folderPath` into `archiveName` there with zip -q -r -y; nothing of the
// run but the finished archive stays.
QString zipCreation(const QString &folderPath, const QString &archiveName, const QStringList &itemNames);
// Prints the list start marker, the archive's entry paths one per line, then its status.
QString listing(const ExtractionNames &names, const ExtractionMarkers &markers);
// Unpacks into the temporary folder, then moves it to the base name: aside an existing item
// first when `replace` (restored when the move fails), else status 17. The archive is never
// changed; the temporary folder never outlives a failure.
QString extraction(const ExtractionNames &names, const ExtractionMarkers &markers, bool replace);

// The status printed after the last `marker` in `output`: the leading decimal digits of what
// follows it; none when there are none or they do not read as a number.
std::optional<int> status(const QString &output, const QString &marker);
// The entry paths between the last list start marker and the status marker after it, split at
// every kind of line break, empty lines dropped; none when either marker is missing (a listing
// cut short, for example).
std::optional<QStringList> listedEntries(const QString &output, const ExtractionMarkers &markers);

} // namespace RemoteArchiveScripts
