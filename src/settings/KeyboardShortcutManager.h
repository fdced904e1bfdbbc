#pragma once

#include "commands/Commands.h"
#include "platform/Settings.h"
#include "settings/ShortcutAction.h"
#include "settings/ShortcutKey.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

class AppearanceSettings;
class TabsModel;
struct KeyPress;

// The keys of the 21 shortcut actions: loaded from the settings at construction ("shortcut." and
// the action's raw value, JSON of one key; older plain texts are read and rewritten), kept unique
// (the earlier action in case order keeps a shared key), stored at every change, matched against
// key presses and performed through the command table on the active pane or the window. Matching
// is a scan of at most 21 entries that reads no settings. The settings file is written only where
// a stored entry differs, through one handle, so a start that changes nothing leaves it alone.
//
// A key that can never fire (see `canFire`) is refused: as a stored value it counts as not
// stored, and `assign` leaves everything as it was.
//
// An action whose command is not available (its view does not exist yet, the SSH terminal
// outside an SFTP folder) does nothing, and its key is passed on.
class KeyboardShortcutManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool isRecordingShortcut READ isRecordingShortcut WRITE setRecordingShortcut NOTIFY isRecordingShortcutChanged)
public:
    // Also while a text field has the focus.
    static constexpr std::array<ShortcutAction, 11> windowLevelActions {
        ShortcutAction::showOperationCenter,
        ShortcutAction::showProcessViewer,
        ShortcutAction::connectToServer,
        ShortcutAction::showNetworkLocations,
        ShortcutAction::toggleHiddenFiles,
        ShortcutAction::toggleSidebar,
        ShortcutAction::toggleCommandBar,
        ShortcutAction::openSettings,
        ShortcutAction::dualPane,
        ShortcutAction::swapPanes,
        ShortcutAction::openSFTPTerminal,
    };

    // Default collaborators: the shared ones.
    explicit KeyboardShortcutManager(
        TabsModel *tabs = nullptr, AppearanceSettings *appearance = nullptr, QObject *parent = nullptr);
    static KeyboardShortcutManager &shared();

    static const QHash<ShortcutAction, ShortcutKey> &defaultAssignments();
    static QString defaultsKey(ShortcutAction action);
    static bool isWindowLevel(ShortcutAction action);
    // False for keys the window or a text field always takes first: a modifier or a code no key
    // gives; Ctrl+K (command palette); for actions that are not window-level, Space with any
    // modifiers (Quick Look) and Ctrl+A (select all); and the desktop's own keys (Alt+F4, Alt+Tab,
    // Ctrl+Alt+Delete, Ctrl+Alt+F1 to F12). A key without code always can.
    static bool canFire(const ShortcutKey &key, ShortcutAction action);

    const QHash<ShortcutAction, ShortcutKey> &assignments() const { return m_assignments; }
    ShortcutKey shortcut(ShortcutAction action) const;
    // Gives the key to the action, taking it from any other action first; stores the change.
    // False, changing nothing, when the key can never fire for the action.
    bool assign(const ShortcutKey &key, ShortcutAction action);
    void resetToDefaults();

    bool isRecordingShortcut() const { return m_isRecordingShortcut; }
    void setRecordingShortcut(bool recording);

    // The action a press would run: the first candidate whose key matches, when it is available.
    // None while recording, for repeats, and when the first match is not available.
    std::optional<ShortcutAction> matchGlobalKeyEvent(const KeyPress &press) const;
    std::optional<ShortcutAction> matchKeyEvent(const KeyPress &press) const;
    // Match and perform; true when an action ran.
    bool handleGlobalKeyEvent(const KeyPress &press);
    bool handleKeyEvent(const KeyPress &press);

    bool isAvailable(ShortcutAction action) const;
    void perform(ShortcutAction action);

Q_SIGNALS:
    void assignmentsChanged();
    void isRecordingShortcutChanged();

private:
    template<typename Candidates>
    std::optional<ShortcutAction> match(const KeyPress &press, const Candidates &candidates) const;
    std::optional<ShortcutKey> loadStoredShortcut(Settings::Handle &settings, ShortcutAction action) const;
    void removeDuplicateAssignments();
    // Writes the entries that differ from the assignments.
    void saveAll(Settings::Handle &settings);
    CommandContext commandContext() const;
    TabsModel &tabs() const;
    AppearanceSettings &appearance() const;

    TabsModel *m_tabs;
    AppearanceSettings *m_appearance;
    QHash<ShortcutAction, ShortcutKey> m_assignments;
    bool m_isRecordingShortcut = false;
};
