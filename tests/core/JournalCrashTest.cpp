// Kills the real copy, move and Trash jobs, each running a small tree in a helper process, at every
// point where a crash can fall (after each file-system call: journal lines, Trash reservations,
// every entry a copy makes or a removal takes away), then lets a new recovery roll the operation
// back from the journal alone, and compares what is on disk with what was there before.
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "operations/TrashJob.h"
#include "platform/AppPaths.h"
#include "platform/DetachedTask.h"
#include "platform/Trash.h"

#include "support/TestSupport.h"
#include "support/TrashlessMount.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Manifest = QMap<QString, QString>;

// Every entry below `root`: files by sha256, mode and modification time; folders by mode; links
// by target. The root's own entry is left out (its times change whenever items come and go).
Manifest manifestOf(const QString &root)
{
    Manifest manifest;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info { };
        ::lstat(QFile::encodeName(path).constData(), &info);
        QString entry;
        if (S_ISLNK(info.st_mode)) {
            char target[4096] = {};
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
            entry = QStringLiteral("link ") + QFile::decodeName(QByteArray(target, int(std::max<ssize_t>(length, 0))));
        } else if (S_ISDIR(info.st_mode)) {
            entry = QStringLiteral("folder %1").arg(info.st_mode & 07777, 0, 8);
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entry = QStringLiteral("file %1 %2 %3")
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()))
                        .arg(info.st_mode & 07777, 0, 8)
                        .arg(info.st_mtim.tv_sec);
        }
        manifest.insert(path.mid(root.size()), entry);
    }
    return manifest;
}

// Readable failure output: one "path: entry" line per entry.
std::string text(const Manifest &manifest)
{
    QStringList lines;
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + it.value());
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Puts `entries` (relative to `item`) in place of what `manifest` holds for `item`.
void replaceItem(Manifest &manifest, const QString &item, const Manifest &entries);

Manifest subManifest(const Manifest &manifest, const QString &prefix)
{
    Manifest part;
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it) {
        if (it.key() == prefix || it.key().startsWith(prefix + QLatin1Char('/')))
            part.insert(it.key().mid(prefix.size()), it.value());
    }
    return part;
}

void replaceItem(Manifest &manifest, const QString &item, const Manifest &entries)
{
    manifest.removeIf(
        [&](const auto &entry) { return entry.key() == item || entry.key().startsWith(item + QLatin1Char('/')); });
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        manifest.insert(item + it.key(), it.value());
}

QStringList topLevelItems(const Manifest &manifest)
{
    QStringList items;
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it) {
        if (it.key().count(QLatin1Char('/')) == 1)
            items << it.key();
    }
    return items;
}

void layOutSources(TempTree &tree)
{
    tree.writeFile(QStringLiteral("src/a.txt"), "alpha");
    tree.writeFile(QStringLiteral("src/b.txt"), "bravo, the new one");
    tree.writeFile(QStringLiteral("src/dir/one.txt"), "one");
    tree.writeFile(QStringLiteral("src/dir/sub/two.bin"), QByteArray(4096, '\x02'));
    tree.makeLink(QStringLiteral("src/dir/to-one"), QStringLiteral("one.txt"));
    tree.makeLink(QStringLiteral("src/dir/dangling"), QStringLiteral("nowhere"));
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("src/dir"))).constData(), 0750);
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("src/a.txt"))).constData(), 0600);
}

QStringList trashFolders()
{
    return { qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"),
        QStringLiteral("/dev/shm/.Trash-") + QString::number(::getuid()) };
}

