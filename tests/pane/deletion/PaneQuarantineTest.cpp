/*
 * Drives a pane's quarantine command on real files in a temporary folder and checks the disk, the
 * selection and the shared progress activities afterwards. The move finishes in the background, so
 * its results are read only once operations are idle. ProgressCenter is one shared object, so the
 * no-op check compares its activity count before and after.
 */
#include "core/ProgressCenter.h"
#include "core/SuspiciousFileAssessment.h"

#include "pane/PaneEditTestSupport.h"

#include <QFileInfo>

TEST(PaneQuarantine, OnlyFlaggedLocalItemsMoveAndTheCountIsReported)
{
    TempTree tree;
    const QString flagged = tree.writeFile(QStringLiteral("setup.pkg"), "installer");
    const QString document = tree.writeFile(QStringLiteral("notes.txt"), "notes");
    const QString unmarked = tree.writeFile(QStringLiteral("tool.sh"), "script");
    ASSERT_TRUE(markDownloaded(flagged));
    // The document carries the download mark too, yet stays: the mark alone does not flag a file.
    // The script is left unmarked and stays as well.
    ASSERT_TRUE(markDownloaded(document));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 3);
    const QSet<QUrl> all { url(flagged), url(document), url(unmarked) };
    pane.setSelection(all);

    pane.quarantineItems(all);

    ASSERT_TRUE(waitUntil([&] { return operationsIdle() && pane.items().size() == 2; }));
    EXPECT_EQ(ProgressCenter::shared().activities().first().completionMessage,
        QStringLiteral("Moved 1 item to Corvalent Quarantine"));
    // Nine bytes is the length of "installer", so the contents moved along with the name.
    EXPECT_EQ(QFileInfo(quarantineFolderPath() + QStringLiteral("/setup.pkg")).size(), 9);
    EXPECT_FALSE(QFileInfo::exists(flagged));
    EXPECT_TRUE(QFileInfo::exists(document));
    EXPECT_TRUE(QFileInfo::exists(unmarked));
    EXPECT_EQ(pane.selection(), (QSet<QUrl> { url(document), url(unmarked) }));
    EXPECT_EQ(permissionBits(quarantineFolderPath()), 0700u);

    // Nothing flagged: nothing happens, not even a progress activity.
    const qsizetype activities = ProgressCenter::shared().activities().size();
    pane.quarantineItems({ url(document), url(unmarked) });
    EXPECT_EQ(ProgressCenter::shared().activities().size(), activities);
}

TEST(PaneQuarantine, WaitsForTheRunningOperation)
{
    TempTree tree;
    const QString flagged = tree.writeFile(QStringLiteral("setup.pkg"), "installer");
    ASSERT_TRUE(markDownloaded(flagged));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);
    // An activity that has begun and not finished is enough to make the pane refuse the request.
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Other"), 1, std::nullopt);
    pane.quarantineItems({ url(flagged) });
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);
    EXPECT_EQ(message(pane), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_TRUE(QFileInfo::exists(flagged));
}
