/*
 * Checks how shortcuts are loaded, resolved, saved and matched against key presses, and what the
 * matched actions then do to tabs, panes and settings. The tests share a fixture whose manager is
 * built on first use, because a manager reads the stored keys while it is constructed: a test that
 * wants certain values in the settings stores them before it calls manager(). Many results are
 * read twice, from the manager in memory and from the settings through storedKey(). Small helpers
 * build keys and key presses, and one counts how often the settings file is replaced on disk.
 */
#include "settings/KeyboardShortcutManager.h"

#include "app/AppearanceSettings.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/KeyPress.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"
#include "support/FileDialogDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Real tabs over a folder of the test's own, with the settings emptied first.
struct ShortcutFixture : ::testing::Test {
    // The body runs after the members below are constructed, so whatever they put into the
    // settings is emptied too.
    ShortcutFixture() { Settings::open().clear(); }
    ~ShortcutFixture() override { Settings::open().clear(); }

    // Builds the manager on the first call and returns the same one afterwards. Values passed to
    // store() have to be in place before that first call to count as stored keys of a start.
    KeyboardShortcutManager &manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<KeyboardShortcutManager>(&tabs, &appearance);
        return *m_manager;
    }
    // Writes the raw value without checking it, so a test can plant legacy text, broken JSON or a
    // key that the manager would refuse.
    static void store(ShortcutAction action, const QVariant &value)
    {
        Settings::open().setValue(KeyboardShortcutManager::defaultsKey(action), value);
    }
    static QVariant stored(ShortcutAction action)
    {
        return Settings::open().value(KeyboardShortcutManager::defaultsKey(action));
    }
    // Gives nullopt for a missing value, for a value that is not a byte array, such as legacy
    // text, and for bytes that do not parse. An engaged result therefore also proves that the
    // setting was saved in the JSON form.
    static std::optional<ShortcutKey> storedKey(ShortcutAction action)
    {
        const QVariant value = stored(action);
        return value.typeId() == QMetaType::QByteArray ? ShortcutKey::fromJson(value.toByteArray()) : std::nullopt;
    }

    // The order of these members matters: recovery makes its folder inside tree, and tabs takes
    // references to recovery, recents and undo, so each has to be constructed before the member
    // that uses it.
    TempTree tree;
    RecoveryManager recovery { tree.makeFolder(QStringLiteral(".app")) };
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
    AppearanceSettings appearance;

private:
    // Declared last and so destroyed first, while the tabs and appearance it was given pointers to
    // still exist.
    std::unique_ptr<KeyboardShortcutManager> m_manager;
};

// The label is the same for every key built here. That does no harm in comparisons, because
// equality of ShortcutKey looks at the code and the modifiers and not at the label: key(f5) equals
// a stored key labelled "F5".
ShortcutKey key(std::optional<quint16> code, quint64 flags = 0)
{
    return { code, flags, QStringLiteral("K") };
}

KeyPress press(quint16 code, quint64 flags = 0, bool repeat = false)
{
    KeyPress press;
    press.keyCode = code;
    press.modifierFlags = flags;
    press.isRepeat = repeat;
    return press;
}

// Key codes do not follow the numbers on the keys, so they are named here: F4 is 118 while F5 is
// 96.
constexpr quint16 f4 = 118, f5 = 96, f6 = 97, f11 = 103, f12 = 111;