// The .trashinfo files without their item that concern paths below one of `roots` (the trash of
// /dev/shm is shared with other tests, so only our own entries count).
QStringList orphanedTrashInfo(const QStringList &roots)
{
    QStringList orphans;
    for (const QString &trash : trashFolders()) {
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString &name : info.entryList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden)) {
            const QString item = trash + QStringLiteral("/files/") + name.chopped(10);
            QFile file(info.filePath(name));
            file.open(QIODevice::ReadOnly);
            const QString text = QUrl::fromPercentEncoding(file.readAll());
            const bool ours = std::any_of(roots.begin(), roots.end(), [&](const QString &root) {
                // Absolute in the home trash, relative to the mount's top in the others.
                return text.contains(QFileInfo(root).fileName() + QLatin1Char('/'));
            });
            if (ours && !QFileInfo(item).exists() && !QFileInfo(item).isSymLink())
                orphans.append(info.filePath(name));
        }
    }
    return orphans;
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Takes the entries of items below `root` out of `trash` again: the trash of /dev/shm outlives
// the test's home, and items kept in the home trash would give the next run's their numbers.
void removeTrashEntries(const QString &trash, const QString &root)
{
    const QDir info(trash + QStringLiteral("/info"));
    for (const QString &name : info.entryList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath(name));
        file.open(QIODevice::ReadOnly);
        if (!QUrl::fromPercentEncoding(file.readAll()).contains(QFileInfo(root).fileName() + QLatin1Char('/')))
            continue;
        const QString item = trash + QStringLiteral("/files/") + name.chopped(10);
        QFileInfo(item).isDir() && !QFileInfo(item).isSymLink() ? void(QDir(item).removeRecursively())
                                                                : void(QFile::remove(item));
        file.remove();
    }
}

// Takes the entries of items below `root` out of the home trash when it goes.
struct HomeTrashCleanup {
    QString root;
    ~HomeTrashCleanup() { removeTrashEntries(trashFolders().first(), root); }
};

// The .trashinfo files of the home trash, but for those in `before`, whose item is not in it; the
// oldest first.
QFileInfoList orphansInHomeTrash(const QStringList &before)
{
    const QString trash = trashFolders().first();
    QFileInfoList orphans;
    for (const QFileInfo &entry :
        QDir(trash + QStringLiteral("/info")).entryInfoList({ QStringLiteral("*.trashinfo") }, QDir::Files)) {
        if (!before.contains(entry.fileName())
            && !QFileInfo::exists(trash + QStringLiteral("/files/") + entry.completeBaseName()))
            orphans << entry;
    }
    std::sort(orphans.begin(), orphans.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileTime(QFileDevice::FileModificationTime) < b.fileTime(QFileDevice::FileModificationTime);
    });
    return orphans;
}

// Two files and a folder named `<prefix>-…` in "src" of `tree`, with names of their own (the other
// tests leave items of theirs in the home trash); gives that folder.
QString layOutTrashSources(TempTree &tree, const QString &prefix)
{
    tree.writeFile(QStringLiteral("src/%1-a.txt").arg(prefix), "alpha");
    tree.writeFile(QStringLiteral("src/%1-b.txt").arg(prefix), "bravo");
    tree.writeFile(QStringLiteral("src/%1-folder/one.txt").arg(prefix), "one");
    return tree.path(QStringLiteral("src"));
}

// A copy is named only once it is whole: under each item's final name lies what was there
// before, the complete copy, or nothing (the replaced item already in the Trash).
void expectOnlyWholeItemsUnderFinalNames(const Manifest &sources, const Manifest &before, const Manifest &now)
{
    for (const QString &item : topLevelItems(sources)) {
        const Manifest there = subManifest(now, item);
        EXPECT_TRUE(there.isEmpty() || there == subManifest(before, item) || there == subManifest(sources, item))
            << item.toStdString() << " holds a partial item:\n"
            << text(there);
    }
}

struct Run {
    bool killed = false;
    int killPoints = 0;
};

Run runHelper(const QStringList &arguments, int killPoint, int trashBatch = 0)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVALENT_KILL_POINT"), QString::number(killPoint));
    if (trashBatch > 0)
        environment.insert(QStringLiteral("CORVALENT_TRASH_BATCH"), QString::number(trashBatch));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(JOURNAL_CRASH_HELPER), arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    Run run;
    if (helper.exitStatus() == QProcess::CrashExit) {
        run.killed = true;
        return run;
    }
    const QByteArray output = helper.readAllStandardOutput();
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    EXPECT_TRUE(output.startsWith("finished ")) << output.constData();
    run.killPoints = output.mid(9).trimmed().toInt();
    return run;
}

// `moveRun`: a move whose names are all free at the destination, so its items go in one run of
// renames announced by one journal line; `copyRun` and `moveAcrossRun` likewise go in one run of
// copies into their sidecars, one sync barrier and the renames into place.
enum class Kind { copy, copyRun, move, moveRun, moveAcross, moveAcrossRun, trash, trashByCopy };

