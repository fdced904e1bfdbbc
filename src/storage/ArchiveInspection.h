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
    // Its size unpacked, as the tool lists it: 0 for a folder, a link or a device, and for a hard
    // link to a member listed before it.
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
    qint64 totalUncompressedBytes = 0; // stops at the largest qint64
    ArchiveIntegrity integrity = ArchiveIntegrity::invalid;
    // The test's trimmed output for a damaged or encrypted archive.
    QString integrityDetail;
    qsizetype unsafeEntryCount = 0;
};

namespace ArchiveInspector {

// Lists the local archive at `path` and tests it without extracting anything: unzip ("-l" and
// "-tqq") for a name ending in ".zip" in any case, bsdtar for every other ("-tf" for the names,
// "-tv" for the sizes, which reads the whole archive and so is the test). A failed test is a
// result (damaged, or encrypted when unzip could not get a password), and so is a bsdtar listing
// cut short after some members: damaged, with those members. A listing that fails with no member
// throws AppError: for a file the tool takes for no archive at all, a sentence that says so;
// otherwise one that names the file, then the tool's text. The test runs beside the listing;
// once `keepGoing` says no, or a listing fails with no member, every tool still running is
// killed; a stop throws CancelledError. Blocks: run it off the GUI thread.
ArchiveInspection inspectArchive(const QString &path, const std::function<bool()> &keepGoing = {});

} // namespace ArchiveInspector
