/*
 * Turns a pane's selection into a ZIP file and checks the archive's name and entries, undo and
 * redo, cancelling and refusals. The fixture selects items of a temporary tree and runs the
 * command to its end. Tests that have to act during a run start the command themselves and reach
 * it through the shared progress center. As that center keeps activities from earlier commands, a
 * wait starts from a mark taken just before the command.
 */
#include "core/UndoCenter.h"
#include "pane/archives/PaneArchives.h"

#include "PaneArchiveTestSupport.h"

#include <QFile>

namespace {

class PaneCompressTest : public ::testing::Test {
protected:
    // Replaces the selection. It is passed as a set, so the order of `names` does not reach the
    // command.
    void select(const QStringList &names)
    {
        QSet<QUrl> urls;
        for (const QString &name : names)
            urls.insert(url(tree.path(name)));
        pane.setSelection(urls);
    }

    // Runs the command and returns once it has ended and the pane has items to show. The second
    // wait can only succeed in a folder that is not empty.
    void compress()
    {
        const QUuid before = newestActivity();
        compressSelection(pane);
        ASSERT_TRUE(waitForArchiveCommand(pane, before));
        ASSERT_TRUE(waitUntil([&] { return !pane.items().isEmpty(); }));
    }

    // Declared before the pane, so the folder outlives the pane that shows it.
    TempTree tree;
    PaneViewModel pane;
};

} // namespace

TEST_F(PaneCompressTest, OneItemIsZippedBesideItselfWithUndoAndRedo)
{
    tree.writeFile(QStringLiteral("report.pdf"), "%PDF-1.4 report");
    showFolder(pane, tree.path(), 1);
    select({ QStringLiteral("report.pdf") });

    compress();
    // The suffix is added to the full name, report.pdf to report.pdf.zip, and does not replace
    // .pdf.
    const QString archive = tree.path(QStringLiteral("report.pdf.zip"));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Compress completed"));
    EXPECT_TRUE(ProgressCenter::shared().canUndoCompletion());
    EXPECT_EQ(zipEntryNames(archive), QStringList { QStringLiteral("report.pdf") });

    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    EXPECT_FALSE(QFile::exists(archive));
    // The redo runs zip again under an activity of its own, so it needs a new mark; the one from
    // compress() is already passed.
    const QUuid before = newestActivity();
    ASSERT_TRUE(awaitTask(UndoCenter::shared().redo()));
    ASSERT_TRUE(waitForArchiveCommand(pane, before));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(archive); }));
    EXPECT_EQ(zipEntryNames(archive), QStringList { QStringLiteral("report.pdf") });
    EXPECT_EQ(lastCompletion(), QStringLiteral("Operation completed"));

    // Something took the name after the undo: zip would add to it, so the redo refuses and stays.
    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    // Takes the archive's name while the redo is still pending.
    tree.writeFile(QStringLiteral("report.pdf.zip"), "someone else's");
    EXPECT_FALSE(awaitTask(UndoCenter::shared().redo()));
    EXPECT_TRUE(message(pane).contains(QStringLiteral("report.pdf.zip: File exists"))) << message(pane).toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("report.pdf.zip")), "someone else's");
    // The refused redo is not used up and can be tried again once the name is free.
    EXPECT_TRUE(UndoCenter::shared().canRedo());
}

TEST_F(PaneCompressTest, SeveralItemsGoToAFreeArchiveNameAndLinksStayLinks)
{
    // Several items go to Archive.zip by default; with that name taken, the next one is "Archive
    // 2.zip".
    tree.writeFile(QStringLiteral("Archive.zip"), "older");
    // Passed to zip as it stands, this name would be read as an option and not as a file.
    tree.writeFile(QStringLiteral("-v"), "not an option");
    tree.writeFile(QStringLiteral("Photos/a.jpg"), "jpeg");
    tree.makeLink(QStringLiteral("Photos/latest"), QStringLiteral("a.jpg"));
    showFolder(pane, tree.path(), 3);
    select({ QStringLiteral("-v"), QStringLiteral("Photos") });

    compress();
    const QString archive = tree.path(QStringLiteral("Archive 2.zip"));
    QStringList names = zipEntryNames(archive);
    names.sort();
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("-v"), QStringLiteral("Photos/"), QStringLiteral("Photos/a.jpg"),
            QStringLiteral("Photos/latest") }));
    QByteArray details;
    // `unzip -Z` lists entries in zipinfo form, where a line starts with the entry's type and
    // mode: `l` for a symbolic link, `-` for a plain file. Had zip followed the link, the line
    // would start with `-`.
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z"), archive }, {}, &details), 0);
    // value(0) gives an empty string when no line matches, so the check below fails without
    // reading past the list.
    const QString latest
        = QString::fromUtf8(details).split(QLatin1Char('\n')).filter(QStringLiteral("latest")).value(0);
    EXPECT_TRUE(latest.startsWith(QLatin1Char('l'))) << latest.toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("Archive.zip")), "older");
}