// How many times the settings file is written while `action` runs: Qt writes a new file and moves
// it over the old one (or links it in place when there is none).
int settingsFileWrites(const std::function<void()> &action)
{
    // Flushes changes that are still pending, such as those from store(), so that they are not
    // counted as writes of the action.
    Settings::open().sync();
    const QFileInfo file(Settings::open().fileName());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The fixture's emptied settings may never have made the file's folder.
    QDir().mkpath(file.path());
    // The folder is watched and not the file, since a watch on the file would stay with the old
    // one when a new file is moved over it. IN_MOVED_TO reports the move, IN_CREATE the link made
    // when there was no file before.
    EXPECT_GE(inotify_add_watch(watch, QFile::encodeName(file.path()).constData(), IN_MOVED_TO | IN_CREATE), 0);
    action();
    // Queued writes have to be finished before the events are read; otherwise a late write would
    // be missed and the count would be too low.
    OrderedWrites::waitForAll();
    int writes = 0;
    alignas(inotify_event) char buffer[4096];
    // The watch is non-blocking, so once the queue is empty read() returns -1 and the loop ends
    // instead of waiting for another event.
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // Other files in the folder, such as the temporary one Qt writes first, raise events
            // too, so the name is compared. It is read only when len is not zero, as an event
            // without a name has no bytes after its header.
            if (event->len && QFile::decodeName(event->name) == file.fileName())
                ++writes;
            // Events vary in size: the header is followed by len bytes that hold the name and its
            // padding. Stepping by the header alone would land inside the name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return writes;
}

} // namespace

// With empty settings the manager takes the defaults and also saves them, including the actions
// that have no key, so that later starts find a value for each action.
TEST_F(ShortcutFixture, FirstStartStoresEveryDefaultAsJson)
{
    KeyboardShortcutManager &shortcuts = manager();
    const struct {
        ShortcutAction action;
        std::optional<quint16> code;
        quint64 flags;
        const char *label;
    } defaults[] = {
        { ShortcutAction::copy, 96, 0, "F5" },
        { ShortcutAction::paste, 97, 0, "F6" },
        { ShortcutAction::move, 98, 0, "F7" },
        { ShortcutAction::delete_, 100, 0, "F8" },
        { ShortcutAction::rename, 120, 0, "F2" },
        { ShortcutAction::newTextFile, 99, 0, "F3" },
        { ShortcutAction::toggleHiddenFiles, 118, 0, "F4" },
        { ShortcutAction::toggleSidebar, 1, 0x180000, "S" },
        { ShortcutAction::dualPane, 109, 0, "F10" },
        { ShortcutAction::quickLook, 101, 0, "F9" },
        { ShortcutAction::cut, std::nullopt, 0, "None" },
        { ShortcutAction::openSFTPTerminal, std::nullopt, 0, "None" },
    };
    for (const auto &row : defaults) {
        const ShortcutKey expected { row.code, row.flags, QString::fromLatin1(row.label) };
        EXPECT_EQ(shortcuts.shortcut(row.action), expected) << row.label;
        // Compared separately because the equality above ignores the label.
        EXPECT_EQ(shortcuts.shortcut(row.action).keyLabel, expected.keyLabel);
    }
    int assigned = 0;
    for (ShortcutAction action : ShortcutActions::allCases) {
        const std::optional<ShortcutKey> json = storedKey(action);
        // An assertion and not an expectation, since the lines below dereference the value.
        ASSERT_TRUE(json) << ShortcutActions::rawValue(action).toStdString() << " holds JSON data";
        EXPECT_EQ(*json, KeyboardShortcutManager::defaultAssignments().value(action));
        EXPECT_TRUE(KeyboardShortcutManager::canFire(*json, action));
        assigned += json->isAssigned();
    }
    // The ten are the rows above that have a code; cut and openSFTPTerminal stand for the actions
    // that start without one.
    EXPECT_EQ(assigned, 10);
    // The exact bytes are compared because storedKey() reads with the same class that writes, and
    // would not notice a renamed field.
    EXPECT_EQ(stored(ShortcutAction::copy).toByteArray(),
        QByteArray(R"({"keyCode":96,"modifierFlagsRawValue":0,"keyLabel":"F5"})"));
}

