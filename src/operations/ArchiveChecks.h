#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

// The checks that keep an archive from writing outside the folder chosen for it: its listing is
// judged before anything is unpacked, and the unpacked tree is walked afterwards.

// What the listings of one archive say. `unsafeEntries` holds the entry paths that would land
// outside their folder (unsafeArchiveEntryPaths), exactly as bsdtar lists them (it writes line
// breaks and bytes that are not UTF-8 as escapes such as "\n" and "\377"), or the one placeholder
// "the archive listing could not be read" when there is no listing; empty means safe.
// `expandedBytes` is what the entries take on a disk, each counted in whole 4 KiB blocks (at least
// one, as a folder or an empty file takes one too), none when the verbose listing failed.
struct ArchiveExamination {
    QStringList unsafeEntries;
    std::optional<qint64> expandedBytes;
    // There was no listing: the archive is damaged, or not one bsdtar reads.
    bool unreadable() const;
};

// The sentence for an archive without a listing.
QString unreadableArchiveText();

// Lists the archive twice side by side (names, and sizes with numeric owners so that no owner
// name can shift the columns). Blocks until both listings end; never throws. When `keepGoing`
// says no meanwhile (it is asked every few milliseconds), both are killed and the listing counts
// as unreadable.
ArchiveExamination examineArchive(const QString &archivePath, const std::function<bool()> &keepGoing = {});

// The names check alone, off the GUI thread.
QCoro::Task<QStringList> archiveUnsafeEntries(QUrl archive);
// Both checks, off the GUI thread.
QCoro::Task<ArchiveExamination> examineArchiveDetached(QUrl archive, std::function<bool()> keepGoing = {});

// The unsafe entries of a names listing (`bsdtar -tf`): the placeholder when it failed.
QStringList unsafeEntriesOfListing(int status, const QString &text);

// The translated placeholder of a listing that could not be read.
QString unreadableListingText();

// Bytes free for an unprivileged writer on the file system holding `folder` (or, while it does not
// exist, its nearest existing parent); none when it cannot be told.
std::optional<qint64> freeBytesAt(const QString &folder);

// When `expandedBytes` and the free bytes are known and the contents need more: the sentence
// that says so.
std::optional<QString> spaceShortage(const std::optional<qint64> &expandedBytes, const std::optional<qint64> &free);

// What a tree was unpacked for: a refusal names it ("Archive browsing was blocked because …",
// "Extraction was blocked because …").
enum class UnpackedFor { browsing, extraction };

// Walks the unpacked tree at `root` (links not followed) and throws ArchiveBrowseError at the first
// entry that must not stay: a symbolic link whose target, followed component by component from
// the link's folder (through the links it meets, each resolved the same way), leads outside
// `root`, or a chain of links longer than the system follows; or a device node, pipe or socket,
// which no archive may plant in a user's folder. A folder of the tree that cannot be opened throws
// ArchiveBrowseError "The extracted archive could not be inspected."; an entry that cannot be read
// throws AppError with the system's text. Blocks for the length of the walk.
void validateExtractedTree(const QUrl &root, UnpackedFor purpose);
