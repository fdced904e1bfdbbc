#include "WindowFixture.h"
#include "support/FileDialogDriver.h"
#include "views/pane/PaneViewFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "commands/Commands.h"
#include "core/ClipboardManager.h"
#include "pane/PaneViewModel.h"
#include "platform/KeyPress.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"
#include "views/pane/dialogs/PanePrompt.h"
#include "views/pane/items/PaneListView.h"
#include "views/pane/previews/QuickLookWindow.h"
#include "views/window/ContentView.h"
#include "views/window/KeyMonitor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// The main window with real pane views over real folders, its key monitor and a shortcut
// manager of its own; the left pane shows "work" (a.txt, b.txt), "other" is empty.
struct KeyWindowFixture : WindowFixture {
    KeyWindowFixture()
    {
        layOutWorkAndOther(tree);
        PaneViewFactory::setBuilder([this](const PaneViewOptions &options, QWidget *parent) -> PaneSlotView * {
            return new FilePaneView(*options.vm, options.isActive, options.showsCommandBar, options.commandBarOnly,
                options.usesRoundedChrome, options.onActivate, parent, &tabs);
        });
        tabs.selectedTab()->setDualPane(false);
        window = std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
        monitor = new KeyMonitor(*window, tabs, shortcuts);
        field = new QLineEdit(window.get());
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        EXPECT_TRUE(showFolder(QStringLiteral("work"), 2));
    }

    PaneViewModel &pane() const { return *tabs.activePane(); }
    QUrl item(const QString &relative) const { return fileURL(tree.path(relative)); }
    bool showFolder(const QString &relative, qsizetype count) const
    {
        return ::showFolder(pane(), tree.path(relative), count);
    }
    // The content pane's view (not the shared command bar's).
    FilePaneView *paneView() const
    {
        for (FilePaneView *view : window->findChildren<FilePaneView *>()) {
            if (!view->commandBarOnly() && &view->vm() == &pane())
                return view;
        }
        return nullptr;
    }
    PaneListView *list() const { return paneView() ? paneView()->listView() : nullptr; }
    // Focuses `target` and presses a key there, as the window system would (with the
    // shortcut-override round first).
    static void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, char text = 0)
    {
        target->setFocus();
        QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
    }
    static QList<QUrl> clipboardURLs()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? data->urls() : QList<QUrl>();
    }

    TempTree tree;
    BackgroundManager background;
    LanguageManager language;
    KeyboardShortcutManager shortcuts { &tabs, &settings };
    std::unique_ptr<ContentView> window;
    KeyMonitor *monitor = nullptr;
    QLineEdit *field = nullptr;
};

} // namespace

TEST_F(KeyWindowFixture, FunctionKeysRunThePaneCommands)
{
    ASSERT_TRUE(list());
    ASSERT_TRUE(monitor->isInstalled());

    // F5 copies the selection to the clipboard; F6 pastes it into the folder shown then.
    pane().setSelection({ item(QStringLiteral("work/a.txt")) });
    press(list(), Qt::Key_F5);
    EXPECT_EQ(clipboardURLs(), QList<QUrl>({ item(QStringLiteral("work/a.txt")) }));
    ASSERT_TRUE(showFolder(QStringLiteral("other"), 0));
    press(list(), Qt::Key_F6);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(tree.path(QStringLiteral("other/a.txt"))); }));
    EXPECT_TRUE(QFile::exists(tree.path(QStringLiteral("work/a.txt"))));
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));

    // F2 opens the pane's rename prompt for the one selected item.
    ASSERT_TRUE(showFolder(QStringLiteral("work"), 2));
    pane().setSelection({ item(QStringLiteral("work/b.txt")) });
    press(list(), Qt::Key_F2);
    ASSERT_TRUE(paneView()->openPrompt());
    EXPECT_EQ(paneView()->renameText(), QStringLiteral("b.txt"));
    paneView()->openPrompt()->reject();

    // F8 asks before anything goes to the Trash.
    press(list(), Qt::Key_F8);
    ASSERT_TRUE(pane().deleteConfirmation());
    ASSERT_TRUE(waitUntil([&] {
        QMessageBox *dialog = paneView()->dialogs()->deleteDialog();
        return dialog && dialog->isVisible();
    }));
    EXPECT_TRUE(QFile::exists(tree.path(QStringLiteral("work/b.txt"))));
    paneView()->dialogs()->deleteDialog()->reject();
}

TEST_F(KeyWindowFixture, F7AsksForAFolderAndMovesTheSelectionThere)
{
    ASSERT_TRUE(list());
    pane().setSelection({ item(QStringLiteral("work/a.txt")) });
    press(list(), Qt::Key_F7);
    QFileDialog *dialog = FileDialogDriver::waitForDialog(window.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->directory().absolutePath(), tree.path(QStringLiteral("work")));

    // While the folder dialog is up the window's keys are its own: F5 copies nothing.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(dialog, Qt::Key_F5);
    EXPECT_TRUE(clipboardURLs().isEmpty());

    FileDialogDriver::typeAndReturn(*dialog, tree.path(QStringLiteral("other")));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(tree.path(QStringLiteral("other/a.txt"))); }));
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("work/a.txt"))));
}