// Saving goes through one batch: 21 actions are stored on the first start, yet the file is
// replaced once. A start that finds nothing to change leaves the file alone.
TEST_F(ShortcutFixture, AStartWritesTheSettingsOnceAndOnlyWhenSomethingChanged)
{
    EXPECT_EQ(settingsFileWrites([&] { KeyboardShortcutManager first(&tabs, &appearance); }), 1);
    const QByteArray written = [] {
        QFile file(Settings::open().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // openSFTPTerminal comes last in allCases, so finding it in the file shows that the single
    // write held the values through to the end of the list.
    ASSERT_TRUE(written.contains("shortcut.openSFTPTerminal"));

    EXPECT_EQ(settingsFileWrites([&] { KeyboardShortcutManager again(&tabs, &appearance); }), 0);

    // Two different reasons to rewrite: legacy text that becomes JSON, and a duplicate key that
    // has to be cleared. Both are handled in the same start and still cost one write. The store()
    // calls themselves are flushed before counting begins.
    store(ShortcutAction::dualPane, QStringLiteral("f12"));
    store(ShortcutAction::paste, key(f5).toJson()); // copy keeps F5
    EXPECT_EQ(settingsFileWrites([&] { KeyboardShortcutManager changed(&tabs, &appearance); }), 1);
    EXPECT_EQ(storedKey(ShortcutAction::dualPane), key(f12));
    EXPECT_EQ(storedKey(ShortcutAction::paste), ShortcutKey::unassigned());
}

// Covers the ways a readable stored value is taken over: legacy text is converted, a duplicate is
// resolved in favour of the action that comes first in allCases, and an unassigned key counts as a
// choice and is not replaced by the default.
TEST_F(ShortcutFixture, StoredKeysWinAndAreRewrittenAsJson)
{
    store(ShortcutAction::dualPane, QStringLiteral("f12"));
    store(ShortcutAction::copy, key(f6).toJson());
    store(ShortcutAction::paste, key(f6).toJson()); // also F6: the earlier action keeps it
    store(ShortcutAction::rename, ShortcutKey::unassigned().toJson()); // a cleared default stays cleared
    // The legacy text for no key. It has the same effect as the unassigned JSON above and is saved
    // again in that form.
    store(ShortcutAction::move, QStringLiteral("none"));
    KeyboardShortcutManager &shortcuts = manager();

    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::dualPane), key(f12));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::copy), key(f6));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::paste), ShortcutKey::unassigned());
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::rename), ShortcutKey::unassigned());
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::move), ShortcutKey::unassigned());
    // The settings must agree with the memory state, or the next start would meet the old text and
    // the duplicate again.
    EXPECT_EQ(storedKey(ShortcutAction::dualPane), key(f12));
    EXPECT_EQ(storedKey(ShortcutAction::paste), ShortcutKey::unassigned());
    EXPECT_EQ(storedKey(ShortcutAction::move), ShortcutKey::unassigned());
}

