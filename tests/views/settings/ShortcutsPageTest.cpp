/*
 * Records keys on the Keyboard Shortcuts page while a main window, a key monitor and menu-like
 * actions are alive, so a key pressed during recording has other takers it must be kept from. A
 * test clicks a recorder, waits until it records and sends keys to the focused widget. The result
 * is read from the recorder's text, the shared shortcut manager and, in places, the stored
 * settings. A key belongs to one action at a time, so recording it takes it from its former owner.
 */
#include "SettingsFixture.h"

#include "pane/PaneViewModel.h"
#include "platform/KeyPress.h"
#include "platform/Settings.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneViewFixture.h"
#include "views/settings/ShortcutRecorderButton.h"
#include "views/settings/ShortcutsPage.h"
#include "views/window/KeyMonitor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The main window over real folders with its key monitor, a Ctrl+Q item as the menu has, and the
// settings window open on the Keyboard Shortcuts page; "work/a.txt" is selected, so F5 would copy.
struct ShortcutsWindowFixture : SettingsFixture {
    // The order matters: the pane builder and the sheet's presenter are in place before the window
    // is made, the window is active before the sheet opens, and the sheet is active before a test
    // sends keys, as press() relies on the focus. Failures are recorded with EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a constructor.
    ShortcutsWindowFixture()
    {
        layOutWorkAndOther(tree);
        PaneViewFactory::setBuilder([this](const PaneViewOptions &options, QWidget *parent) -> PaneSlotView * {
            return new FilePaneView(*options.vm, options.isActive, options.showsCommandBar, options.commandBarOnly,
                options.usesRoundedChrome, options.onActivate, parent, &tabs);
        });
        tabs.selectedTab()->setDualPane(false);
        // The sheet is given services(), which holds the same shortcut manager as the key monitor
        // below, so the page and the monitor work on one set of keys.
        WindowSheets::registerPresenter(WindowSheet::settings,
            [this](ContentView &, QWidget *parent) { return new ProfessionalSettingsView(services(), parent); });
        window = makeWindow();
        monitor = new KeyMonitor(*window, tabs, shortcuts);
        quit = new QAction(window.get());
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // An application-wide context lets this action fire while the settings window is the
        // active one, so recording Ctrl+Q there has a real rival.
        quit->setShortcutContext(Qt::ApplicationShortcut);
        window->addAction(quit);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        EXPECT_TRUE(showFolder(*tabs.activePane(), tree.path(QStringLiteral("work")), 2));
        tabs.activePane()->setSelection({ fileURL(tree.path(QStringLiteral("work/a.txt"))) });
        // Emptied so that files found on the clipboard later come from a copy made during the
        // test.
        QGuiApplication::clipboard()->clear();

        view = openSettings(*window);
        EXPECT_TRUE(view);
        view->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view->isActiveWindow(); }));
        view->setPage(SettingsPage::shortcuts);
        // A Ctrl+Q of the settings window's own, as the application's menu keys would be if they
        // reached it.
        ownQuit = new QAction(view);
        ownQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        view->addAction(ownQuit);
        page = view->pageContent()->findChild<ShortcutsPage *>();
        EXPECT_TRUE(page);
    }

    ShortcutRecorderButton *recorder(ShortcutAction action) const { return page->recorder(action); }
    // A click on the action's recorder, which then records.
    bool startRecording(ShortcutAction action) const
    {
        QTest::mouseClick(recorder(action), Qt::LeftButton);
        return waitUntil([&] { return recorder(action)->isRecording(); });
    }
    // A key pressed where the keyboard focus is, as the window system delivers it (the
    // shortcut-override round first).
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, char text = 0)
    {
        // Click sends a press and a release. The target is looked up at the moment of the call, so
        // the recorder must still have the focus.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
    }
    static bool clipboardHasFiles()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasUrls();
    }

    // Declared before the window and so destroyed after it: the tree outlasts the panes that show
    // its folders. Of the raw pointers below, the two actions belong to their Qt parents, the main
    // window and the settings view.
    TempTree tree;
    std::unique_ptr<ContentView> window;
    KeyMonitor *monitor = nullptr;
    QAction *quit = nullptr;
    QAction *ownQuit = nullptr;
    ProfessionalSettingsView *view = nullptr;
    ShortcutsPage *page = nullptr;
};