TEST_F(KeyWindowFixture, TextFieldsKeepTheirKeysButWindowKeysStillWork)
{
    pane().setSelection({ item(QStringLiteral("work/a.txt")) });
    QGuiApplication::clipboard()->clear();
    press(field, Qt::Key_F5);
    EXPECT_TRUE(clipboardURLs().isEmpty()) << "pane keys do nothing in a text field";

    // F4 (hidden files) is window-level: it works in the field too.
    press(field, Qt::Key_F4);
    EXPECT_TRUE(tabs.selectedTabShowsHidden());

    // A window-level key on Shift and a letter leaves the capital to the field...
    ASSERT_TRUE(shortcuts.assign({ 4, ModifierFlags::shift, QStringLiteral("H") }, ShortcutAction::toggleHiddenFiles));
    press(field, Qt::Key_A, Qt::NoModifier, 'a');
    press(field, Qt::Key_H, Qt::ShiftModifier, 'H');
    EXPECT_EQ(field->text(), QStringLiteral("aH"));
    EXPECT_TRUE(tabs.selectedTabShowsHidden());
    // ... and works everywhere else.
    press(list(), Qt::Key_H, Qt::ShiftModifier, 'H');
    EXPECT_FALSE(tabs.selectedTabShowsHidden());
}

TEST_F(KeyWindowFixture, ShortcutsWinOverMenuKeysAndUnusableOnesArePassedOn)
{
    int menuRefreshes = 0;
    auto *menuItem = new QAction(window.get());
    menuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QObject::connect(menuItem, &QAction::triggered, [&] { ++menuRefreshes; });
    window->addAction(menuItem);
    int menuTerminals = 0;
    auto *terminalItem = new QAction(window.get());
    terminalItem->setShortcut(QKeySequence(Qt::Key_F11));
    QObject::connect(terminalItem, &QAction::triggered, [&] { ++menuTerminals; });
    window->addAction(terminalItem);

    // An assigned key goes to its action, not to the menu item with the same key.
    ASSERT_TRUE(shortcuts.assign({ 15, ModifierFlags::command, QStringLiteral("R") }, ShortcutAction::newFolder));
    press(list(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(tree.path(QStringLiteral("work/New folder"))); }));
    EXPECT_EQ(menuRefreshes, 0);

    // The SSH terminal on a local folder does not apply: its key reaches the window.
    int terminals = 0;
    Commands::setHandler(CommandID::openSFTPTerminal, { [&] { ++terminals; } });
    ASSERT_TRUE(shortcuts.assign({ 103, 0, QStringLiteral("F11") }, ShortcutAction::openSFTPTerminal));
    press(list(), Qt::Key_F11);
    Commands::clearHandler(CommandID::openSFTPTerminal);
    EXPECT_EQ(terminals, 0);
    EXPECT_EQ(menuTerminals, 1);

    // Ctrl+A selects every item of the active pane.
    press(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane().selection().size(), pane().items().size());
}

TEST_F(KeyWindowFixture, SpaceAndItsKeyToggleQuickLookOfTheSelection)
{
    ASSERT_TRUE(list());
    QuickLookWindow::registerWithController();
    QuickLookController &quickLook = QuickLookController::shared();
    const auto previewWindow = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<QuickLookWindow *>(widget))
                return window;
        }
        return static_cast<QuickLookWindow *>(nullptr);
    };

    // Nothing selected: the key goes on and nothing is previewed.
    pane().setSelection({});
    press(list(), Qt::Key_Space);
    EXPECT_TRUE(!previewWindow() || !previewWindow()->isVisible());

    pane().setSelection({ item(QStringLiteral("work/b.txt")), item(QStringLiteral("work/a.txt")) });
    press(list(), Qt::Key_Space);
    ASSERT_TRUE(previewWindow());
    EXPECT_TRUE(previewWindow()->isVisible());
    EXPECT_EQ(
        quickLook.urls(), QList<QUrl>({ item(QStringLiteral("work/a.txt")), item(QStringLiteral("work/b.txt")) }));
    ASSERT_TRUE(waitUntil([&] { return previewWindow()->content().item.name == QStringLiteral("a.txt"); }));

    // The same command closes it again, from the list or from the preview's own keys.
    press(list(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(previewWindow()->isVisible());
    press(list(), Qt::Key_F9);
    EXPECT_TRUE(previewWindow()->isVisible());
    press(previewWindow(), Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return previewWindow()->content().item.name == QStringLiteral("b.txt"); }));
    press(previewWindow(), Qt::Key_Escape);
    EXPECT_FALSE(previewWindow()->isVisible());
}