// A stored value that cannot be read, or that names a key its action could never receive, gives
// way to the default. The old value is not lost: it is copied to a second setting whose name
// starts with the action's own.
TEST_F(ShortcutFixture, UnreadableOrUnfireableValuesFallBackAndAreKeptAside)
{
    // The first two cannot be read: legacy text is matched exactly, so "F5" is not "f5", and the
    // JSON lacks its modifiers and label. The others parse well but are refused by canFire().
    const struct {
        ShortcutAction action;
        QVariant value;
    } cases[] = {
        { ShortcutAction::copy, QStringLiteral("F5") }, { ShortcutAction::paste, QByteArray(R"({"keyCode":97})") },
        { ShortcutAction::move, key(40, ModifierFlags::command).toJson() }, // Ctrl+K: the command palette's
        { ShortcutAction::delete_, key(KeyCodes::space).toJson() }, // Space: Quick Look's
        { ShortcutAction::rename, key(KeyCodes::a, ModifierFlags::command).toJson() }, // Ctrl+A: select all
        { ShortcutAction::toggleHiddenFiles, key(55).toJson() }, // a modifier key alone
        { ShortcutAction::dualPane, key(KeyCodes::f4, ModifierFlags::option).toJson() }, // Alt+F4: the desktop's
    };
    for (const auto &c : cases)
        store(c.action, c.value);
    KeyboardShortcutManager &shortcuts = manager();
    // Listed after the manager was built, since its construction is what adds the entries looked
    // for below.
    const QStringList keys = Settings::open().allKeys();
    for (const auto &c : cases) {
        const QString name = KeyboardShortcutManager::defaultsKey(c.action);
        EXPECT_EQ(shortcuts.shortcut(c.action), KeyboardShortcutManager::defaultAssignments().value(c.action))
            << name.toStdString();
        EXPECT_EQ(storedKey(c.action), shortcuts.shortcut(c.action));
        // The end of the name is left open, so the entry is found by its prefix. Exactly one is
        // expected for each bad value.
        const QStringList aside = keys.filter(name + QStringLiteral(".unreadable."));
        ASSERT_EQ(aside.size(), 1) << name.toStdString();
        // The copy has to equal the stored value, whether that was text or bytes, so that nothing
        // of it is lost in the fallback.
        EXPECT_EQ(Settings::open().value(aside.first()), c.value);
    }
    // Window-level actions may have Space and Ctrl+A: they run before the pane's own keys.
    EXPECT_TRUE(KeyboardShortcutManager::canFire(key(KeyCodes::space), ShortcutAction::dualPane));
    EXPECT_TRUE(KeyboardShortcutManager::canFire(key(KeyCodes::a, ModifierFlags::command), ShortcutAction::swapPanes));
    // Ctrl+K stays refused even for a window-level action. The next check adds Shift, which makes
    // it a different key that even a pane action may have.
    EXPECT_FALSE(KeyboardShortcutManager::canFire(key(40, ModifierFlags::command), ShortcutAction::swapPanes));
    EXPECT_TRUE(
        KeyboardShortcutManager::canFire(key(40, ModifierFlags::command | ModifierFlags::shift), ShortcutAction::copy));
}

// A key has one holder at a time. Assigning it to a second action leaves the first with none, and
// both changes are saved at once.
TEST_F(ShortcutFixture, AssignTakesTheKeyFromItsHolderAndStoresBoth)
{
    KeyboardShortcutManager &shortcuts = manager();
    QSignalSpy changed(&shortcuts, &KeyboardShortcutManager::assignmentsChanged);
    // F5 belongs to copy by default. Afterwards paste has F5, copy has nothing, and F6, which
    // paste gave up, is not handed to copy in exchange.
    EXPECT_TRUE(shortcuts.assign(key(f5), ShortcutAction::paste));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::paste), key(f5));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::copy), ShortcutKey::unassigned());
    EXPECT_EQ(storedKey(ShortcutAction::paste), key(f5));
    EXPECT_EQ(storedKey(ShortcutAction::copy), ShortcutKey::unassigned());

    // Clearing takes nothing from others.
    EXPECT_TRUE(shortcuts.assign(ShortcutKey::unassigned(), ShortcutAction::paste));
    EXPECT_EQ(storedKey(ShortcutAction::paste), ShortcutKey::unassigned());
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::move), key(98));

    // A key that can never fire is refused and changes nothing.
    EXPECT_FALSE(shortcuts.assign(key(KeyCodes::space, ModifierFlags::shift), ShortcutAction::move));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::move), key(98));
    // One signal for the takeover, although it changed two actions, and one for the clearing. The
    // refused key sends none.
    EXPECT_EQ(changed.count(), 2);

    shortcuts.resetToDefaults();
    // Resetting restores copy and paste together and saves the result as well.
    EXPECT_EQ(shortcuts.assignments(), KeyboardShortcutManager::defaultAssignments());
    EXPECT_EQ(storedKey(ShortcutAction::copy), key(f5));
}

