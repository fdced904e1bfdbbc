#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// One member of an archive listing.
struct ArchiveEntry {
    // Its place in the listing, from 0.
    qsizetype id = 0;
    // As the listing gives it, backslashes kept.
    QString name;
    // A ZIP's size column; 0 for the archives bsdtar lists.
    qint64 uncompressedBytes = 0;
    bool isDirectory = false;
    // Could write outside the folder it is unpacked into (unsafeArchiveEntryPaths).
    bool hasUnsafePath = false;

    bool operator==(const ArchiveEntry &) const = default;
};

enum class ArchiveIntegrity { invalid, encrypted, valid };

// What listing and testing one archive found.
struct ArchiveInspection {
    QUrl archiveURL;
    QList<ArchiveEntry> entries;
    qint64 totalUncompressedBytes = 0;
    ArchiveIntegrity integrity = ArchiveIntegrity::invalid;
    // The test's trimmed output for a damaged or encrypted archive.
    QString integrityDetail;
    qsizetype unsafeEntryCount = 0;
};

namespace ArchiveInspector {

// Lists the local archive at `path` and tests it without extracting anything: unzip ("-l" and
// "-tqq") for a name ending in ".zip" in any case, bsdtar ("-tf", twice) for every other. Both
// streams of each run are read in the order written. A failed test is a result (damaged, or
// encrypted when unzip could not get a password); a failed listing throws AppError with the
// tool's text. The test runs beside the listing; once `keepGoing` says no, or the listing fails,
// every tool still running is killed, and a stop throws CancelledError.
// Blocks: run it off the GUI thread.
ArchiveInspection inspectArchive(const QString &path, const std::function<bool()> &keepGoing = {});

} // namespace ArchiveInspector
