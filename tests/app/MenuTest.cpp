/*
 * Checks the menus first as data, then by what their commands do. The menu bar is flattened into
 * rows and compared with a written-out list, after which single items are triggered and their
 * effect is read back from the shared managers, the stored settings or a text field. The bar is
 * built on a plain widget, so no main window is needed. The command tests skip the menus and run a
 * command by its id; it acts on whatever window or field is active, so they wait for activation or
 * focus first. Theme, language, tabs and undo state are reached through shared objects that the
 * tests do not own.
 */
#include "app/CorvalentMenuBarMenu.h"
#include "app/LanguageManager.h"
#include "app/MainMenuBar.h"
#include "app/ThemeManager.h"
#include "commands/CommandActions.h"
#include "core/UndoCenter.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "views/window/TextEditorUndo.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One menu row. The default comparison covers all four fields, so a hidden item is still listed
// and must be expected as hidden, not left out.
struct Item {
    QString menu;
    QString text;
    QString shortcut;
    bool visible;
    bool operator==(const Item &) const = default;
};

// Lets GoogleTest print a readable row when a comparison fails, such as "File / New Tab [Ctrl+T]";
// a hidden item without a shortcut ends in "[] hidden".
std::ostream &operator<<(std::ostream &out, const Item &item)
{
    return out << item.menu.toStdString() << " / " << item.text.toStdString() << " [" << item.shortcut.toStdString()
               << "]" << (item.visible ? "" : " hidden");
}

// Every item of every menu (submenus included, separators left out), in order.
void collect(const QString &menuTitle, const QMenu *menu, std::vector<Item> &items)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The portable form does not vary with the platform or language, so it can be compared
        // with literals such as "Ctrl+Shift+N".
        items.push_back({ menuTitle, action->text(), action->shortcut().toString(QKeySequence::PortableText),
            action->isVisible() });
        // The submenu's own row is already in the list, so its contents follow it directly. They
        // carry the submenu's title and not a path: "Corvalent / Theme" is followed by "Theme /
        // Auto (Follow System)".
        if (action->menu())
            collect(action->text(), action->menu(), items);
    }
}

std::vector<Item> menuBarItems(const QMenuBar *bar)
{
    std::vector<Item> items;
    // The titles on the bar become the menu names of the rows but get no rows themselves, which is
    // why the order test checks them separately.
    for (QAction *top : bar->actions())
        collect(top->text(), top->menu(), items);
    return items;
}

} // namespace

TEST(MainMenuBar, ItemsAndShortcutsInOrder)
{
    QWidget window;
    CommandActions actions(TabsModel::shared(), window);
    QMenuBar *bar = MainMenuBar::create(actions, &window);
    QStringList titles;
    for (QAction *top : bar->actions())
        titles << top->text();
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("Corvalent"), QStringLiteral("File"), QStringLiteral("Edit"),
            QStringLiteral("File Ops"), QStringLiteral("Go"), QStringLiteral("Server") }));

    // Builds an expected row from UTF-8 literals, as several titles contain "…". Without further
    // arguments a row has no shortcut and is visible.
    const auto item = [](const char *menu, const char *text, const char *shortcut = "", bool visible = true) {
        return Item { QString::fromUtf8(menu), QString::fromUtf8(text), QString::fromUtf8(shortcut), visible };
    };
    // Cut, Copy and Paste each appear under both Edit and File Ops, where menu and shortcut tell
    // them apart: Copy is Ctrl+C in the first and Ctrl+Shift+C in the second.
    const std::vector<Item> expected {
        item("Corvalent", "About Corvalent"),
        item("Corvalent", "Check for Updates…"),
        item("Corvalent", "Open Settings"),
        item("Corvalent", "Send Feedback…"),
        item("Corvalent", "Theme"),
        item("Theme", "Auto (Follow System)"),
        item("Theme", "Light"),
        item("Theme", "Dark"),
        item("Theme", "Glass"),
        item("Corvalent", "Language"),
        item("Language", "System Default"),
        item("Language", "English"),
        item("Language", "Bahasa Melayu"),
        item("Corvalent", "Grant File System Access…", "", false),
        item("Corvalent", "Quit Corvalent", "Ctrl+Q"),
        item("File", "New Tab", "Ctrl+T"),
        item("File", "Close Tab", "Ctrl+W"),
        item("File", "New Folder", "Ctrl+Shift+N"),
        item("Edit", "Undo File Operation", "Ctrl+Z"),
        item("Edit", "Redo File Operation", "Ctrl+Shift+Z"),
        item("Edit", "Cut", "Ctrl+X"),
        item("Edit", "Copy", "Ctrl+C"),
        item("Edit", "Paste", "Ctrl+V"),
        item("Edit", "Select All", "Ctrl+A"),
        item("Edit", "Search", "Ctrl+F"),
        item("File Ops", "Copy", "Ctrl+Shift+C"),
        item("File Ops", "Cut", "Ctrl+Shift+X"),
        item("File Ops", "Paste", "Ctrl+Shift+V"),
        item("File Ops", "Delete", "Ctrl+Backspace"),
        item("File Ops", "Move to Corvalent Quarantine…"),
        item("File Ops", "Secure Delete…"),
        item("File Ops", "Copy Path", "Ctrl+Alt+C"),
        item("File Ops", "Compress to ZIP"),
        item("File Ops", "Extract Archive"),
        item("File Ops", "Toggle Hidden Files", "Ctrl+Shift+."),
        item("File Ops", "Toggle Info Panel", "Ctrl+I"),
        item("Go", "Back", "Ctrl+["),
        item("Go", "Forward", "Ctrl+]"),
        item("Go", "Up", "Ctrl+Up"),
        item("Go", "Open Selection", "Ctrl+Down"),
        item("Go", "Open in Terminal", ""),
        item("Go", "Show in File Manager", ""),
        item("Go", "Refresh", "Ctrl+R"),
        item("Go", "Quick Look", "Ctrl+Y"),
        item("Server", "Connect to Server"),
        item("Server", "Download to Folder…"),
        item("Server", "Download as ZIP…"),
        item("Server", "Upload to SFTP…"),
        item("Server", "Extract to New Folder"),
        item("Server", "Extract and Replace Existing Folder"),
        item("Server", "Open SFTP Terminal"),
    };
    const std::vector<Item> actual = menuBarItems(bar);
    // Must stop the test on a mismatch, because the loop indexes the actual rows by the expected
    // count and would run past the end of a shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "item " << i;
}