// Every item is whole where it was, or whole in the Trash with its .trashinfo.
void expectEveryItemInPlaceOrInTheTrash(const QString &source, const Manifest &sourcesBefore)
{
    const Manifest now = manifestOf(source);
    for (const QString &item : topLevelItems(sourcesBefore)) {
        const Manifest whole = subManifest(sourcesBefore, item);
        if (subManifest(now, item) == whole)
            continue;
        bool trashed = false;
        for (const Trash::Entry &entry : Trash::entriesFor(source + item)) {
            const QFileInfo place(entry.trashPath);
            trashed = trashed
                || (entry.itemPresent
                    && subManifest(manifestOf(place.path()), QLatin1Char('/') + place.fileName()) == whole);
        }
        EXPECT_TRUE(trashed) << item.toStdString() << " is neither whole in place nor in the Trash";
    }
}

// No sidecar of a copy is left anywhere a copy goes.
void expectNoSidecars(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QDirIterator it(folder, { QStringLiteral(".*.corvalent-copy-*") },
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            ADD_FAILURE() << "left over: " << it.next().toStdString();
    }
}

// The sanitizer build looks for memory faults, which a sample of the kill points finds as well as
// all of them; the plain build kills at every point.
#ifdef CORVALENT_KILL_POINT_STRIDE
constexpr int sampledStride = CORVALENT_KILL_POINT_STRIDE;
#else
constexpr int sampledStride = 1;
#endif