ShortcutKey key(quint16 code, quint64 flags, const char *label)
{
    return { code, flags, QString::fromLatin1(label) };
}

} // namespace

TEST_F(ShortcutsWindowFixture, ARecordedKeyIsAssignedAndTakenFromItsFormerAction)
{
    ASSERT_EQ(recorder(ShortcutAction::copy)->text(), "F5");
    EXPECT_EQ(recorder(ShortcutAction::copy)->accessibleName(), "Shortcut for copy");
    // Rename is recorded with the key that Copy holds, while a file is selected in the main
    // window. One press then tests both that Copy does not run and that it loses F5.
    ASSERT_TRUE(startRecording(ShortcutAction::rename));
    EXPECT_EQ(recorder(ShortcutAction::rename)->text(), "Press shortcut…");
    EXPECT_TRUE(shortcuts.isRecordingShortcut());

    press(Qt::Key_F5);
    EXPECT_FALSE(clipboardHasFiles()) << "F5 went to the recorder, not to Copy";
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::rename), key(96, 0, "F5"));
    EXPECT_FALSE(recorder(ShortcutAction::rename)->isRecording());
    EXPECT_FALSE(shortcuts.isRecordingShortcut());
    EXPECT_EQ(recorder(ShortcutAction::rename)->text(), "F5");
    EXPECT_EQ(recorder(ShortcutAction::copy)->text(), "None") << "the key left its former action";
    EXPECT_FALSE(shortcuts.shortcut(ShortcutAction::copy).isAssigned());
    // The key is stored as JSON under "shortcut." and the action's name, and reading it back must
    // give a key equal to the one in memory.
    EXPECT_EQ(ShortcutKey::fromJson(Settings::open().value("shortcut.rename").toByteArray()), key(96, 0, "F5"));
}

TEST_F(ShortcutsWindowFixture, KeysThatMayNotBeRecordedBeepAndRecordingGoesOn)
{
    const ShortcutKey before = shortcuts.shortcut(ShortcutAction::newFolder);
    ASSERT_TRUE(startRecording(ShortcutAction::newFolder));
    QSignalSpy refused(recorder(ShortcutAction::newFolder), &ShortcutRecorderButton::keyRefused);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char text;
    } refusedKeys[] = {
        { Qt::Key_A, Qt::NoModifier, 'a' }, // no modifier
        { Qt::Key_Return, Qt::NoModifier, '\r' }, // not even the dialog's default button
        { Qt::Key_K, Qt::ControlModifier, 0 }, // the command palette's
        { Qt::Key_Space, Qt::ControlModifier, 0 }, // Quick Look's
        { Qt::Key_F4, Qt::AltModifier, 0 }, // the desktop's own
    };
    for (const auto &k : refusedKeys) {
        // Counted anew for each key, so a key refused twice or not at all fails on its own row.
        // After the loop the total is 5.
        const int count = int(refused.count());
        press(k.key, k.modifiers, k.text);
        EXPECT_EQ(refused.count(), count + 1) << QKeySequence(k.key | k.modifiers).toString().toStdString();
        EXPECT_TRUE(recorder(ShortcutAction::newFolder)->isRecording());
    }
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::newFolder), before);
    EXPECT_EQ(window->sheets().presented(), view) << "Return did not close the window";

    // A modifier alone is no key yet.
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(recorder(ShortcutAction::newFolder)->isRecording());
    // Still the five from the loop: a lone Shift is neither recorded nor refused.
    EXPECT_EQ(refused.count(), 5);

    // Caps lock and keypad bits are never stored; Shift counts as a modifier.
    press(Qt::Key_S, Qt::ShiftModifier, 'S');
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::newFolder), key(KeyCodes::s, ModifierFlags::shift, "S"));
    EXPECT_EQ(recorder(ShortcutAction::newFolder)->text(), "Shift+S");
}

