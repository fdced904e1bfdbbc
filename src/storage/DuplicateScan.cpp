#include "storage/DuplicateScan.h"

#include "core/FileDigests.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/FileAccess.h"
#include "platform/LocalTreeWalk.h"
#include "platform/NativeNames.h"
#include "platform/ParallelWork.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// One file on the disk with all the paths that name it.
struct DiskFile {
    dev_t device = 0;
    ino_t inode = 0;
    QStringList paths;
    // Over the bytes read so far: the start, and for some files the rest.
    Sha256Stream stream;
    qint64 streamed = 0;
    QString digest; // of the start, then of the whole content once that is known
};

// The files of one size, each disk file once.
using SizeClass = std::vector<DiskFile>;

std::map<qint64, SizeClass> filesBySize(const QString &folder, std::stop_token stop)
{
    std::map<qint64, SizeClass> bySize;
    // Where each file went, by device and inode: its size class and its place there. A file is met
    // again under a hard link, or under a second path through a bind mount with one link; one that
    // grows meanwhile is met under another size, and stays with the size it was first met with.
    QHash<std::pair<dev_t, ino_t>, std::pair<qint64, std::size_t>> known;
    LocalTreeWalk::Visitor visitor;
    visitor.entry = [&](const QString &path, const struct stat &info) {
        if (!S_ISREG(info.st_mode))
            return;
        const std::pair<dev_t, ino_t> key { info.st_dev, info.st_ino };
        if (const auto met = known.constFind(key); met != known.cend()) {
            // More paths than links are names met again through a mount: removing one would
            // remove the file.
            QStringList &paths = bySize.at(met->first)[met->second].paths;
            if (paths.size() < qsizetype(info.st_nlink))
                paths << path;
            return;
        }
        if (info.st_size <= 0)
            return;
        SizeClass &files = bySize[qint64(info.st_size)];
        known.insert(key, { qint64(info.st_size), files.size() });
        files.push_back({ info.st_dev, info.st_ino, { path }, {}, 0, {} });
    };
    visitor.unreadable = [](const QString &, int) {};
    visitor.keepGoing = [&] { return !stop.stop_requested(); };
    LocalTreeWalk::walk(folder, visitor);
    if (stop.stop_requested())
        throw CancelledError();
    return bySize;
}

// Runs `work` on every element of `items` at once on the parallel-work pool; the first failure
// stops the others at their next read (through the token `work` is given) and is thrown.
template<typename Item, typename Work> void runInParallel(std::vector<Item> &items, std::stop_token stop, Work work)
{
    std::stop_source failed;
    std::stop_callback forward(stop, [&] { failed.request_stop(); });
    std::mutex guard;
    std::exception_ptr failure;
    forEachInParallel(items, [&](Item &item) {
        if (failed.stop_requested())
            return;
        try {
            work(item, failed.get_token());
        } catch (...) {
            const std::lock_guard lock(guard);
            if (!failure)
                failure = std::current_exception();
            failed.request_stop();
        }
    });
    if (stop.stop_requested())
        throw CancelledError();
    if (failure)
        std::rethrow_exception(failure);
}

// Reads on to the end of the file and takes the digest of the whole.
void digestTheRest(DiskFile &file, std::stop_token stop)
{
    file.streamed += file.stream.updateFromFile(
        file.paths.first(), file.streamed, std::numeric_limits<qint64>::max(), std::move(stop));
    file.digest = file.stream.hexDigest();
}

// Files of one size that may share their content, all read up to the same point.
struct FileSet {
    qint64 size = 0;
    std::vector<DiskFile *> files;
};

// Part of a set: its first file is read on and digested, the others of the batch are read beside it
// and compared byte for byte, so a set of copies costs one digest and one read of each file.
struct ContentBatch {
    DiskFile *representative = nullptr;
    // Where every file of the set stands. Taken before the batches run: the first batch moves the
    // representative's stream on while the others still read from here.
    qint64 start = 0;
    bool digestsRepresentative = false; // the first batch of a set does, the others only compare
    // The digest is needed even when no other of this batch turns out alike: the representative
    // has several links, or another batch of its set may find its copies.
    bool digestNeeded = false;
    std::vector<DiskFile *> others;
    std::vector<char> alike; // per other: its bytes are the representative's
};