// Two actions conflict only over the same key with the same modifiers: K, Shift+K, Alt+K,
// Ctrl+Shift+K and Ctrl+Shift+S live side by side, whether assigned or stored, and only a second
// Shift+K takes the first one's key away (from the later action, when both are stored).
TEST_F(ShortcutFixture, OnlyTheSameKeyWithTheSameModifiersConflicts)
{
    using namespace ModifierFlags;
    const struct {
        ShortcutAction action;
        ShortcutKey key;
    } holders[] = {
        { ShortcutAction::copy, key(KeyCodes::k) },
        { ShortcutAction::paste, key(KeyCodes::k, shift) },
        { ShortcutAction::move, key(KeyCodes::k, option) },
        { ShortcutAction::cut, key(KeyCodes::k, command | shift) },
        { ShortcutAction::rename, key(KeyCodes::s, command | shift) },
    };
    // Comes after all the holders in allCases, which is why it is the one that loses when both
    // Shift+K keys are stored.
    const ShortcutAction taker = ShortcutAction::refresh;
    for (const bool stored : { false, true }) {
        SCOPED_TRACE(stored ? "stored" : "assigned");
        // Each round starts from empty settings. The manager is local to the round and not the
        // fixture's, because a new one has to be built after the stored keys are in place.
        Settings::open().clear();
        std::unique_ptr<KeyboardShortcutManager> shortcuts;
        if (stored) {
            for (const auto &holder : holders)
                store(holder.action, holder.key.toJson());
            store(taker, key(KeyCodes::k, shift).toJson());
            shortcuts = std::make_unique<KeyboardShortcutManager>(&tabs, &appearance);
        } else {
            shortcuts = std::make_unique<KeyboardShortcutManager>(&tabs, &appearance);
            for (const auto &holder : holders)
                ASSERT_TRUE(shortcuts->assign(holder.key, holder.action));
            // Checked before the taker arrives, so that a wrong conflict among the five holders is
            // not mistaken for the takeover.
            for (const auto &holder : holders)
                EXPECT_EQ(shortcuts->shortcut(holder.action), holder.key) << holder.key.id().toStdString();
            ASSERT_TRUE(shortcuts->assign(key(KeyCodes::k, shift), taker));
        }
        for (const auto &holder : holders) {
            // When assigned, the newest assignment wins and paste loses Shift+K. When stored, the
            // comparison is with the taker, which is not among the holders, so it is false for
            // each of them and they keep their keys.
            const bool takenAway = holder.action == (stored ? taker : ShortcutAction::paste);
            EXPECT_EQ(shortcuts->shortcut(holder.action), takenAway ? ShortcutKey::unassigned() : holder.key)
                << holder.key.id().toStdString();
            EXPECT_EQ(storedKey(holder.action), takenAway ? ShortcutKey::unassigned() : holder.key)
                << holder.key.id().toStdString();
        }
        const ShortcutKey takerKey = stored ? ShortcutKey::unassigned() : key(KeyCodes::k, shift);
        EXPECT_EQ(shortcuts->shortcut(taker), takerKey);
        EXPECT_EQ(storedKey(taker), takerKey);
    }
}

// Matching masks the pressed modifiers down to Meta, Ctrl, Alt and Shift. Caps lock, the function
// bit and the keypad bit may be set without stopping a shortcut, while an extra Shift or Ctrl does
// stop it.
TEST_F(ShortcutFixture, MatchingComparesOnlyTheFourModifiers)
{
    KeyboardShortcutManager &shortcuts = manager(); // toggleHiddenFiles: F4
    const struct {
        KeyPress event;
        bool fires;
    } cases[] = {
        { press(f4), true },
        { press(f4, ModifierFlags::capsLock | ModifierFlags::function | ModifierFlags::numericPad), true },
        { press(f4, ModifierFlags::shift), false },
        { press(f4, ModifierFlags::command), false },
        { press(f4, 0, true), false }, // a held key fires once
        { press(f11), false },
    };
    for (const auto &c : cases) {
        // The state is compared with the one just before the event, because two of the cases
        // toggle it: it goes on, then off again. The return value and the visible effect have to
        // agree.
        const bool before = tabs.selectedTabShowsHidden();
        EXPECT_EQ(shortcuts.handleKeyEvent(c.event), c.fires);
        EXPECT_EQ(tabs.selectedTabShowsHidden() != before, c.fires);
    }
    // Window-level keys also match globally; pane keys only in the full list.
    EXPECT_TRUE(shortcuts.matchGlobalKeyEvent(press(f4)));
    // F5 is copy's, a pane action, so the global lookup passes it by and the full one finds it.
    EXPECT_FALSE(shortcuts.matchGlobalKeyEvent(press(f5)));
    EXPECT_EQ(shortcuts.matchKeyEvent(press(f5)), ShortcutAction::copy);

    // While a new shortcut is being recorded, neither handler acts, so the pressed key can be
    // recorded instead of running its present action.
    shortcuts.setRecordingShortcut(true);
    EXPECT_FALSE(shortcuts.handleGlobalKeyEvent(press(f4)));
    EXPECT_FALSE(shortcuts.handleKeyEvent(press(f4)));
}