// Runs the operation once per kill point until a run gets through; returns the number of points.
// `trashBatch`: the Trash job's batch size (0: its own). `keptCopies` counts the complete copies
// that recovery kept (and reported) because their source was not yet wholly removed.
int killAtEveryPoint(Kind kind, int trashBatch = 0, int *keptCopies = nullptr)
{
    const QString folder = AppPaths::applicationFolder();
    const bool trashing = kind == Kind::trash || kind == Kind::trashByCopy;
    std::optional<TrashlessMount> trashless;
    if (kind == Kind::trashByCopy)
        trashless.emplace();
    for (int point = 1;; point += sampledStride) {
        SCOPED_TRACE(::testing::Message() << "kill point " << point);
        TempTree tree(trashless ? trashless->path() : QDir::tempPath());
        TempTree shm(QStringLiteral("/dev/shm"));
        const struct SharedTrashCleanup {
            QString root;
            ~SharedTrashCleanup() { removeTrashEntries(trashFolders().last(), root); }
        } cleanup { shm.path() };
        layOutSources(tree);
        const QString source = tree.path(QStringLiteral("src"));
        const bool across = kind == Kind::moveAcross || kind == Kind::moveAcrossRun;
        const QString destination
            = across ? shm.makeFolder(QStringLiteral("dst")) : tree.makeFolder(QStringLiteral("dst"));
        if (kind != Kind::moveRun && kind != Kind::copyRun && kind != Kind::moveAcrossRun)
            writeFile(destination + QStringLiteral("/b.txt"), "bravo, the one it replaces");
        writeFile(destination + QStringLiteral("/other.txt"), "not part of it");

        const Manifest sourcesBefore = manifestOf(source);
        const Manifest destinationBefore = manifestOf(destination);
        const QString kindArgument = trashing             ? QStringLiteral("trash")
            : kind == Kind::copy || kind == Kind::copyRun ? QStringLiteral("copy")
                                                          : QStringLiteral("move");
        const Run run = runHelper({ kindArgument, source, destination }, point, trashBatch);
        if (!run.killed) {
            EXPECT_TRUE(run.killPoints < point && run.killPoints >= point - sampledStride) << run.killPoints;
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/operation-journal.jsonl")));
            return run.killPoints;
        }
        if (trashing)
            expectEveryItemInPlaceOrInTheTrash(source, sourcesBefore);
        else
            expectOnlyWholeItemsUnderFinalNames(sourcesBefore, destinationBefore, manifestOf(destination));

        // What the next start does: the manager loads the journal as it is made.
        RecoveryManager manager(folder, RecoveryManager::defaultTimings(), &ProgressCenter::shared());
        OperationRecovery &recovery = manager.operations();
        if (!recovery.hasPendingOperation()) {
            // No journal: killed before its header was written (nothing touched; an empty file
            // may be left, which the next operation replaces) or after it was resolved (the
            // operation is complete, the replaced item in the Trash).
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/operation-journal.jsonl")).size(), 0);
            const Manifest sourcesAfter = manifestOf(source);
            const Manifest destinationAfter = manifestOf(destination);
            if (sourcesAfter == sourcesBefore && destinationAfter == destinationBefore)
                continue;
            const bool copying = kind == Kind::copy || kind == Kind::copyRun;
            EXPECT_EQ(text(sourcesAfter), text(copying ? sourcesBefore : Manifest()));
            Manifest complete = destinationBefore;
            if (!trashing) {
                for (const QString &item : topLevelItems(sourcesBefore))
                    replaceItem(complete, item, subManifest(sourcesBefore, item));
            }
            EXPECT_EQ(text(destinationAfter), text(complete));
            continue;
        }
        const auto result = awaitTask(recovery.recoverInterruptedOperation());
        if (!result) {
            ADD_FAILURE() << "no rollback";
            return -1;
        }

        // A move across file systems, or a Trash by copy, whose copy was complete while its source
        // was not yet removed (wholly or in part) keeps both (and a replaced item stays in the
        // Trash): the only warnings allowed.
        const Manifest sourcesAfter = manifestOf(source);
        Manifest expectedSources = sourcesBefore;
        Manifest expectedDestination = destinationBefore;
        for (const QString &error : result->errors) {
            const QString item = QLatin1Char('/') + error.section(QLatin1Char(':'), 0, 0);
            const QString place = error.mid(error.lastIndexOf(QStringLiteral(" at ")) + 4)
                                      .section(QStringLiteral(" is complete, "), 0, 0);
            const bool keptBoth
                = error.endsWith(QStringLiteral(" is complete, but the source could not be removed; both were kept"));
            const auto keepLeftOfSource = [&] {
                // What is left of the source is a part of it, nothing foreign.
                const Manifest left = subManifest(sourcesAfter, item);
                const Manifest whole = subManifest(sourcesBefore, item);
                for (auto it = left.cbegin(); it != left.cend(); ++it)
                    EXPECT_EQ(whole.value(it.key()), it.value()) << it.key().toStdString();
                replaceItem(expectedSources, item, left);
            };
            if (across && keptBoth && error.contains(QStringLiteral(": the copy at "))) {
                replaceItem(expectedDestination, item, subManifest(sourcesBefore, item));
                keepLeftOfSource();
                if (keptCopies)
                    ++*keptCopies;
            } else if (across && error.contains(QStringLiteral("the item it replaced stays in Trash at "))) {
                const QFileInfo trashed(place);
                EXPECT_EQ(text(subManifest(manifestOf(trashed.path()), QLatin1Char('/') + trashed.fileName())),
                    text(subManifest(destinationBefore, item)));
            } else if (kind == Kind::trashByCopy && keptBoth
                && error.contains(QStringLiteral(": the copy in the Trash at "))) {
                const QFileInfo trashed(place);
                EXPECT_EQ(text(subManifest(manifestOf(trashed.path()), QLatin1Char('/') + trashed.fileName())),
                    text(subManifest(sourcesBefore, item)));
                EXPECT_FALSE(Trash::infoPathFor(place).isEmpty());
                keepLeftOfSource();
                if (keptCopies)
                    ++*keptCopies;
            } else {
                ADD_FAILURE() << error.toStdString();
            }
        }
        EXPECT_EQ(text(sourcesAfter), text(expectedSources));
        EXPECT_EQ(text(manifestOf(destination)), text(expectedDestination));
        EXPECT_EQ(orphanedTrashInfo({ tree.path(), shm.path() }), QStringList());
        expectNoSidecars({ destination, trashFolders().first() + QStringLiteral("/files") });
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/operation-journal.jsonl")), !result->errors.isEmpty());
        recovery.discardInterruptedOperation();
        // Keep Current Files clears the leftovers on the pool, as the manager its hidden copies: done
        // before the next point's helper runs, whose Trash reservation a clean-up still under way
        // could take for one cut short.
        detachedWorkPool().waitForDone();
    }
}

} // namespace