// Open files at once per batch: a set of thousands of copies is split so that descriptors last.
constexpr std::size_t batchSize = 16;

// Fills `buffer` from the file's position with up to `size` bytes; fewer only at its end.
std::size_t readUpTo(const UniqueFd &file, char *buffer, std::size_t size, const QString &path)
{
    std::size_t filled = 0;
    while (filled < size) {
        const std::size_t count = FileAccess::readChunk(file, buffer + filled, size - filled, path);
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

UniqueFd openAt(const QString &path, qint64 offset)
{
    UniqueFd file = FileAccess::openForReading(path);
    if (offset > 0 && ::lseek(file.get(), offset, SEEK_SET) < 0)
        throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
    return file;
}

void compareBatch(ContentBatch &batch, std::stop_token stop)
{
    DiskFile &representative = *batch.representative;
    const qint64 start = batch.start;
    const QString &path = representative.paths.first();
    const UniqueFd source = openAt(path, start);
    std::vector<UniqueFd> others;
    batch.alike.assign(batch.others.size(), 1);
    for (std::size_t i = 0; i < batch.others.size(); ++i) {
        others.push_back(openAt(batch.others[i]->paths.first(), start));
        if (batch.others[i]->streamed != start)
            batch.alike[i] = 0;
    }
    thread_local const auto ours = std::make_unique_for_overwrite<char[]>(digestChunkSize);
    thread_local const auto theirs = std::make_unique_for_overwrite<char[]>(digestChunkSize);
    for (;;) {
        if (stop.stop_requested())
            throw CancelledError();
        // Once nothing can be alike, the rest of the representative is read only for its digest.
        if (std::find(batch.alike.begin(), batch.alike.end(), 1) == batch.alike.end()
            && !(batch.digestsRepresentative && batch.digestNeeded))
            return;
        const std::size_t count = readUpTo(source, ours.get(), digestChunkSize, path);
        if (batch.digestsRepresentative) {
            representative.stream.update(ours.get(), count);
            representative.streamed += qint64(count);
        }
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (!batch.alike[i])
                continue;
            // At the end one byte more shows whether the other file goes on.
            const std::size_t wanted = count > 0 ? count : 1;
            const std::size_t read = readUpTo(others[i], theirs.get(), wanted, batch.others[i]->paths.first());
            batch.alike[i] = count > 0 ? read == count && std::memcmp(ours.get(), theirs.get(), count) == 0 : read == 0;
        }
        if (count == 0)
            break;
    }
    if (batch.digestsRepresentative)
        representative.digest = representative.stream.hexDigest();
}

// The files of `files` whose digests another file shares, by digest.
QHash<QString, std::vector<DiskFile *>> sharedDigests(const std::vector<DiskFile *> &files)
{
    QHash<QString, std::vector<DiskFile *>> byDigest;
    for (DiskFile *file : files)
        byDigest[file->digest].push_back(file);
    return byDigest;
}

DuplicateGroup duplicateGroupOf(const QString &digest, qint64 size, const std::vector<DiskFile *> &files)
{
    QStringList paths;
    for (const DiskFile *file : files)
        paths << file->paths;
    std::sort(paths.begin(), paths.end());
    DuplicateGroup group { digest, {}, size, qsizetype(files.size()) };
    for (const QString &path : std::as_const(paths))
        group.files << QUrl::fromLocalFile(path);
    return group;
}

// A set of files that could still share their content: several disk files, or one with several
// links.
bool mayHoldDuplicates(const std::vector<DiskFile *> &files)
{
    return files.size() > 1 || (files.size() == 1 && files.front()->paths.size() > 1);
}

// Each set's first file against the others, read on from where their streams stand: the first
// with the files alike with it make a group; the files that differ from it are returned as sets
// where they may still pair among themselves.
std::vector<FileSet> groupWithFirsts(
    const std::vector<FileSet> &sets, QList<DuplicateGroup> &groups, std::stop_token stop)
{
    std::vector<ContentBatch> batches;
    for (const FileSet &set : sets) {
        const qsizetype others = qsizetype(set.files.size()) - 1;
        const bool severalBatches = others > qsizetype(batchSize);
        for (qsizetype from = 0; from == 0 || from < others; from += qsizetype(batchSize)) {
            ContentBatch batch { set.files.front(), set.files.front()->streamed, from == 0,
                severalBatches || set.files.front()->paths.size() > 1, {}, {} };
            batch.others.assign(set.files.begin() + 1 + from,
                set.files.begin() + 1 + std::min<qsizetype>(from + qsizetype(batchSize), others));
            batches.push_back(std::move(batch));
        }
    }
    runInParallel(batches, stop, compareBatch);

    std::unordered_set<const DiskFile *> alikeWithFirst;
    for (const ContentBatch &batch : batches) {
        for (std::size_t i = 0; i < batch.others.size(); ++i) {
            if (batch.alike[i])
                alikeWithFirst.insert(batch.others[i]);
        }
    }
    std::vector<FileSet> rests;
    for (const FileSet &set : sets) {
        FileSet first { set.size, { set.files.front() } };
        FileSet rest { set.size, {} };
        for (auto file = set.files.begin() + 1; file != set.files.end(); ++file)
            (alikeWithFirst.contains(*file) ? first : rest).files.push_back(*file);
        if (mayHoldDuplicates(first.files))
            groups << duplicateGroupOf(first.files.front()->digest, set.size, first.files);
        if (mayHoldDuplicates(rest.files))
            rests.push_back(std::move(rest));
    }
    return rests;
}

// Digests the start of every file of `sets` and splits the sets by it: what is no longer than the
// start is grouped by then, the longer sets are returned.
std::vector<FileSet> splitByStart(const std::vector<FileSet> &sets, QList<DuplicateGroup> &groups, std::stop_token stop)
{
    std::vector<DiskFile *> files;
    for (const FileSet &set : sets)
        files.insert(files.end(), set.files.begin(), set.files.end());
    runInParallel(files, stop, [](DiskFile *file, std::stop_token token) {
        file->streamed
            = file->stream.updateFromFile(file->paths.first(), 0, DuplicateScan::startBytes, std::move(token));
        file->digest = file->stream.hexDigest();
    });
    std::vector<FileSet> longer;
    for (const FileSet &set : sets) {
        for (auto &sharing : sharedDigests(set.files)) {
            if (!mayHoldDuplicates(sharing))
                continue;
            if (set.size > DuplicateScan::startBytes)
                longer.push_back({ set.size, std::move(sharing) });
            else
                groups << duplicateGroupOf(sharing.front()->digest, set.size, sharing);
        }
    }
    return longer;
}

} // namespace

