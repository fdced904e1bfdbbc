#include "locations/ArchiveWorkspaceBackend.h"
#include "locations/LocalLocationBackend.h"
#include "locations/SFTPLocationBackend.h"
#include "operations/ArchiveWorkspace.h"
#include "platform/AppPaths.h"
#include "platform/Trash.h"
#include "remote/RemoteTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QTimer>

namespace {

QStringList sortedNames(const LocationListing &listing)
{
    QStringList names = itemNames(listing.items);
    names.sort();
    return names;
}

template<typename T> QString failureOf(QCoro::Task<T> &&task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return {};
}

// The calls every backend answers, against a folder laid out as "a.txt" ("a"), "Folder/inner",
// ".hidden" and "dangling" (a link to nothing); `disk` gives the path of a relative name on this
// machine, so that the effects are read from the real files. `seesDanglingLinks`: whether
// `exists` counts a link whose target is gone.
void exerciseBackend(
    LocationBackend &backend, const QUrl &folder, const std::function<QString(QString)> &disk, bool seesDanglingLinks)
{
    const auto at = [&](const QString &name) { return LocationBackend::childLocation(folder, name); };

    const LocationListing visible = awaitTask(backend.list(folder, false, {}, {}));
    EXPECT_FALSE(visible.errorText.has_value());
    EXPECT_EQ(sortedNames(visible),
        (QStringList { QStringLiteral("Folder"), QStringLiteral("a.txt"), QStringLiteral("dangling") }));
    EXPECT_EQ(sortedNames(awaitTask(backend.list(folder, true, {}, {}))).size(), 4) << "hidden entries when asked";
    const LocationListing missing = awaitTask(backend.list(at(QStringLiteral("missing")), false, {}, {}));
    EXPECT_TRUE(missing.errorText.has_value() && !missing.errorText->isEmpty()) << "a failure is reported, not thrown";
    EXPECT_TRUE(missing.items.isEmpty());

    const std::optional<FileItem> file = awaitTask(backend.lookUp(at(QStringLiteral("a.txt"))));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, QStringLiteral("a.txt"));
    EXPECT_EQ(file->size, 1);
    EXPECT_EQ(file->url(), at(QStringLiteral("a.txt")));
    const std::optional<FileItem> link = awaitTask(backend.lookUp(at(QStringLiteral("dangling"))));
    ASSERT_TRUE(link.has_value()) << "a link is looked up itself, not its target";
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_TRUE(awaitTask(backend.lookUp(at(QStringLiteral("Folder"))))->isDirectory);
    EXPECT_FALSE(awaitTask(backend.lookUp(at(QStringLiteral("none")))).has_value());
    EXPECT_EQ(awaitTask(backend.exists(at(QStringLiteral("dangling")))), seesDanglingLinks);
    EXPECT_TRUE(awaitTask(backend.exists(at(QStringLiteral("Folder")))));
    EXPECT_FALSE(awaitTask(backend.exists(at(QStringLiteral("none")))));

    EXPECT_EQ(awaitTask(backend.freeChildLocation(folder, QStringLiteral("a.txt"))), at(QStringLiteral("a 2.txt")));
    if (seesDanglingLinks) {
        EXPECT_EQ(
            awaitTask(backend.freeChildLocation(folder, QStringLiteral("dangling"))), at(QStringLiteral("dangling 2")));
    }
    EXPECT_EQ(
        awaitTask(backend.freeChildLocation(folder, QStringLiteral("b #1%.txt"))), at(QStringLiteral("b #1%.txt")));