TEST(JournalCrash, CopyRollsBackFromEveryKillPoint)
{
    const int points = killAtEveryPoint(Kind::copy);
    std::cout << "copy: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 10);
}

TEST(JournalCrash, CopyOfARunOfFreeNamesRollsBackFromEveryKillPoint)
{
    // Kills fall between two items' copies into their sidecars, at the run's sync barrier and
    // between its renames into place: no final name ever holds a part of an item.
    const int points = killAtEveryPoint(Kind::copyRun);
    std::cout << "copy of one run: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 10);
}

TEST(JournalCrash, MoveWithinOneFileSystemRollsBackFromEveryKillPoint)
{
    const int points = killAtEveryPoint(Kind::move);
    std::cout << "move within one file system: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 8);
}

TEST(JournalCrash, MoveOfARunOfFreeNamesRollsBackFromEveryKillPoint)
{
    // Kills fall between the renames of one run too: some items moved, the rest not yet.
    const int points = killAtEveryPoint(Kind::moveRun);
    std::cout << "move of one run of renames: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 5);
}

TEST(JournalCrash, MoveAcrossFileSystemsRollsBackFromEveryKillPoint)
{
    const int points = killAtEveryPoint(Kind::moveAcross);
    std::cout << "move across file systems: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 20);
}

TEST(JournalCrash, MoveAcrossFileSystemsInOneRunRollsBackFromEveryKillPoint)
{
    // Kills fall between the copies, the renames and the removals of the sources of one run; a
    // source partly removed keeps its whole copy, and says so.
    int keptCopies = 0;
    const int points = killAtEveryPoint(Kind::moveAcrossRun, 0, &keptCopies);
    std::cout << "move across file systems in one run: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 20);
    if (sampledStride == 1) {
        EXPECT_GT(keptCopies, 0);
    }
}

TEST(JournalCrash, TrashRollsBackFromEveryKillPoint)
{
    // All three items in one batch: kills fall between two items' reservations and moves too.
    const int points = killAtEveryPoint(Kind::trash);
    std::cout << "move to Trash: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 8);
}

TEST(JournalCrash, TrashInSeveralBatchesRollsBackFromEveryKillPoint)
{
    const int points = killAtEveryPoint(Kind::trash, 2);
    std::cout << "move to Trash, two items a batch: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 12);
}

// A mount without a usable trash: the items are copied into the home trash, then removed. A kill
// while a source is being removed keeps the complete copy in the Trash and says so.
TEST(JournalCrash, TrashByCopyRollsBackOrReportsTheHalfRemovedSourceFromEveryKillPoint)
{
    int keptCopies = 0;
    const int points = killAtEveryPoint(Kind::trashByCopy, 0, &keptCopies);
    std::cout << "move to Trash by copy: " << points << " kill points" << std::endl;
    EXPECT_GT(points, 20);
    // Only a few points fall while a source is being removed: a sample may miss them all.
    if (sampledStride == 1) {
        EXPECT_GT(keptCopies, 0);
    }
}

