#include "views/pane/FileInfoPanel.h"

#include "commands/Commands.h"
#include "core/SuspiciousFileAssessment.h"
#include "platform/ByteCount.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/InlineFilePreview.h"
#include "views/pane/PaneCommandBar.h"
#include "views/pane/PaneViewFixture.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

FileItem localItem(const QString &path)
{
    return FileItem::local(path);
}

FileItem remoteItem(const QString &path, bool isDirectory, std::optional<quint32> permissions)
{
    QUrl url(QStringLiteral("sftp://user@127.0.0.1:2222"));
    url.setPath(path);
    return FileItem::remote(url, url.fileName(), isDirectory, false, 120, QDateTime::currentDateTimeUtc(), permissions);
}

// Lets every load started so far finish and hand its result back, so a result that was going to
// arrive late has arrived (and been dropped or shown) before the test looks.
void settleLoads()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

TEST(FileInfoPanel, NoneAndSeveralItemsHaveTheirOwnFaces)
{
    TempTree tree;
    int quickLooks = 0;
    FileInfoPanel panel([&] { ++quickLooks; });
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Select a file to preview it")));
    EXPECT_EQ(panel.quickLookButton(), nullptr);

    panel.setItems({ localItem(tree.writeFile(QStringLiteral("a.txt"), "a")),
        localItem(tree.writeFile(QStringLiteral("b.txt"), "b")) });
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("2 items selected")));
    ASSERT_NE(panel.quickLookButton(), nullptr);
    EXPECT_EQ(panel.quickLookButton()->text(), QStringLiteral("Quick Look Selection"));
    panel.quickLookButton()->click();
    EXPECT_EQ(quickLooks, 1);
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Kind")).has_value());
}

TEST(FileInfoPanel, FolderSizeOnRequestLeavesHiddenFilesOut)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("Album"));
    tree.writeFile(QStringLiteral("Album/one.jpg"), QByteArray(1500, 'x'));
    tree.writeFile(QStringLiteral("Album/sub/two.txt"), QByteArray(500, 'y'));
    tree.writeFile(QStringLiteral("Album/.DS_Store"), QByteArray(9000, 'h'));
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(folder) });

    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), QStringLiteral("\u2014"));
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Extension")).has_value());
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Contains")).has_value());
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    EXPECT_EQ(panel.folderSizeButton()->text(), QStringLiteral("Calculate Folder Size"));

    panel.folderSizeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Contains")).has_value(); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Contains")), QStringLiteral("3 items"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Folder Size")), ByteCount::format(2000));
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_FALSE(panel.isCalculatingFolder());
}

TEST(FileInfoPanel, LateResultsNeverShowOnAnotherItem)
{
    TempTree tree;
    const QString first = tree.makeFolder(QStringLiteral("first"));
    tree.writeFile(QStringLiteral("first/a.bin"), QByteArray(100, 'a'));
    const QString second = tree.makeFolder(QStringLiteral("second"));
    FileInfoPanel panel([] {});

    panel.setItems({ localItem(first) });
    panel.folderSizeButton()->click();
    ASSERT_TRUE(panel.isCalculatingFolder());
    // Another item is selected before the measure (and the first item's creation date) can
    // arrive: neither may show there, and the panel starts afresh.
    panel.setItems({ localItem(second) });
    EXPECT_FALSE(panel.isCalculatingFolder());
    settleLoads();
    EXPECT_FALSE(panel.folderSummary().has_value());
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Contains")).has_value());
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    EXPECT_TRUE(panel.folderSizeButton()->isEnabled());

    // A creation date asked for an item that is no longer shown is dropped too.
    panel.setItems({ localItem(tree.writeFile(QStringLiteral("c.txt"), "c")) });
    panel.setItems({});
    settleLoads();
    EXPECT_FALSE(panel.creationDate().has_value());
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Select a file to preview it")));
}

TEST(FileInfoPanel, LocalFileRows)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("Photo.JPG"), QByteArray(2048, 'p'));
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(path) });

    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), ByteCount::format(2048));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Extension")), QStringLiteral(".jpg"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Where")), tree.path());
    EXPECT_EQ(panel.rowValue(QStringLiteral("Path")), path);
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Permissions")).has_value()); // local: none
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Link State")).has_value());
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_TRUE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.quickLookButton()->toolTip(), QStringLiteral("Preview with Quick Look (Space)"));
    // The birth time arrives from the disk.
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Created")).has_value(); }));
    EXPECT_LE(qAbs(panel.creationDate()->secsTo(QDateTime::currentDateTimeUtc())), 60);

    // A file without extension has no Extension row.
    panel.setItems({ localItem(tree.writeFile(QStringLiteral("README"), "r")) });
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Extension")).has_value());
}