TEST(MainMenuBar, EveryShortcutIsUnique)
{
    QWidget window;
    CommandActions actions(TabsModel::shared(), window);
    QMenuBar *bar = MainMenuBar::create(actions, &window);
    QHash<QKeySequence, QString> owners;
    for (const Item &item : menuBarItems(bar)) {
        if (item.shortcut.isEmpty())
            continue;
        const QKeySequence key(item.shortcut, QKeySequence::PortableText);
        // Qt treats a shortcut shared by two enabled actions of one window as ambiguous and
        // triggers neither. The map keeps the first owner's text so that the message can name both
        // items.
        EXPECT_FALSE(owners.contains(key)) << item << " repeats the shortcut of " << owners.value(key).toStdString();
        owners.insert(key, item.text);
    }
    // Keeps the test from passing on a bar that has lost its shortcuts, where no repeat could be
    // found. The list in the test above has 24 of them.
    EXPECT_GE(owners.size(), 20);
}

TEST(MainMenuBar, ThemeAndLanguagePickersChangeTheSharedManagers)
{
    QWidget window;
    CommandActions actions(TabsModel::shared(), window);
    QMenuBar *bar = MainMenuBar::create(actions, &window);
    QMenu *application = bar->actions().constFirst()->menu();
    const auto submenu = [&](const QString &title) {
        for (QAction *action : application->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        // The cast gives both returns of the lambda the type QMenu *; a bare nullptr would make
        // its return type ambiguous.
        return static_cast<QMenu *>(nullptr);
    };
    // Picks an entry by the raw value in its data and not by its label, so the choice does not
    // depend on how the entry is worded.
    const auto choose = [](QMenu *menu, const QString &raw) {
        for (QAction *action : menu->actions()) {
            if (action->data().toString() == raw)
                action->trigger();
        }
    };
    QMenu *themes = submenu(QStringLiteral("Theme"));
    choose(themes, QStringLiteral("glass"));
    EXPECT_EQ(ThemeManager::shared().theme(), AppTheme::Glass);
    // The choice must reach the stored settings too, under the same raw value that the menu entry
    // carries.
    EXPECT_EQ(Settings::open().value(QStringLiteral("appTheme")).toString(), QStringLiteral("glass"));
    // Changes the theme from outside the menu, whose check marks must follow: "light" is checked
    // and the entry for "glass", chosen above, is not.
    ThemeManager::shared().setTheme(AppTheme::Light);
    for (QAction *action : themes->actions())
        EXPECT_EQ(action->isChecked(), action->data().toString() == QLatin1String("light"));

    choose(submenu(QStringLiteral("Language")), QStringLiteral("ms"));
    EXPECT_EQ(LanguageManager::shared().language(), AppLanguage::Ms);
    EXPECT_EQ(Settings::open().value(QStringLiteral("appLanguage")).toString(), QStringLiteral("ms"));
}

TEST(Commands, CloseTabClosesTheActiveWindowButNeverASheet)
{
    auto *window = new QWidget;
    // Closing the window then deletes it, so the QPointer turning null shows that it was really
    // closed and not just hidden.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(window);
    window->show();
    auto *sheet = new QDialog(window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    sheet->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }));
    // Runs while the sheet is the active window; neither the sheet nor the window under it may
    // close.
    Commands::run(CommandID::closeTab, { TabsModel::shared() });
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(window->isVisible());

    // The sheet is only hidden, as it is a child of the window and is deleted along with it.
    sheet->hide();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    Commands::run(CommandID::closeTab, { TabsModel::shared() });
    // Qt deletes a window closed this way in a later turn of the event loop, hence the wait.
    // Neither the window nor the sheet may be touched after this.
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