// A file large enough to take several copy calls, killed after each: its final name never holds
// a part of it, the journal names the sidecar that does, and recovery removes that sidecar.
TEST(JournalCrash, AFileKilledMidCopyLeavesOnlyItsSidecarWhichRecoveryRemoves)
{
    const QString folder = AppPaths::applicationFolder();
    const QByteArray contents = QByteArray(40 << 20, '\x5a') + "end";
    int partialSidecars = 0;
    for (int point = 1;; point += sampledStride) {
        SCOPED_TRACE(::testing::Message() << "kill point " << point);
        TempTree tree;
        tree.writeFile(QStringLiteral("src/big.bin"), contents);
        const QString destination = tree.makeFolder(QStringLiteral("dst"));
        const auto run = runHelper({ QStringLiteral("copy"), tree.path(QStringLiteral("src")), destination }, point);
        if (!run.killed) {
            EXPECT_EQ(tree.read(QStringLiteral("dst/big.bin")), contents);
            break;
        }
        const QString target = destination + QStringLiteral("/big.bin");
        if (QFileInfo::exists(target)) {
            EXPECT_EQ(QFileInfo(target).size(), contents.size());
        }

        RecoveryManager manager(folder, RecoveryManager::defaultTimings(), &ProgressCenter::shared());
        OperationRecovery &recovery = manager.operations();
        if (!recovery.hasPendingOperation())
            continue;
        const std::optional<QString> sidecar = recovery.pendingOperation()->items.at(0).sidecarPath;
        if (sidecar && QFileInfo::exists(*sidecar)) {
            EXPECT_TRUE(QFileInfo(*sidecar).fileName().startsWith(QStringLiteral(".big.bin.")));
            EXPECT_EQ(QFileInfo(*sidecar).path(), destination);
            if (QFileInfo(*sidecar).size() < contents.size())
                ++partialSidecars;
        }
        const auto result = awaitTask(recovery.recoverInterruptedOperation());
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->errors.isEmpty()) << result->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(entryNames(destination), QStringList());
        EXPECT_EQ(tree.read(QStringLiteral("src/big.bin")), contents);
    }
    EXPECT_GT(partialSidecars, 0);
}

// "Keep Current Files" after a Trash killed at any point: the items stay where the kill left them,
// and the .trashinfo reserved for those that stayed goes, so trashing them again gives each its
// own name in the Trash.
TEST(JournalCrash, KeepingTheCurrentFilesAfterAKilledTrashLeavesNoReservation)
{
    const QString folder = AppPaths::applicationFolder();
    const QString homeTrash = trashFolders().first();
    int keptAtSource = 0;
    for (int point = 1;; point += sampledStride) {
        SCOPED_TRACE(::testing::Message() << "kill point " << point);
        TempTree tree;
        const HomeTrashCleanup cleanup { tree.path() };
        const QString source = layOutTrashSources(tree, QStringLiteral("kept"));
        const Manifest sourcesBefore = manifestOf(source);
        if (!runHelper({ QStringLiteral("trash"), source }, point).killed)
            break;

        RecoveryManager manager(folder, RecoveryManager::defaultTimings(), &ProgressCenter::shared());
        OperationRecovery &recovery = manager.operations();
        if (!recovery.hasPendingOperation())
            continue;
        recovery.discardInterruptedOperation();
        expectEveryItemInPlaceOrInTheTrash(source, sourcesBefore);

        // The user trashes what stayed, as the next thing they do.
        QList<FileItem> left;
        for (const QString &name : entryNames(source))
            left << FileItem::local(source + QLatin1Char('/') + name);
        keptAtSource += int(left.size());
        if (!left.isEmpty()) {
            UndoCenter undo;
            const TrashOutcome outcome = awaitTask(
                runTrashJob(left, false, TrashServices { recovery, ProgressCenter::shared(), undo }, TrashHooks {}));
            EXPECT_TRUE(outcome.began);
            EXPECT_EQ(outcome.errorLines, QStringList());
        }
        for (const FileItem &item : std::as_const(left)) {
            const QList<Trash::Entry> entries = Trash::entriesFor(item.url().toLocalFile());
            ASSERT_EQ(entries.size(), 1) << item.name.toStdString();
            EXPECT_EQ(entries.first().trashPath, homeTrash + QStringLiteral("/files/") + item.name);
            EXPECT_TRUE(entries.first().itemPresent);
        }
        EXPECT_EQ(orphanedTrashInfo({ tree.path() }), QStringList());
    }
    // Kills before the first rename leave every item at its source.
    EXPECT_GT(keptAtSource, 0);
}