    // Creations and renames never replace anything.
    awaitTask(backend.createFolder(at(QStringLiteral("New folder"))));
    EXPECT_TRUE(QFileInfo(disk(QStringLiteral("New folder"))).isDir());
    EXPECT_FALSE(failureOf(backend.createFolder(at(QStringLiteral("a.txt")))).isEmpty());
    awaitTask(backend.createFile(at(QStringLiteral("b #1%.txt")), "bytes"));
    EXPECT_EQ(readTestFile(disk(QStringLiteral("b #1%.txt"))), "bytes");
    EXPECT_FALSE(failureOf(backend.createFile(at(QStringLiteral("a.txt")), "lost")).isEmpty());
    EXPECT_EQ(readTestFile(disk(QStringLiteral("a.txt"))), "a");
    EXPECT_FALSE(failureOf(backend.rename(at(QStringLiteral("b #1%.txt")), at(QStringLiteral("a.txt")))).isEmpty());
    EXPECT_EQ(readTestFile(disk(QStringLiteral("a.txt"))), "a");
    awaitTask(backend.rename(at(QStringLiteral("b #1%.txt")), at(QStringLiteral("c.txt"))));
    EXPECT_EQ(readTestFile(disk(QStringLiteral("c.txt"))), "bytes");
    EXPECT_FALSE(QFileInfo::exists(disk(QStringLiteral("b #1%.txt"))));

    // Removal for good takes a folder with its contents, and a link without its target.
    awaitTask(backend.remove(at(QStringLiteral("Folder"))));
    EXPECT_FALSE(QFileInfo::exists(disk(QStringLiteral("Folder"))));
    awaitTask(backend.remove(at(QStringLiteral("dangling"))));
    EXPECT_FALSE(awaitTask(backend.lookUp(at(QStringLiteral("dangling")))).has_value());
    EXPECT_FALSE(failureOf(backend.remove(at(QStringLiteral("none")))).isEmpty());
}

} // namespace

TEST(LocationBackend, TheChoiceFollowsTheKindOfLocation)
{
    SFTPConnectionManager connections;
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/srv/a b#c"));
    const QUrl remote(QStringLiteral("sftp://u@example.org:2222/home/u/a%20b%23c"));
    EXPECT_NE(dynamic_cast<LocalLocationBackend *>(LocationBackend::forLocation(local, connections).get()), nullptr);
    EXPECT_NE(dynamic_cast<SFTPLocationBackend *>(LocationBackend::forLocation(remote, connections).get()), nullptr);
    EXPECT_NE(dynamic_cast<SFTPLocationBackend *>(
                  LocationBackend::forLocation(QUrl(QStringLiteral("SFTP://u@h/x")), connections).get()),
        nullptr);

    const LocationCapabilities here = LocationBackend::capabilitiesOf(local);
    EXPECT_TRUE(here.trashAndUndo && here.journal && !here.readOnly && !here.remote);
    const LocationCapabilities there = LocationBackend::capabilitiesOf(remote);
    EXPECT_TRUE(!there.trashAndUndo && !there.journal && !there.readOnly && there.remote);

    EXPECT_EQ(LocationBackend::childLocation(local, QStringLiteral("x%y #2")),
        QUrl::fromLocalFile(QStringLiteral("/srv/a b#c/x%y #2")));
    EXPECT_EQ(LocationBackend::childLocation(remote, QStringLiteral("x%y #2")).path(QUrl::FullyDecoded),
        QStringLiteral("/home/u/a b#c/x%y #2"));
    EXPECT_EQ(LocationBackend::childLocation(remote, QStringLiteral("n")).authority(), remote.authority());
    EXPECT_EQ(LocationBackend::parentLocation(local), QUrl::fromLocalFile(QStringLiteral("/srv")));
    EXPECT_EQ(LocationBackend::parentLocation(remote).path(), QStringLiteral("/home/u"));
    EXPECT_EQ(LocationBackend::childLocation(QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("etc")),
        QUrl::fromLocalFile(QStringLiteral("/etc")));
}

TEST(LocationBackend, LocalFoldersAnswerEveryCallAndTrash)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    tree.writeFile(QStringLiteral("Folder/inner"), "inner");
    tree.writeFile(QStringLiteral(".hidden"));
    tree.makeLink(QStringLiteral("dangling"), tree.path(QStringLiteral("nowhere")));
    LocalLocationBackend backend;
    exerciseBackend(
        backend, QUrl::fromLocalFile(tree.path()), [&](const QString &name) { return tree.path(name); }, true);

    const QUrl trashed = awaitTask(backend.moveToTrash(QUrl::fromLocalFile(tree.path(QStringLiteral("a.txt")))));
    EXPECT_FALSE(tree.exists(QStringLiteral("a.txt")));
    EXPECT_EQ(readTestFile(trashed.toLocalFile()), "a");
    EXPECT_EQ(Trash::entriesFor(tree.path(QStringLiteral("a.txt"))).size(), 1);
}

