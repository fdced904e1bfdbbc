// A pane on a server folder whose names are not UTF-8: what the user does there (enter a folder
// and go up again, rename, download, delete) must reach the very entries listed, on the real
// loopback server. Names are made and checked as raw bytes.
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "platform/NativeNames.h"
#include "remote/RemoteTestSupport.h"

namespace {

const QByteArray fileName = "caf\xe9 \xff.txt";
const QByteArray folderName = "dossier \xfe";
const QByteArray innerName = "\xff inner.txt";

} // namespace

class PaneSFTPRawNamesTest : public RemoteFolderTest {
protected:
    // Lists `location` in the pane and gives its items.
    QList<FileItem> show(const QUrl &location)
    {
        const qint64 revision = pane->contentsRevision();
        pane->navigate(location);
        EXPECT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision; }, 30000));
        EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage().value_or(QString()).toStdString();
        return pane->items();
    }

    FileItem listed(const QByteArray &name) const
    {
        for (const FileItem &item : pane->items()) {
            if (item.nameBytes() == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toHex().toStdString();
        return {};
    }

    void reloaded()
    {
        const qint64 revision = pane->contentsRevision();
        pane->reload();
        ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision; }, 30000));
    }

    TempTree tree;
    std::unique_ptr<PaneViewModel> pane;
};

TEST_F(PaneSFTPRawNamesTest, EnteredRenamedDownloadedAndDeletedByTheirBytes)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
    layOutRaw(fileName, "latin");
    layOutRaw(folderName, {}, true);
    layOutRaw(folderName + '/' + innerName, "inner");
    layOutRaw(folderName + "/sub", {}, true);

    ASSERT_EQ(show(at({})).size(), 2);
    const FileItem folder = listed(folderName);
    EXPECT_EQ(folder.name, NativeNames::displayed(NativeNames::decode(folderName)));

    // Into the folder, one level deeper, and up again into it.
    ASSERT_EQ(show(folder.url()).size(), 2);
    EXPECT_EQ(listed(innerName).size, 5);
    show(listed("sub").url());
    ASSERT_TRUE(pane->canGoUp());
    const qint64 revision = pane->contentsRevision();
    pane->goUp();
    ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision; }, 30000));
    EXPECT_EQ(pane->currentURL(), folder.url());
    EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage().value_or(QString()).toStdString();
    ASSERT_EQ(pane->items().size(), 2);

    // A rename on the server, inside that folder.
    pane->renameItem(listed(innerName), QStringLiteral("renamed.txt"));
    const QByteArray renamed = folderName + "/renamed.txt";
    // OpenSSH's server renames a file by a link to the new name and then an unlink of the old one.
    const QByteArray before = folderName + '/' + innerName;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (rawPathExists(rootBytes(renamed)) && !rawPathExists(rootBytes(before))) || pane->errorMessage();
        },
        30000));
    EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(readRawFile(rootBytes(renamed)), QByteArray("inner"));

    // Both items downloaded to a local folder: every name keeps its bytes.
    show(at({}));
    std::optional<bool> copied;
    pane->transferItems({ listed(fileName).url(), listed(folderName).url() }, QUrl::fromLocalFile(tree.path()), false,
        FileConflictPolicy::keepBoth, {}, [&](bool success) { copied = success; });
    ASSERT_TRUE(waitUntil([&] { return copied.has_value(); }, 60000));
    EXPECT_TRUE(*copied) << pane->errorMessage().value_or(QString()).toStdString();
    const QByteArray local = QFile::encodeName(tree.path()) + '/';
    EXPECT_EQ(readRawFile(local + fileName), QByteArray("latin"));
    EXPECT_EQ(readRawFile(local + renamed), QByteArray("inner"));

    // Deleted for good from the server.
    pane->setSelection({ listed(fileName).url(), listed(folderName).url() });
    pane->deleteSelection();
    ASSERT_TRUE(pane->deleteConfirmation());
    pane->confirmDelete();
    ASSERT_TRUE(waitUntil([&] { return !rawPathExists(rootBytes(folderName)) || pane->errorMessage(); }, 30000));
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }, 30000));
    EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(entryNames(root), QStringList());
}
