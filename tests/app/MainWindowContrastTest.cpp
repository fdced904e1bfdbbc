// The main window and the sheets it shows over itself read in both themes: every text on what is
// drawn behind it, every symbol of the interface at 3:1, in the theme the window opens in and after
// a live switch to the other one and back. The file-kind symbols of the pane's rows read on their
// row, selected or not; thumbnails and previews of files keep the files' own colours and are left
// out.
#include "app/BackgroundManager.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "views/settings/ProfessionalSettingsView.h"
#include "views/settings/SettingsPage.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/OperationCenterView.h"
#include "views/window/WindowSheets.h"

#include "support/MainWindowShell.h"
#include "support/ThemeSwitch.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The details column's preview and the gallery show files.
bool showsFiles(const QWidget &widget)
{
    for (const QWidget *each = &widget; each; each = each->parentWidget()) {
        for (const char *kind :
            { "InlineFilePreview", "FilePreviewThumbnail", "GalleryFilmstrip", "GalleryMainPreview" }) {
            if (each->inherits(kind))
                return true;
        }
    }
    return false;
}

std::string opened(AppTheme theme, const char *what)
{
    return "opened in " + AppThemes::rawValue(theme).toStdString() + ", " + what;
}

} // namespace

TEST(MainWindowContrast, TheWindowItsSheetsAndSettingsReadInBothThemes)
{
    ProfessionalSettingsView::registerWithWindow();
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        MainWindowShell shell;
        shell.window.resize(1200, 780);
        shell.tree.writeFile(QStringLiteral("Projects/notes.txt"), "notes");
        shell.tree.writeFile(QStringLiteral("Projects/plan.md"), "plan");
        shell.tree.makeFolder(QStringLiteral("Projects/Reports"));
        ExplorerTab &tab = shell.tab();
        tab.setDualPane(true);
        tab.leftPane()->navigate(QUrl::fromLocalFile(shell.tree.path(QStringLiteral("Projects"))));
        tab.rightPane()->navigate(QUrl::fromLocalFile(shell.tree.path()));
        ASSERT_TRUE(waitUntil([&] { return tab.leftPane()->items().size() == 3; }));
        tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("Projects/notes.txt"))) });
        tab.leftPane()->setShowInfoPanel(true);
        QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(shell.window, showsFiles);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "main window") << describe(shortfalls);

        // The operation centre with a finished, a failed and a waiting operation.
        ProgressCenter &progress = ProgressCenter::shared();
        progress.finish(progress.begin(QStringLiteral("Copying 2 items"), 2, std::nullopt),
            QStringLiteral("Copied 2 items to Backup"), 2, 0);
        progress.finish(progress.begin(QStringLiteral("Moving 3 items"), 3, std::nullopt),
            QStringLiteral("Moved 2 items to Backup"), 2, 1);
        FileOperationQueue::shared().setPaused(true);
        FileOperationQueue::shared().enqueue(
            QStringLiteral("Copy 3 items to Backup"), false, [](FileOperationCompletion) {});
        ContentView &content = *shell.window.content();
        content.openOperationCenter();
        ASSERT_TRUE(waitUntil([&] { return content.operationCenter() && content.operationCenter()->isVisible(); }));
        content.operationCenter()->resize(570, 660);
        shortfalls = shortfallsAcrossThemeSwitch(*content.operationCenter());
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "operation centre") << describe(shortfalls);
        content.operationCenter()->reject();
        FileOperationQueue::shared().cancel(FileOperationQueue::shared().operations().first().id);
        FileOperationQueue::shared().setPaused(false);

        content.openCommandPalette();
        ASSERT_TRUE(waitUntil([&] { return content.commandPalette() && content.commandPalette()->isVisible(); }));
        QTest::keyClicks(content.commandPalette()->searchField(), QStringLiteral("copy"));
        shortfalls = shortfallsAcrossThemeSwitch(*content.commandPalette());
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "command palette") << describe(shortfalls);
        content.commandPalette()->reject();

        content.openSettings();
        ProfessionalSettingsView *settings = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            settings = qobject_cast<ProfessionalSettingsView *>(content.sheets().presented());
            return settings && settings->isVisible();
        }));
        for (SettingsPage page : SettingsPages::allCases) {
            settings->setPage(page);
            shortfalls = shortfallsAcrossThemeSwitch(*settings);
            EXPECT_TRUE(shortfalls.isEmpty())
                << opened(theme, "settings ") << SettingsPages::rawValue(page).toStdString() << describe(shortfalls);
        }
        settings->accept();
    }
}

// A server pane's red disconnect button, and the risk marks on the tiles of risky files, a selected
// row's and another's: each mark is read against the disc it is drawn on.
TEST(MainWindowContrast, AServerPaneAndRiskyFilesRead)
{
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        MainWindowShell shell;
        shell.window.resize(1200, 780);
        shell.tree.writeFile(QStringLiteral("Inbox/invoice.pdf.sh"), "#!/bin/sh\n");
        shell.tree.writeFile(QStringLiteral("Inbox/receipt.jpg.sh"), "#!/bin/sh\n");
        shell.tree.writeFile(QStringLiteral("Inbox/notes.txt"), "notes");
        ExplorerTab &tab = shell.tab();
        tab.setDualPane(true);
        tab.leftPane()->navigate(QUrl::fromLocalFile(shell.tree.path(QStringLiteral("Inbox"))));
        // A closed loopback port: a server folder without a server.
        tab.rightPane()->navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
        ASSERT_TRUE(waitUntil([&] { return tab.leftPane()->items().size() == 3; }));
        ASSERT_TRUE(tab.rightPane()->isRemoteLocation());
        tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("Inbox/invoice.pdf.sh"))) });
        const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(shell.window, showsFiles);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "server pane and risky files") << describe(shortfalls);
    }
}

// The settings sheet lets the window's chosen picture show through its frosted material: a picture
// of middling tones, dimmed as by default, must not pull its texts and symbols below what they need.
TEST(MainWindowContrast, SettingsReadOverABackgroundPicture)
{
    ProfessionalSettingsView::registerWithWindow();
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        MainWindowShell shell;
        shell.window.resize(1200, 780);
        QImage picture(640, 400, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            QLinearGradient gradient(0, 0, 640, 400);
            gradient.setColorAt(0, QColor(29, 78, 137));
            gradient.setColorAt(1, QColor(242, 165, 65));
            painter.fillRect(picture.rect(), gradient);
        }
        const QString path = shell.tree.path(QStringLiteral("landscape.png"));
        ASSERT_TRUE(picture.save(path));
        ContentView &content = *shell.window.content();
        BackgroundManager &background = content.backgroundManager();
        background.useImage(path);
        ASSERT_TRUE(waitUntil([&] { return !background.selectedImage().isNull(); }));
        ASSERT_EQ(background.mode(), CorvalentBackgroundMode::CustomImage);

        content.openSettings();
        ProfessionalSettingsView *settings = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            settings = qobject_cast<ProfessionalSettingsView *>(content.sheets().presented());
            return settings && settings->isVisible();
        }));
        for (SettingsPage page : { SettingsPage::appearance, SettingsPage::privacy }) {
            settings->setPage(page);
            const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*settings);
            EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "settings over a picture ")
                                              << SettingsPages::rawValue(page).toStdString() << describe(shortfalls);
        }
        settings->accept();
        background.setMode(CorvalentBackgroundMode::Aurora);
    }
}