TEST_F(ShortcutFixture, TheFirstMatchDecidesEvenWhenItCannotRun)
{
    KeyboardShortcutManager &shortcuts = manager();
    // The process viewer has no view here; the hidden-files toggle has the same key but a stored
    // caps-lock bit, so both match F11.
    ASSERT_TRUE(shortcuts.assign(key(f11), ShortcutAction::showProcessViewer));
    // The caps-lock bit makes this a different key for assign(), so the process viewer keeps its
    // F11. Matching ignores the bit, and so both actions match the same press.
    ASSERT_TRUE(shortcuts.assign(key(f11, ModifierFlags::capsLock), ShortcutAction::toggleHiddenFiles));
    QList<CommandID> requests;
    // Registers a command that only notes its id, so the test can tell which request was sent
    // without opening a view.
    const auto handle = [&](CommandID id) { Commands::setHandler(id, { [&requests, id] { requests << id; } }); };
    EXPECT_FALSE(shortcuts.isAvailable(ShortcutAction::showProcessViewer));
    // showProcessViewer comes first in allCases and matches, but no handler is registered for it.
    // The event is reported as not handled.
    EXPECT_FALSE(shortcuts.handleGlobalKeyEvent(press(f11)));
    EXPECT_FALSE(shortcuts.handleKeyEvent(press(f11)));
    EXPECT_FALSE(tabs.selectedTabShowsHidden()) << "no later action is tried";
    EXPECT_EQ(requests.count(), 0);

    // The SSH terminal needs an SFTP folder even once its view exists.
    handle(CommandID::openSFTPTerminal);
    ASSERT_TRUE(shortcuts.assign(key(f12), ShortcutAction::openSFTPTerminal));
    // Moves the pane to a local folder, so that the registered handler alone is not enough to make
    // the action available.
    tabs.activePane()->navigate(QUrl::fromLocalFile(tree.path()));
    EXPECT_FALSE(shortcuts.handleGlobalKeyEvent(press(f12)));
    EXPECT_EQ(requests.count(), 0);

    handle(CommandID::connectToServer);
    // Takes F11 from the process viewer, whose key is the same, but not from the hidden-files
    // toggle, whose key has the extra bit. connectToServer comes before that toggle, so it is now
    // the first match, and it has a handler.
    ASSERT_TRUE(shortcuts.assign(key(f11), ShortcutAction::connectToServer));
    EXPECT_TRUE(shortcuts.handleGlobalKeyEvent(press(f11)));
    // The handlers refer to the local list of requests, so they are removed before it goes out of
    // scope.
    Commands::clearHandler(CommandID::openSFTPTerminal);
    Commands::clearHandler(CommandID::connectToServer);
    EXPECT_EQ(requests, QList<CommandID> { CommandID::connectToServer });
}