TEST_F(PaneCompressTest, ItemsFromSubfoldersGoByRelativePathAndAMissingOneFailsTheRun)
{
    const QString nested = tree.writeFile(QStringLiteral("sub/deeper/found.txt"), "found");
    const QString gone = tree.writeFile(QStringLiteral("sub/gone.txt"), "gone");
    showFolder(pane, tree.path(), 1);
    // Search results from subfolders, as the search shows them.
    pane.publishItems({ FileItem::local(nested) });
    pane.setSelection({ url(nested) });
    compress();
    // The archive goes into the pane's folder, not beside the item, and the entry keeps its path
    // from there.
    EXPECT_EQ(zipEntryNames(tree.path(QStringLiteral("found.txt.zip"))),
        QStringList { QStringLiteral("sub/deeper/found.txt") });

    pane.publishItems({ FileItem::local(nested), FileItem::local(gone) });
    pane.setSelection({ url(nested), url(gone) });
    // Removed only after it was published and selected, so the pane still offers it and zip is
    // given a name that no longer exists.
    ASSERT_TRUE(QFile::remove(gone));
    compress();
    EXPECT_EQ(message(pane), QStringLiteral("zip failed (exit code 18)"));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Operation failed"));
    // Two items were selected, hence this name. found.txt could still be read, but an archive
    // holding only part of the selection must not stay.
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("Archive.zip"))));
}

TEST_F(PaneCompressTest, CancelStopsZipAndLeavesNoArchive)
{
    // Incompressible data keeps zip busy for a while.
    QFile big(tree.path(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    QFile random(QStringLiteral("/dev/urandom"));
    ASSERT_TRUE(random.open(QIODevice::ReadOnly));
    // 64 blocks of 1 MiB (1 << 20 bytes), 64 MiB in all.
    for (int i = 0; i < 64; ++i)
        big.write(random.read(1 << 20));
    big.close();
    showFolder(pane, tree.path(), 1);
    select({ QStringLiteral("big.bin") });

    const QUuid before = newestActivity();
    compressSelection(pane);
    // A cancellation requested before the run has begun would have nothing to stop.
    ASSERT_TRUE(waitUntil([] { return ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(ProgressCenter::shared().labelText(), QStringLiteral("Compressing to big.bin.zip…"));
    ProgressCenter::shared().requestCancellation();
    // Ten seconds where the default is sixty: a cancelled zip has to end soon.
    ASSERT_TRUE(waitForArchiveCommand(pane, before, 10000));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Operation cancelled"));
    // The exact listing also rules out a temporary file left by zip.
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("big.bin") });
}

// A tool that ends well although asked to stop (it had just finished, or it ignores the request):
// the run is cancelled all the same, and what it made is removed.
TEST_F(PaneCompressTest, ARunCancelledAsItsToolSucceedsLeavesNoOutput)
{
    showFolder(pane, tree.path(), 0);
    const QString output = tree.path(QStringLiteral("made.zip"));
    // The trap is set before made.zip is written, so once that file exists, a TERM creates `asked`
    // and no longer kills the shell. The loop looks for `asked` every 0.05 s and then ends with
    // status 0.
    const QString tool = QStringLiteral("trap 'touch asked' TERM; echo archive > made.zip; "
                                        "while [ ! -e asked ]; do sleep 0.05; done");
    const QUuid before = newestActivity();
    // The script's relative names rely on the tool running in the folder passed here; the last
    // value is the output to remove when the run is cancelled.
    runArchiveTool(pane,
        { QStringLiteral("/bin/sh"), { QStringLiteral("-c"), tool }, url(tree.path()), QStringLiteral("Making…"),
            QStringLiteral("Compress"), url(output) });
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(output); }));
    ProgressCenter::shared().requestCancellation();
    ASSERT_TRUE(waitForArchiveCommand(pane, before));
    EXPECT_EQ(lastCompletion(), QStringLiteral("Operation cancelled"));
    EXPECT_FALSE(ProgressCenter::shared().canUndoCompletion());
    // `asked` shows that the request reached the tool, which then ended well; made.zip is gone all
    // the same.
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("asked") });
}

TEST_F(PaneCompressTest, RefusedOnAServerAndWhileAnotherOperationRuns)
{
    tree.writeFile(QStringLiteral("a.txt"), "a");
    showFolder(pane, tree.path(), 1);
    select({ QStringLiteral("a.txt") });
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Other"), 1, std::nullopt);
    compressSelection(pane);
    // Ended before the checks, so the shared center is not left busy for later tests.
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);
    EXPECT_EQ(message(pane), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("a.txt") });

    pane.navigate(QUrl(QStringLiteral("sftp://ana@127.0.0.1:1/srv")));
    // Nothing waits for a connection: the refusal has to follow from the pane's remote address
    // alone. Its text differs from the one above, so a message left over would not pass.
    compressSelection(pane);
    EXPECT_EQ(message(pane), QStringLiteral("Download remote items before compressing them."));
}