TEST_F(ShortcutsWindowFixture, FunctionKeysAloneAndMenuKeysAreRecorded)
{
    ASSERT_TRUE(startRecording(ShortcutAction::showNetworkLocations));
    press(Qt::Key_F7);
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::showNetworkLocations), key(98, 0, "F7"));
    EXPECT_EQ(recorder(ShortcutAction::showNetworkLocations)->text(), "F7");

    // Both actions hold Ctrl+Q, one application-wide and one on the settings window itself, so
    // both are watched and their sum must stay 0.
    QSignalSpy quits(quit, &QAction::triggered);
    QSignalSpy ownQuits(ownQuit, &QAction::triggered);
    ASSERT_TRUE(startRecording(ShortcutAction::swapPanes));
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits.count() + ownQuits.count(), 0) << "Ctrl+Q went to the recorder, not to a menu item";
    const ShortcutKey recorded = shortcuts.shortcut(ShortcutAction::swapPanes);
    // Ctrl is stored as the command flag, and the button's text shows it as Ctrl again.
    EXPECT_EQ(recorded.modifierFlagsRawValue, ModifierFlags::command);
    EXPECT_EQ(recorded.keyLabel, "Q");
    EXPECT_EQ(recorder(ShortcutAction::swapPanes)->text(), "Ctrl+Q");
    EXPECT_TRUE(view->isVisible());

    // Escape with a modifier is a key like any other.
    ASSERT_TRUE(startRecording(ShortcutAction::dualPane));
    // The modifier alone separates this from the plain Escape of the next test, which clears the
    // key instead of being stored.
    press(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::dualPane).keyCode, ShortcutRecorderButton::escapeKeyCode);
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::dualPane).modifierFlagsRawValue, ModifierFlags::command);
}

TEST_F(ShortcutsWindowFixture, PlainEscapeClearsTheKeyAndTheWindowStays)
{
    ASSERT_TRUE(shortcuts.shortcut(ShortcutAction::paste).isAssigned());
    ASSERT_TRUE(startRecording(ShortcutAction::paste));
    // Escape normally closes a dialog, so the recorder has to consume it. The sheet must still be
    // presented and visible afterwards.
    press(Qt::Key_Escape);
    EXPECT_FALSE(shortcuts.shortcut(ShortcutAction::paste).isAssigned());
    EXPECT_EQ(recorder(ShortcutAction::paste)->text(), "None");
    EXPECT_FALSE(recorder(ShortcutAction::paste)->isRecording());
    EXPECT_EQ(window->sheets().presented(), view);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ShortcutsWindowFixture, LosingTheFocusEndsRecordingAndChangesNothing)
{
    // A copy of the whole table, compared at the end, also catches a change to an action other
    // than the two touched here.
    const auto before = shortcuts.assignments();
    ASSERT_TRUE(startRecording(ShortcutAction::cut));
    ASSERT_TRUE(startRecording(ShortcutAction::move)) << "another recorder takes over";
    EXPECT_FALSE(recorder(ShortcutAction::cut)->isRecording());
    EXPECT_EQ(recorder(ShortcutAction::cut)->text(), shortcuts.shortcut(ShortcutAction::cut).displayText());
    // Moving the focus ends recording within the call, so nothing is awaited, and the manager's
    // flag has to drop with it.
    view->doneButton()->setFocus();
    EXPECT_FALSE(recorder(ShortcutAction::move)->isRecording());
    EXPECT_FALSE(shortcuts.isRecordingShortcut());
    EXPECT_EQ(shortcuts.assignments(), before);
}

TEST_F(ShortcutsWindowFixture, ResetDefaultsRestoresTheTenDefaultKeys)
{
    // F5 moves from Copy to Rename and Quick Look gets Shift+F12, so the reset has both a lost
    // default to give back and recorded keys to take away.
    ASSERT_TRUE(startRecording(ShortcutAction::rename));
    press(Qt::Key_F5);
    ASSERT_TRUE(startRecording(ShortcutAction::quickLook));
    press(Qt::Key_F12, Qt::ShiftModifier);
    page->resetButton()->click();
    EXPECT_EQ(shortcuts.assignments(), KeyboardShortcutManager::defaultAssignments());
    int assigned = 0;
    // After a reset each action has an entry in the store, those without a key included.
    for (ShortcutAction action : ShortcutActions::allCases) {
        assigned += shortcuts.shortcut(action).isAssigned() ? 1 : 0;
        EXPECT_EQ(recorder(action)->text(), shortcuts.shortcut(action).displayText());
        EXPECT_TRUE(Settings::open().contains("shortcut." + ShortcutActions::rawValue(action)));
    }
    EXPECT_EQ(assigned, 10);
    EXPECT_EQ(recorder(ShortcutAction::copy)->text(), "F5");
}