TEST(Commands, TextEditingItemsActOnTheFocusedField)
{
    QWidget window;
    auto *field = new QLineEdit(QStringLiteral("hello there"), &window);
    auto *button = new QPushButton(QStringLiteral("x"), &window);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    const auto run = [](CommandID id) { Commands::run(id, { TabsModel::shared() }); };
    // The steps build on one another: copying needs the selection, cutting needs it to remain
    // after the copy, and pasting puts back what the cut left on the clipboard.
    run(CommandID::selectAllText);
    run(CommandID::copyText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello there"));
    run(CommandID::cutText);
    EXPECT_TRUE(field->text().isEmpty());
    run(CommandID::pasteText);
    EXPECT_EQ(field->text(), QStringLiteral("hello there"));

    // A focused widget without text editing is left alone.
    button->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == button; }));
    run(CommandID::pasteText);
    // The clipboard still holds the text, so a paste that reached the field would have changed it
    // to "hello therehello there".
    EXPECT_EQ(field->text(), QStringLiteral("hello there"));
}

TEST(CorvalentMenuBarMenu, ItemsInOrderAndOnlyQuitHasAShortcut)
{
    CorvalentMenuBarMenu menu({}, TabsModel::shared());
    QStringList texts;
    QStringList shortcuts;
    for (QAction *action : menu.actions()) {
        // Separators are kept as "-", so the grouping of the items is checked along with their
        // order.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->shortcut().isEmpty())
            shortcuts << action->text() + QLatin1Char('=') + action->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("Open Corvalent"), QStringLiteral("-"), QStringLiteral("New Tab"),
            QStringLiteral("Show Details"), QStringLiteral("-"), QStringLiteral("Settings…"),
            QStringLiteral("Send Feedback…"), QStringLiteral("-"), QStringLiteral("Quit Corvalent") }));
    EXPECT_EQ(shortcuts, QStringList { QStringLiteral("Quit Corvalent=Ctrl+Q") });
}

TEST(MainMenuBar, UndoFileOperationUndoesTheFocusedFieldsTextFirst)
{
    TextEditorUndo::install(UndoCenter::shared());
    int fileUndos = 0;
    // Counts how often the file operation is undone, which tells its undo apart from the field's
    // own.
    UndoCenter::shared().registerOperation(
        QStringLiteral("New Folder"), [&] { ++fileUndos; }, [] {});
    QWidget window;
    CommandActions actions(TabsModel::shared(), window);
    QMenuBar *bar = MainMenuBar::create(actions, &window);
    auto *field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, QStringLiteral("abc"));
    // A precondition: if the typing left nothing to undo, the first trigger would go to the file
    // operation and the test would check the wrong case.
    ASSERT_TRUE(field->isUndoAvailable());

    QAction *undo = nullptr;
    for (QAction *top : bar->actions()) {
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == QLatin1String("Undo File Operation"))
                undo = action;
        }
    }
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    // One undo is enough, because QLineEdit joins characters typed in a row into a single step:
    // "abc" goes at once.
    EXPECT_TRUE(field->text().isEmpty());
    // The count alone would not prove that the file operation was left alone, since its undo may
    // finish after the trigger returns. The busy flag would show one that had started.
    EXPECT_FALSE(UndoCenter::shared().busy());
    EXPECT_EQ(fileUndos, 0);
    // With nothing left to undo in the field, the file operation is undone.
    undo->trigger();
    EXPECT_TRUE(UndoCenter::shared().busy());
    // The counter is read once the undo centre is idle again, when the operation's undo has run;
    // exactly one run is expected from the two triggers.
    ASSERT_TRUE(waitUntil([&] { return !UndoCenter::shared().busy(); }));
    EXPECT_EQ(fileUndos, 1);
}
