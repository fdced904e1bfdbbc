#include "storage/DuplicateScan.h"

#include "core/FileDigests.h"
#include "platform/CancelledError.h"
#include "platform/LocalTreeWalk.h"
#include "platform/ParallelWork.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace {

// One file on the disk with all the paths that name it.
struct DiskFile {
    dev_t device = 0;
    ino_t inode = 0;
    QStringList paths;
    QString digest;
};

// The files of one size, each disk file once.
using SizeClass = std::vector<DiskFile>;

std::map<qint64, SizeClass> filesBySize(const QString &folder, std::stop_token stop)
{
    std::map<qint64, SizeClass> bySize;
    // Where each file with more than one link went, by device and inode.
    QHash<std::pair<dev_t, ino_t>, qsizetype> linked;
    LocalTreeWalk::Visitor visitor;
    visitor.entry = [&](const QString &path, const struct stat &info) {
        if (!S_ISREG(info.st_mode) || info.st_size <= 0)
            return;
        SizeClass &files = bySize[qint64(info.st_size)];
        if (info.st_nlink > 1) {
            const std::pair<dev_t, ino_t> key { info.st_dev, info.st_ino };
            if (const auto known = linked.constFind(key); known != linked.cend()) {
                files[std::size_t(*known)].paths << path;
                return;
            }
            linked.insert(key, qsizetype(files.size()));
        }
        files.push_back({ info.st_dev, info.st_ino, { path }, {} });
    };
    visitor.unreadable = [](const QString &, int) {};
    visitor.keepGoing = [&] { return !stop.stop_requested(); };
    LocalTreeWalk::walk(folder, visitor);
    if (stop.stop_requested())
        throw CancelledError();
    return bySize;
}

// Digests every file of `files` at once, on the parallel-work pool; the first failure stops the
// others at their next read and is thrown.
void digestInParallel(std::vector<DiskFile *> &files, qint64 byteCount, std::stop_token stop)
{
    std::stop_source failed;
    std::stop_callback forward(stop, [&] { failed.request_stop(); });
    std::mutex guard;
    std::exception_ptr failure;
    forEachInParallel(files, [&](DiskFile *file) {
        if (failed.stop_requested())
            return;
        try {
            file->digest
                = sha256HexDigestOfStart(QUrl::fromLocalFile(file->paths.first()), byteCount, failed.get_token());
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

} // namespace

namespace DuplicateScan {

QList<DuplicateGroup> findDuplicates(const QString &folder, std::stop_token stop)
{
    std::map<qint64, SizeClass> bySize = filesBySize(folder, stop);

    // The start of every file whose size another path shares; a file no longer than the start is
    // whole by then.
    std::vector<DiskFile *> starts;
    for (auto &[size, files] : bySize) {
        const bool alike = files.size() > 1 || files.front().paths.size() > 1;
        for (DiskFile &file : files) {
            if (alike)
                starts.push_back(&file);
        }
    }
    digestInParallel(starts, startBytes, stop);

    struct Candidates {
        qint64 size;
        std::vector<DiskFile *> files;
    };
    std::vector<Candidates> alike;
    std::vector<DiskFile *> wholes;
    for (auto &[size, files] : bySize) {
        std::vector<DiskFile *> members;
        for (DiskFile &file : files) {
            if (!file.digest.isEmpty())
                members.push_back(&file);
        }
        for (auto &sharing : sharedDigests(members)) {
            if (!mayHoldDuplicates(sharing))
                continue;
            if (size > startBytes)
                wholes.insert(wholes.end(), sharing.begin(), sharing.end());
            alike.push_back({ size, std::move(sharing) });
        }
    }
    digestInParallel(wholes, std::numeric_limits<qint64>::max(), stop);

    QList<DuplicateGroup> groups;
    for (const Candidates &candidates : alike) {
        const QHash<QString, std::vector<DiskFile *>> byDigest = sharedDigests(candidates.files);
        for (auto each = byDigest.cbegin(); each != byDigest.cend(); ++each) {
            if (mayHoldDuplicates(each.value()))
                groups << duplicateGroupOf(each.key(), candidates.size, each.value());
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