// The limit is on silence, not on length: a listing that keeps building entries goes on past it,
// one that builds nothing for the whole limit (a stalled mount) ends with the reason.
TEST(LocationBackend, LocalListingGivesUpOnlyAfterALimitWithoutEntries)
{
    TempTree tree;
    // Ten chunks of entries; each waits at its start for a permit the test hands out.
    for (int i = 0; i < 5000; ++i)
        tree.writeFile(QStringLiteral("f%1").arg(i));
    const QUrl folder = QUrl::fromLocalFile(tree.path());
    // Long enough that a chunk is built within it on a loaded machine with the sanitizers.
    constexpr std::chrono::milliseconds limit { 2000 };
    LocalLocationBackend backend(limit);
    const auto permits = std::make_shared<QSemaphore>();
    const auto gated = [permits] {
        permits->acquire();
        return false;
    };

    QTimer handOut;
    QObject::connect(&handOut, &QTimer::timeout, [permits] { permits->release(); });
    handOut.start(limit / 4);
    QElapsedTimer clock;
    clock.start();
    const LocationListing slow = awaitTask(backend.list(folder, false, gated, {}));
    handOut.stop();
    EXPECT_FALSE(slow.errorText) << slow.errorText.value_or(QString()).toStdString();
    EXPECT_EQ(slow.items.size(), 5000);
    EXPECT_GT(clock.elapsed(), limit.count()) << "the listing lasted longer than the limit";
    while (permits->tryAcquire()) { }

    const LocationListing stalled = awaitTask(backend.list(folder, false, gated, {}));
    EXPECT_TRUE(stalled.items.isEmpty());
    EXPECT_TRUE(stalled.errorText.value_or(QString()).contains(QStringLiteral("did not answer")));
    // The stalled reads see they are late once let go, and end.
    permits->release(100);
}

// A drop of thousands of names is looked up in chunks: every taken name is found, dangling links
// and folders included, in the order asked, and none that is free.
TEST(LocationBackend, LocalTakenNamesAcrossManyChunksKeepTheirOrder)
{
    TempTree tree;
    QStringList names;
    QStringList expected;
    for (int i = 0; i < 1300; ++i) {
        const QString name = QStringLiteral("item-%1").arg(1299 - i, 4, 10, QLatin1Char('0'));
        names << name;
        if (i % 97 == 0) {
            tree.writeFile(name);
            expected << name;
        } else if (i % 131 == 0) {
            tree.makeLink(name, tree.path(QStringLiteral("nowhere")));
            expected << name;
        } else if (i == 1299) {
            tree.writeFile(name + QStringLiteral("/inner"));
            expected << name;
        }
    }
    LocalLocationBackend backend;
    EXPECT_EQ(awaitTask(backend.takenNames(QUrl::fromLocalFile(tree.path()), names)), expected);
    EXPECT_TRUE(awaitTask(backend.takenNames(QUrl::fromLocalFile(tree.path()), {})).isEmpty());
}

