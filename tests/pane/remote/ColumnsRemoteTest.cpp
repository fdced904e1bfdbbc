/*
 * Checks remote folders as the columns browser and the hover preview show them, against an SFTP
 * server whose files are laid out directly on the local disk. Each test prepares its folder,
 * connects the fixture's manager, hands that manager to the object under test and polls with
 * waitUntil, since listings arrive later. Modes are set explicitly because what the server can
 * read decides the outcome.
 */
#include "pane/ColumnsBrowserModel.h"
#include "pane/FolderHoverPreviewStore.h"
#include "pane/PaneViewModel.h"
#include "remote/RemoteTestSupport.h"

#include <QDir>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The chmod gives the folder exactly this mode whatever the umask; parents that mkpath creates on
// the way keep their default mode.
void makeFolder(const QString &path, mode_t mode = 0755)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

void writeFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
}

// A missing name records a failure but does not stop the test: the caller goes on with an empty
// item.
FileItem named(const QList<FileItem> &items, const QString &name)
{
    for (const FileItem &item : items) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "no " << name.toStdString();
    return {};
}

} // namespace

TEST_F(RemoteTest, AnSFTPColumnKeepsTheServersOrderAndARemoteLinkOpensNoColumn)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remoteFolder = readableFolder(f.passwordUserHome);
    const QString root = remoteFolder->path();
    makeFolder(root + QStringLiteral("/dir"));
    // Mixed case and a10 beside a9 make the usual sort orders differ from one another, so a column
    // that sorted for itself would be likely to show it.
    for (const char *name : { "m.txt", "Zed", "a10", "a9", "beta", "Alpha", "c.png", "k" })
        writeFile(root + QStringLiteral("/dir/") + QLatin1String(name));
    makeFolder(root + QStringLiteral("/dir/sub"));
    QFile::link(QStringLiteral("dir"), root + QStringLiteral("/link"));

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    const QUrl rootURL = SFTPConnectionManager::remoteURL(request, root);
    // The expected order is asked of the server, not written down, as it depends on the server's
    // file system.
    QStringList serverOrder;
    for (const SFTPRemoteItem &entry : awaitTask(
             manager->listDirectory(SFTPConnectionManager::remoteURL(request, root + QStringLiteral("/dir")), false)))
        serverOrder << entry.name;

    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    // Taken before navigating, so that the wait below cannot be met by a listing the pane already
    // had.
    const qint64 revision = pane.contentsRevision();
    pane.navigate(rootURL);
    ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > revision && !pane.items().isEmpty(); }, 40000));
    ColumnsBrowserModel model(pane, nullptr, manager.get());

    model.click(0, named(pane.items(), QStringLiteral("dir")), Qt::NoModifier);
    ASSERT_EQ(model.stack().size(), 1);
    // The column is on the stack at once, but its items come later.
    ASSERT_TRUE(waitUntil([&] { return model.column(1).state != ColumnsBrowserModel::ColumnState::loading; }, 40000));
    const ColumnsBrowserModel::Column column = model.column(1);
    EXPECT_EQ(column.state, ColumnsBrowserModel::ColumnState::listed);
    EXPECT_EQ(itemNames(column.items), serverOrder);
    EXPECT_EQ(model.columnKey(column.folder),
        QString::number(model.generation()) + QStringLiteral("|0|") + root + QStringLiteral("/dir"));
    for (const FileItem &item : column.items)
        EXPECT_FALSE(item.isLocal());

    // A remote link is no folder: a click selects it and closes the column.
    model.click(0, named(pane.items(), QStringLiteral("link")), Qt::NoModifier);
    EXPECT_TRUE(model.stack().isEmpty());
    EXPECT_EQ(pane.selection(), QSet<QUrl> { named(pane.items(), QStringLiteral("link")).url() });
}

TEST_F(RemoteTest, AnSFTPFolderThatCannotBeListedIsUnavailableAndListedAgainNextTime)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remoteFolder = readableFolder(f.passwordUserHome);
    const QString locked = remoteFolder->path() + QStringLiteral("/locked");
    makeFolder(locked, 0755);
    // One file more than the eight a preview holds, so that hasMore is set at the end.
    for (int i = 0; i < 9; ++i)
        writeFile(locked + QStringLiteral("/entry%1").arg(i));
    ::chmod(QFile::encodeName(locked).constData(), 0000);

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    const QUrl lockedURL = SFTPConnectionManager::remoteURL(request, locked);
    // The item claims mode 0755 while the folder on disk has 0000, so the refusal can only come
    // from the attempt to list it.
    const FileItem folder = FileItem::remote(lockedURL, QStringLiteral("locked"), true, false, 0, {}, 0755);

    FolderHoverPreviewStore store(nullptr, manager.get(), 0ms);
    store.beginHover(folder, false);
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }, 40000));
    ASSERT_TRUE(store.contents());
    EXPECT_TRUE(store.contents()->isUnavailable);
    // A failed listing must stay out of the cache, or the next hover would be answered with the
    // old failure.
    EXPECT_TRUE(store.cacheOrder().isEmpty());

    ::chmod(QFile::encodeName(locked).constData(), 0755);
    store.endHover(folder);
    store.beginHover(folder, false);
    // Loading right after the second hover shows that the folder is being asked for again.
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }, 40000));
    ASSERT_TRUE(store.contents());
    EXPECT_FALSE(store.contents()->isUnavailable);
    EXPECT_EQ(store.contents()->items.size(), 8);
    EXPECT_TRUE(store.contents()->hasMore);
}
