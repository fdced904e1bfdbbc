// Every text of the storage and productivity tools reads on what is drawn behind it, and every
// symbol at 3:1, in the theme a window opens in and after a live switch to the other one and back.
#include "storage/ArchiveInspectorModel.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/FolderCompareModel.h"
#include "storage/ProductivityToolsWindow.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageAnalyzerPane.h"
#include "storage/StorageUtilitiesWindow.h"
#include "storage/WorkspaceStore.h"

#include "storage/StorageTestSupport.h"
#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"
#include "support/ThemeSwitch.h"

#include <gtest/gtest.h>

namespace {

// Each test runs its whole body once per entry, so a colour fixed when the window is built is
// checked from both starting themes.
constexpr AppTheme openedIn[] = { AppTheme::Light, AppTheme::Dark };

std::string where(AppTheme theme, const char *what)
{
    return "opened in " + AppThemes::rawValue(theme).toStdString() + ", " + what;
}

// Uses EXPECT, so a view that falls short doesn't keep the later views from being checked. The
// callers go on in the same window under the same label, which holds because the switch ends in
// the theme it started from.
void expectReadable(QWidget &window, AppTheme theme, const char *what)
{
    const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(window);
    EXPECT_TRUE(shortfalls.isEmpty()) << where(theme, what) << describe(shortfalls);
}

} // namespace

// Each result view of a scan, then an archive with an unsafe member.
TEST(StorageContrast, StorageUtilities)
{
    TempTree tree;
    // Two folders and three files of different sizes give the folder and file lists rows to draw;
    // a view without rows would have little text to measure.
    tree.writeFile(QStringLiteral("scanned/docs/report.pdf"), QByteArray(90000, 'r'));
    tree.writeFile(QStringLiteral("scanned/photos/beach.jpg"), QByteArray(40000, 'p'));
    tree.writeFile(QStringLiteral("scanned/notes.txt"), "notes");
    const QString archive = tree.path(QStringLiteral("release.zip"));
    // Lies beside "scanned", not in it, so the scan's figures don't include it. The member
    // starting with "../" would land outside the folder it is extracted to, which gives the
    // inspector an unsafe entry to show.
    craftArchive(archive,
        { CraftedEntry("docs/", CraftedEntry::Type::dir),
            CraftedEntry("docs/readme.txt", CraftedEntry::Type::file, "read"),
            CraftedEntry("../escape.txt", CraftedEntry::Type::file, "out") });
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        // Made after switchTheme and anew in each pass, so the window is opened under the theme
        // being tested.
        QWidget parent;
        parent.show();
        StorageUtilitiesWindow *window = StorageUtilitiesWindow::present(
            &parent, QUrl::fromLocalFile(tree.path(QStringLiteral("scanned"))), QUrl::fromLocalFile(archive), nullptr);
        window->resize(1100, 760);
        // The test never starts the scan itself, so it waits for a result as well as for the end
        // of scanning: before the scan has begun, the second condition alone could already hold.
        ASSERT_TRUE(waitUntil([&] { return window->storageModel().result() && !window->storageModel().isScanning(); }));
        for (const auto &[view, what] : { std::pair { StorageAnalyzerPane::ResultView::overview, "overview" },
                 std::pair { StorageAnalyzerPane::ResultView::folders, "largest folders" },
                 std::pair { StorageAnalyzerPane::ResultView::files, "largest files" } }) {
            window->storagePane()->setResultView(view);
            expectReadable(*window, theme, what);
        }
        window->setMode(StorageUtilitiesWindow::Mode::archive);
        window->archiveModel().inspect();
        ASSERT_TRUE(waitUntil([&] { return !window->archiveModel().isInspecting(); }));
        expectReadable(*window, theme, "archive inspector");
        window->reject();
    }
}

// The compare tool with a path of each status, the duplicate finder with two groups and two
// saved workspaces.
TEST(StorageContrast, ProductivityTools)
{
    // Its left and right folders are the two sides to compare. "twins" is written next to them in
    // the same tree, so it adds no rows to the comparison.
    CompareTrees trees;
    TempTree &tree = trees.tree;
    // Every file is filled with the same byte, so size alone decides what is equal: the two IMG
    // files have 240000 bytes and the two reports 31000, which makes two groups of two.
    for (const char *name : { "photos/IMG_0001.jpg", "photos/copy of IMG_0001.jpg", "report.pdf", "old/report.pdf" })
        tree.writeFile(QStringLiteral("twins/") + QLatin1String(name),
            QByteArray(QLatin1String(name).contains(QLatin1String("IMG")) ? 240000 : 31000, 'x'));
    WorkspaceStore::shared().saveCurrent(QStringLiteral("Website release"));
    WorkspaceStore::shared().saveCurrent(QStringLiteral("Projects only"));
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        QWidget parent;
        parent.show();
        ProductivityToolsWindow *window = ProductivityToolsWindow::present(
            &parent, QUrl::fromLocalFile(trees.left), QUrl::fromLocalFile(trees.right), nullptr);
        window->resize(1200, 800);
        // Brings in the path that is alike on both sides, so that its status is drawn and measured
        // too.
        window->comparison().setShowsIdentical(true);
        window->comparison().startComparison();
        ASSERT_TRUE(waitUntil([&] { return !window->comparison().isComparing(); }));
        expectReadable(*window, theme, "compare");

        window->setTool(ProductivityToolsWindow::Tool::duplicates);
        window->duplicates().setFolderURL(QUrl::fromLocalFile(tree.path(QStringLiteral("twins"))));
        window->duplicates().startScan();
        ASSERT_TRUE(waitUntil([&] { return !window->duplicates().isScanning(); }));
        // Makes sure there is something to measure: an empty list could pass the contrast check
        // without showing a single group.
        ASSERT_EQ(window->duplicates().groups().size(), 2);
        expectReadable(*window, theme, "duplicates");

        window->setTool(ProductivityToolsWindow::Tool::workspaces);
        expectReadable(*window, theme, "workspaces");
        window->reject();
    }
}