namespace DuplicateScan {

QList<DuplicateGroup> findDuplicates(const QString &folder, std::stop_token stop)
{
    std::map<qint64, SizeClass> bySize = filesBySize(folder, stop);
    std::vector<FileSet> sets;
    for (auto &[size, files] : bySize) {
        if (files.size() > 1 || files.front().paths.size() > 1) {
            FileSet set { size, {} };
            for (DiskFile &file : files)
                set.files.push_back(&file);
            sets.push_back(std::move(set));
        }
    }

    // Most sets of one size are copies of their first file, found in one pass. Files that differ
    // from it go by the digest of their start, then once more against a first file, and the
    // files still left are digested whole: each file is read at most three times, however many
    // different files share a size.
    QList<DuplicateGroup> groups;
    const std::vector<FileSet> differing = groupWithFirsts(sets, groups, stop);
    const std::vector<FileSet> sameStart = splitByStart(differing, groups, stop);
    const std::vector<FileSet> rests = groupWithFirsts(sameStart, groups, stop);
    std::vector<DiskFile *> restFiles;
    for (const FileSet &set : rests)
        restFiles.insert(restFiles.end(), set.files.begin(), set.files.end());
    runInParallel(
        restFiles, stop, [](DiskFile *file, std::stop_token token) { digestTheRest(*file, std::move(token)); });
    for (const FileSet &set : rests) {
        const QHash<QString, std::vector<DiskFile *>> byDigest = sharedDigests(set.files);
        for (auto each = byDigest.cbegin(); each != byDigest.cend(); ++each) {
            if (mayHoldDuplicates(each.value()))
                groups << duplicateGroupOf(each.key(), set.size, each.value());
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        if (a.reclaimableBytes() != b.reclaimableBytes())
            return a.reclaimableBytes() > b.reclaimableBytes();
        return a.id < b.id;
    });
    return groups;
}

} // namespace DuplicateScan