// A power cut while the Trash wrote its reservations can leave the newest one cut short: empty, or
// a part of its text, without the path that tells whose it is. Killed at every point, with the
// newest reservation whose item never arrived cut short so, either answer of the alert (Restore
// Previous State, Keep Current Files) removes every reservation the operation made: no entry of
// the Trash is left without its item.
TEST(JournalCrash, EitherAnswerRemovesAReservationCutShort)
{
    const QString folder = AppPaths::applicationFolder();
    const QDir info(trashFolders().first() + QStringLiteral("/info"));
    int cut = 0;
    for (const bool restore : { true, false }) {
        for (int point = 1;; point += sampledStride) {
            SCOPED_TRACE(::testing::Message() << (restore ? "restore" : "keep") << ", kill point " << point);
            TempTree tree;
            const HomeTrashCleanup cleanup { tree.path() };
            const QString source = layOutTrashSources(tree, QStringLiteral("cut"));
            const Manifest sourcesBefore = manifestOf(source);
            const QStringList infoBefore = info.entryList({ QStringLiteral("*.trashinfo") }, QDir::Files);
            if (!runHelper({ QStringLiteral("trash"), source }, point).killed)
                break;

            RecoveryManager manager(folder, RecoveryManager::defaultTimings(), &ProgressCenter::shared());
            OperationRecovery &recovery = manager.operations();
            if (!recovery.hasPendingOperation())
                continue;
            // The reservations of this run whose item is not in the Trash, newest last.
            const QFileInfoList reserved = orphansInHomeTrash(infoBefore);
            if (!reserved.isEmpty()) {
                ASSERT_TRUE(QFile::resize(reserved.last().filePath(), point % 2 == 0 ? 0 : 20));
                ++cut;
            }
            if (restore) {
                const auto result = awaitTask(recovery.recoverInterruptedOperation());
                ASSERT_TRUE(result);
                EXPECT_EQ(result->errors, QStringList());
                EXPECT_EQ(text(manifestOf(source)), text(sourcesBefore));
            } else {
                recovery.discardInterruptedOperation();
                expectEveryItemInPlaceOrInTheTrash(source, sourcesBefore);
            }
            // Keep Current Files clears on the thread pool.
            EXPECT_TRUE(waitUntil([&] { return orphansInHomeTrash(infoBefore).isEmpty(); }))
                << orphansInHomeTrash(infoBefore).value(0).fileName().toStdString();
        }
    }
    EXPECT_GT(cut, 0);
}

// "Restore Previous State" cut at every point of its own (between an item's move back and the
// removal of its .trashinfo, between two items, as the journal goes): the journal stays until the
// rollback is whole, so the next start rolls back again, and every item ends where it was with no
// entry of the Trash left without its item.
TEST(JournalCrash, ARestoreKilledAtEveryPointIsFinishedByTheNextStart)
{
    const QString folder = AppPaths::applicationFolder();
    const QString journal = folder + QStringLiteral("/operation-journal.jsonl");
    int trashPoints = 0;
    {
        TempTree tree;
        const HomeTrashCleanup cleanup { tree.path() };
        trashPoints
            = runHelper({ QStringLiteral("trash"), layOutTrashSources(tree, QStringLiteral("again")) }, 0).killPoints;
    }
    // Its last points remove the journal and sync its folder: killed before them, every item is in
    // the Trash and the journal still names them.
    ASSERT_GT(trashPoints, 8);
    int startedAgain = 0;
    for (int point = 1;; point += sampledStride) {
        SCOPED_TRACE(::testing::Message() << "kill point " << point);
        TempTree tree;
        const HomeTrashCleanup cleanup { tree.path() };
        const QString source = layOutTrashSources(tree, QStringLiteral("again"));
        const Manifest before = manifestOf(source);
        ASSERT_TRUE(runHelper({ QStringLiteral("trash"), source }, trashPoints - 2).killed);
        ASSERT_EQ(entryNames(source), QStringList());

        const auto restore = runHelper({ QStringLiteral("recover") }, point);
        if (restore.killed) {
            RecoveryManager manager(folder, RecoveryManager::defaultTimings(), &ProgressCenter::shared());
            OperationRecovery &recovery = manager.operations();
            if (recovery.hasPendingOperation()) {
                ++startedAgain;
                const auto result = awaitTask(recovery.recoverInterruptedOperation());
                ASSERT_TRUE(result);
                EXPECT_EQ(result->errors, QStringList());
            }
        }
        EXPECT_EQ(text(manifestOf(source)), text(before));
        EXPECT_EQ(orphanedTrashInfo({ tree.path() }), QStringList());
        EXPECT_FALSE(QFile::exists(journal));
        if (!restore.killed) {
            EXPECT_GT(restore.killPoints, 6);
            break;
        }
    }
    EXPECT_GT(startedAgain, 3);
}