TEST(LocationBackend, ArchiveWorkspacesAreReadButNeverChanged)
{
    const QString workspaces = AppPaths::namedTempFolder(QString::fromLatin1(archiveBrowserFolderName));
    TempTree tree(workspaces);
    tree.writeFile(QStringLiteral("a.txt"), "a");
    tree.writeFile(QStringLiteral("Folder/inner"), "inner");
    const QUrl folder = QUrl::fromLocalFile(tree.path());
    const auto at = [&](const QString &name) { return LocationBackend::childLocation(folder, name); };
    SFTPConnectionManager connections;
    const std::shared_ptr<LocationBackend> backend
        = LocationBackend::forLocation(at(QStringLiteral("Folder")), connections);
    ASSERT_NE(dynamic_cast<ArchiveWorkspaceBackend *>(backend.get()), nullptr);
    const LocationCapabilities capabilities = LocationBackend::capabilitiesOf(folder);
    EXPECT_TRUE(!capabilities.trashAndUndo && !capabilities.journal && capabilities.readOnly && !capabilities.remote);
    // The folder of the workspaces, a look-alike beside it and a path that only passes through
    // are ordinary local places; one that leads in through ".." is not.
    for (const QString &path :
        { workspaces, workspaces + QStringLiteral("2/x"), workspaces + QStringLiteral("/../elsewhere") }) {
        EXPECT_FALSE(LocationBackend::capabilitiesOf(QUrl::fromLocalFile(path)).readOnly) << qPrintable(path);
    }
    EXPECT_TRUE(LocationBackend::capabilitiesOf(QUrl::fromLocalFile(workspaces + QStringLiteral("/../")
                                                    + QFileInfo(workspaces).fileName() + QStringLiteral("/x")))
                    .readOnly);

    EXPECT_EQ(sortedNames(awaitTask(backend->list(folder, false, {}, {}))),
        (QStringList { QStringLiteral("Folder"), QStringLiteral("a.txt") }));
    EXPECT_EQ(awaitTask(backend->lookUp(at(QStringLiteral("a.txt"))))->size, 1);
    EXPECT_TRUE(awaitTask(backend->exists(at(QStringLiteral("Folder")))));
    EXPECT_EQ(awaitTask(backend->freeChildLocation(folder, QStringLiteral("a.txt"))), at(QStringLiteral("a 2.txt")));

    // The head of the listing says there is more only beyond the limit.
    for (const auto &[limit, hasMore] : { std::pair { 2, false }, std::pair { 1, true }, std::pair { 3, false } }) {
        const LocationListingHead head = awaitTask(backend->listHead(folder, false, limit));
        EXPECT_EQ(head.items.size(), std::min(limit, 2)) << limit;
        EXPECT_EQ(head.hasMore, hasMore) << limit;
    }

    const QStringList before = entryNames(tree.path());
    const QString refusal = QStringLiteral("The contents of a browsed archive cannot be changed here.");
    EXPECT_EQ(failureOf(backend->createFolder(at(QStringLiteral("New folder")))), refusal);
    EXPECT_EQ(failureOf(backend->createFile(at(QStringLiteral("b.txt")), "b")), refusal);
    EXPECT_EQ(failureOf(backend->rename(at(QStringLiteral("a.txt")), at(QStringLiteral("c.txt")))), refusal);
    EXPECT_EQ(failureOf(backend->remove(at(QStringLiteral("Folder")))), refusal);
    EXPECT_EQ(failureOf(backend->moveToTrash(at(QStringLiteral("a.txt")))), refusal);
    EXPECT_EQ(entryNames(tree.path()), before);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "a");
}

// The shared loopback server of scripts/test-servers.
class SFTPLocationBackendTest : public RemoteFolderTest { };

TEST_F(SFTPLocationBackendTest, ServerFoldersAnswerEveryCallButHaveNoTrash)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ QStringLiteral("Folder") },
        { QStringLiteral("a.txt"), QStringLiteral("Folder/inner"), QStringLiteral(".hidden") },
        { { QStringLiteral("dangling"), root + QStringLiteral("/nowhere") } });
    writeTestFile(root + QStringLiteral("/a.txt"), "a");
    SFTPLocationBackend backend(*manager);
    // The server answers "exists" with stat, which follows a link: one whose target is gone counts
    // as free there (a creation onto it then fails rather than replacing it).
    exerciseBackend(
        backend, at(QString()), [&](const QString &name) { return root + QLatin1Char('/') + name; }, false);

    EXPECT_FALSE(failureOf(backend.moveToTrash(at(QStringLiteral("c.txt")))).isEmpty());
    EXPECT_EQ(readTestFile(root + QStringLiteral("/c.txt")), "bytes") << "nothing moves without a Trash";
}