TEST_F(ShortcutFixture, WindowTogglesFollowTheirSettings)
{
    KeyboardShortcutManager &shortcuts = manager();
    const QString sidebar = AppearanceSettings::keyName(AppearanceSettings::Key::SidebarVisibilityMode);
    const struct {
        const char *stored; // null: nothing stored
        const char *written;
    } sidebarCases[]
        = { { nullptr, "hidden" }, { "hidden", "shown" }, { "shown", "hidden" }, { "sideways", "hidden" } };
    // Only a stored "hidden" leads to "shown". A missing or unknown value counts as shown, so the
    // first toggle hides the sidebar.
    for (const auto &c : sidebarCases) {
        Settings::open().remove(sidebar);
        if (c.stored)
            Settings::open().setValue(sidebar, QString::fromLatin1(c.stored));
        shortcuts.perform(ShortcutAction::toggleSidebar);
        EXPECT_EQ(Settings::open().value(sidebar).toString(), QString::fromLatin1(c.written));
    }

    const QString commandBar = AppearanceSettings::keyName(AppearanceSettings::Key::CommandBarVisible);
    const struct {
        QVariant stored; // invalid: nothing stored
        bool written;
    } barCases[] = { { QVariant(), false }, { false, true }, { true, false }, { QStringLiteral("maybe"), false } };
    // The same rule for the command bar: only a stored false turns it on, while nothing stored or
    // unreadable text counts as visible and becomes false.
    for (const auto &c : barCases) {
        Settings::open().remove(commandBar);
        if (c.stored.isValid())
            Settings::open().setValue(commandBar, c.stored);
        shortcuts.perform(ShortcutAction::toggleCommandBar);
        EXPECT_EQ(appearance.commandBarVisible(), c.written) << c.stored.toString().toStdString();
    }

    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    // The right pane is made active first, so that leaving dual-pane mode has something to
    // correct.
    tab.setActivePane(1);
    shortcuts.perform(ShortcutAction::dualPane);
    EXPECT_FALSE(tab.dualPane());
    EXPECT_EQ(tab.activePane(), 0) << "a single-pane tab acts on its left pane";
    PaneViewModel *left = tab.leftPane();
    shortcuts.perform(ShortcutAction::swapPanes);
    EXPECT_EQ(tab.leftPane(), left) << "nothing to swap in one pane";
    shortcuts.perform(ShortcutAction::dualPane);
    shortcuts.perform(ShortcutAction::swapPanes);
    // Swapping exchanges the pane objects themselves, so the pointer taken while there was one
    // pane is now found on the right.
    EXPECT_EQ(tab.rightPane(), left);
}

TEST_F(ShortcutFixture, PaneActionsCreateAndMoveThroughThePane)
{
    tree.writeFile(QStringLiteral("work/a.txt"), "a");
    const QString target = tree.makeFolder(QStringLiteral("target"));
    PaneViewModel &pane = *tabs.activePane();
    pane.navigate(QUrl::fromLocalFile(tree.path(QStringLiteral("work"))));
    // The folder is listed asynchronously; the actions below start from a pane that already shows
    // a.txt.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));
    KeyboardShortcutManager &shortcuts = manager();

    shortcuts.perform(ShortcutAction::move);
    EXPECT_FALSE(QApplication::activeModalWidget()) << "nothing selected: no folder is asked for";

    shortcuts.perform(ShortcutAction::newFolder);
    shortcuts.perform(ShortcutAction::newTextFile);
    // The original file and the two new entries. Creation and the refreshed listing are waited for
    // before the names are checked on disk.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 3; }));
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("work/New folder"))).isDir());
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("work/New File.txt"))).isFile());

    pane.setSelection({ QUrl::fromLocalFile(tree.path(QStringLiteral("work/a.txt"))) });
    shortcuts.perform(ShortcutAction::move);
    // perform() returns while the folder dialog is still open, which lets the test find it and
    // answer it.
    QFileDialog *dialog = FileDialogDriver::waitForDialog();
    ASSERT_TRUE(dialog);
    // The dialog starts in the pane's own folder.
    EXPECT_EQ(dialog->directory().absolutePath(), tree.path(QStringLiteral("work")));
    FileDialogDriver::typeAndReturn(*dialog, target);
    // The file operation finishes later, so its result is awaited. The check after it tells a move
    // from a copy: the source must be gone.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(target + QStringLiteral("/a.txt")); }));
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("work/a.txt"))));
}