TEST(FileInfoPanel, LinkRowsTellTheTargetAndItsState)
{
    TempTree tree;
    const QString target = tree.writeFile(QStringLiteral("target.txt"), "t");
    FileInfoPanel panel([] {});
    panel.setItems({ localItem(tree.makeLink(QStringLiteral("good"), target)) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link Target")), target);
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link State")), QStringLiteral("Available"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Size")), QStringLiteral("\u2014"));

    panel.setItems({ localItem(tree.makeLink(QStringLiteral("broken"), tree.path(QStringLiteral("gone")))) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Link State")), QStringLiteral("Broken"));

    // A link to a folder measures the folder it leads to.
    const QString folder = tree.makeFolder(QStringLiteral("real"));
    tree.writeFile(QStringLiteral("real/x.bin"), QByteArray(10, 'x'));
    panel.setItems({ localItem(tree.makeLink(QStringLiteral("folder-link"), folder)) });
    ASSERT_NE(panel.folderSizeButton(), nullptr);
    panel.folderSizeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel.rowValue(QStringLiteral("Contains")).has_value(); }));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Contains")), QStringLiteral("1 items"));
}

TEST(FileInfoPanel, RemoteItemsShowTheirPermissionsAndNoLocalWork)
{
    FileInfoPanel panel([] {});
    panel.setItems({ remoteItem(QStringLiteral("/srv/site/index.php"), false, 0644) });
    EXPECT_EQ(panel.rowValue(QStringLiteral("Permissions")), QStringLiteral("0644  rw-r--r--"));
    EXPECT_EQ(panel.rowValue(QStringLiteral("Where")), QStringLiteral("/srv/site"));
    settleLoads();
    EXPECT_FALSE(panel.rowValue(QStringLiteral("Created")).has_value());

    // A remote folder: Quick Look off, and no folder size to ask for.
    panel.setItems({ remoteItem(QStringLiteral("/srv/site"), true, 0755) });
    EXPECT_FALSE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.folderSizeButton(), nullptr);
    EXPECT_EQ(panel.rowValue(QStringLiteral("Permissions")), QStringLiteral("0755  rwxr-xr-x"));
}

TEST(FileInfoPanel, FlaggedFileShowsItsRisksAndNoPreview)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("setup.sh"), "#!/bin/sh\n");
    ASSERT_TRUE(markDownloaded(path));
    const FileItem item = localItem(path);
    const std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(item);
    ASSERT_TRUE(assessment.has_value());
    FileInfoPanel panel([] {});
    panel.setItems({ item });

    EXPECT_FALSE(panel.quickLookButton()->isEnabled());
    EXPECT_EQ(panel.quickLookButton()->toolTip(), QStringLiteral("Preview is disabled for potentially risky files"));
    const QStringList texts = panel.shownTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Security")));
    EXPECT_TRUE(texts.contains(assessment->levelTitle()));
    for (const SuspiciousFileRiskSignal &signal : assessment->riskSignals)
        EXPECT_TRUE(texts.contains(signal.title)) << signal.title.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("This is a risk assessment, not a malware verdict.")));
    EXPECT_EQ(panel.inlinePreview()->face(), InlinePreviewFace::riskCard);
    EXPECT_EQ(panel.inlinePreview()->riskSignalsText(), assessment->signalTitlesLine());
}

// The column in a real pane: the bar's toggle and "Get Info" show it, and it follows the selection.
TEST(FileInfoPanel, PaneShowsTheColumnAndFeedsItTheSelection)
{
    TabsFixture shell;
    const QString folder = shell.tree.makeFolder(QStringLiteral("work"));
    shell.tree.writeFile(QStringLiteral("work/a.txt"), "alpha");
    shell.tree.writeFile(QStringLiteral("work/b.txt"), "beta");
    ASSERT_TRUE(showFolder(shell.left(), folder, 2));
    FilePaneView view(shell.left(), true, true, false, false, {}, nullptr, &shell.tabs);
    view.resize(1000, 600);
    view.show();
    FileInfoPanel &panel = *view.infoPanel();
    QToolButton &toggle = *view.commandBar()->detailsToggle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Show Details"));

    toggle.click();
    EXPECT_TRUE(shell.left().showInfoPanel());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.width(), FileInfoPanel::panelWidth);
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Hide Details"));
    const QUrl a = fileURL(folder + QStringLiteral("/a.txt"));
    shell.left().setSelection({ a });
    EXPECT_EQ(panel.selectedItemURL(), a);
    ASSERT_TRUE(waitUntil([&] { return panel.inlinePreview()->text() == QStringLiteral("alpha"); }));

    toggle.click();
    EXPECT_FALSE(panel.isVisible());
    // "Get Info" on another item shows the column again, on that item.
    const QUrl b = fileURL(folder + QStringLiteral("/b.txt"));
    ASSERT_TRUE(Commands::run(CommandID::getInfo, view.commandContext(QSet<QUrl> { b })));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.selectedItemURL(), b);
    ASSERT_TRUE(waitUntil([&] { return panel.inlinePreview()->text() == QStringLiteral("beta"); }));
}

} // namespace
