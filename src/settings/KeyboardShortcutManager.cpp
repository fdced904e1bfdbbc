/*
 * Holds one key for each shortcut action in a hash and turns key presses into commands.
 * Construction lays down the defaults, puts usable stored keys over them, clears duplicates and
 * saves, in that order. Later changes go through assign or resetToDefaults, which update the hash,
 * save it and then emit assignmentsChanged. A press goes through match, which walks a list of
 * candidates, and the handle methods perform what it returns. Loading and assigning share the
 * canFire test, so a stored key meets the same rules as a newly chosen one.
 */
#include "settings/KeyboardShortcutManager.h"

#include "app/AppearanceSettings.h"
#include "core/StoredSettingsValue.h"
#include "pane/TabsModel.h"
#include "platform/KeyPress.h"
#include "platform/Settings.h"

#include <QSet>

namespace {

bool isFunctionKey(quint16 code)
{
    // The codes form no continuous range, so they are searched as a list.
    static const quint16 codes[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Keys the desktop keeps for itself: they never reach a window.
bool isDesktopKey(quint16 code, quint64 flags)
{
    using namespace ModifierFlags;
    // The modifiers must be exactly these: Alt+Tab is caught here, Ctrl+Alt+Tab is not.
    if (flags == option && (code == KeyCodes::f4 || code == KeyCodes::tab))
        return true;
    if (flags == (option | shift) && code == KeyCodes::tab)
        return true;
    if (flags == (command | option) && (code == KeyCodes::forwardDelete || isFunctionKey(code)))
        return true;
    return false;
}

} // namespace

KeyboardShortcutManager::KeyboardShortcutManager(TabsModel *tabs, AppearanceSettings *appearance, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_appearance(appearance)
{
    m_assignments = defaultAssignments();
    Settings::Handle settings = Settings::open();
    for (ShortcutAction action : ShortcutActions::allCases) {
        if (std::optional<ShortcutKey> stored = loadStoredShortcut(settings, action))
            m_assignments[action] = *stored;
    }
    // A stored key can equal the default of another action that has no entry of its own. This has
    // to run before saveAll, which writes whatever the hash holds.
    removeDuplicateAssignments();
    saveAll(settings);
}

KeyboardShortcutManager &KeyboardShortcutManager::shared()
{
    static KeyboardShortcutManager *instance = new KeyboardShortcutManager;
    return *instance;
}

TabsModel &KeyboardShortcutManager::tabs() const
{
    // Resolved at each use, so constructing the manager without collaborators does not call the
    // shared ones.
    return m_tabs ? *m_tabs : TabsModel::shared();
}

AppearanceSettings &KeyboardShortcutManager::appearance() const
{
    return m_appearance ? *m_appearance : AppearanceSettings::shared();
}

const QHash<ShortcutAction, ShortcutKey> &KeyboardShortcutManager::defaultAssignments()
{
    static const QHash<ShortcutAction, ShortcutKey> defaults = [] {
        QHash<ShortcutAction, ShortcutKey> table;
        // Each action gets an entry, so one whose command has no default key is present as
        // unassigned.
        for (ShortcutAction action : ShortcutActions::allCases)
            table.insert(action, ShortcutKey::unassigned());
        for (ShortcutAction action : ShortcutActions::allCases) {
            const CommandKey &key = Commands::command(ShortcutActions::command(action)).defaultKey;
            if (key.keyCode)
                table[action] = { key.keyCode, key.modifierFlags, QString::fromLatin1(key.label) };
        }
        return table;
    }();
    return defaults;
}

QString KeyboardShortcutManager::defaultsKey(ShortcutAction action)
{
    return QStringLiteral("shortcut.") + ShortcutActions::rawValue(action);
}

bool KeyboardShortcutManager::isWindowLevel(ShortcutAction action)
{
    return std::find(windowLevelActions.begin(), windowLevelActions.end(), action) != windowLevelActions.end();
}

bool KeyboardShortcutManager::canFire(const ShortcutKey &key, ShortcutAction action)
{
    // No code means unassigned. Accepting it lets assign clear an action's key.
    if (!key.keyCode)
        return true;
    const quint16 code = *key.keyCode;
    // Bits outside the mask are dropped, as match does, so they cannot upset the exact comparisons
    // below.
    const quint64 flags = key.modifierFlagsRawValue & ModifierFlags::mask;
    if (!KeyCodes::isKnown(code) || isDesktopKey(code, flags))
        return false;
    if (flags == ModifierFlags::command && code == KeyCodes::k)
        return false;
    // The answer depends on the action: Ctrl+A is refused for copy but passes this test for
    // toggleSidebar.
    if (!isWindowLevel(action) && (code == KeyCodes::space || (flags == ModifierFlags::command && code == KeyCodes::a)))
        return false;
    return true;
}

ShortcutKey KeyboardShortcutManager::shortcut(ShortcutAction action) const
{
    return m_assignments.value(action, ShortcutKey::unassigned());
}

bool KeyboardShortcutManager::assign(const ShortcutKey &key, ShortcutAction action)
{
    if (!canFire(key, action))
        return false;
    // If copy holds a key that is now given to paste, copy ends up unassigned. The loop is skipped
    // for a key without code, since any number of actions may be unassigned together.
    if (key.keyCode) {
        for (ShortcutAction other : ShortcutActions::allCases) {
            if (other != action && shortcut(other) == key)
                m_assignments[other] = ShortcutKey::unassigned();
        }
    }
    m_assignments[action] = key;
    Settings::Handle settings = Settings::open();
    saveAll(settings);
    Q_EMIT assignmentsChanged();
    return true;
}

void KeyboardShortcutManager::resetToDefaults()
{
    // QHash shares its data until the next write and then detaches, so later assignments do not
    // alter the static defaults.
    m_assignments = defaultAssignments();
    Settings::Handle settings = Settings::open();
    saveAll(settings);
    Q_EMIT assignmentsChanged();
}

void KeyboardShortcutManager::setRecordingShortcut(bool recording)
{
    if (m_isRecordingShortcut == recording)
        return;
    // While this is set, match returns nothing, so the press being recorded does not also run a
    // command.
    m_isRecordingShortcut = recording;
    Q_EMIT isRecordingShortcutChanged();
}

std::optional<ShortcutKey> KeyboardShortcutManager::loadStoredShortcut(
    Settings::Handle &settings, ShortcutAction action) const
{
    const QString key = defaultsKey(action);
    const QVariant stored = settings.value(key);
    // Nothing is stored, so the default stays and there is nothing to keep aside.
    if (!stored.isValid())
        return std::nullopt;
    // The INI file cannot always tell data from text, so JSON is read from either.
    std::optional<ShortcutKey> loaded = ShortcutKey::fromJson(stored.toByteArray());
    // Older plain text is tried only when the value is not JSON. saveAll then finds it different
    // from the JSON and replaces it.
    if (!loaded && stored.canConvert<QString>())
        loaded = ShortcutKey::fromLegacyString(stored.toString());
    if (loaded && canFire(*loaded, action))
        return loaded;
    // Rewritten with the default below: keep what was there.
    StoredSettingsValue::keepAside(settings, key);
    return std::nullopt;
}

void KeyboardShortcutManager::removeDuplicateAssignments()
{
    QSet<ShortcutKey> seen;
    for (ShortcutAction action : ShortcutActions::allCases) {
        const ShortcutKey key = shortcut(action);
        if (!key.keyCode)
            continue;
        // The later action becomes unassigned instead of returning to its default, which might be
        // in use as well.
        if (seen.contains(key))
            m_assignments[action] = ShortcutKey::unassigned();
        else
            seen.insert(key);
    }
}

void KeyboardShortcutManager::saveAll(Settings::Handle &settings)
{
    // Only what differs is written, in one go: a start with nothing to change leaves the file
    // alone, and any other writes it once.
    QMap<QString, QVariant> changed;
    for (ShortcutAction action : ShortcutActions::allCases) {
        // An unassigned action is saved too; without an entry, the next start would give it its
        // default again.
        const QByteArray json = shortcut(action).toJson();
        const QVariant stored = settings.value(defaultsKey(action));
        // The type counts as well as the content: the same JSON stored as text is written again as
        // bytes.
        if (stored.typeId() != QMetaType::QByteArray || stored.toByteArray() != json)
            changed.insert(defaultsKey(action), json);
    }
    settings.setValues(changed);
}

template<typename Candidates>
std::optional<ShortcutAction> KeyboardShortcutManager::match(const KeyPress &press, const Candidates &candidates) const
{
    // Without the repeat test, holding a key down would run its command over and over.
    if (m_isRecordingShortcut || press.isRepeat)
        return std::nullopt;
    for (ShortcutAction action : candidates) {
        const auto entry = m_assignments.constFind(action);
        if (entry == m_assignments.cend() || entry->keyCode != press.keyCode)
            continue;
        // The XOR leaves a bit wherever the two sets of modifiers differ, and the mask drops those
        // that do not matter. The rest must agree exactly, so Ctrl+Shift+C does not match Ctrl+C.
        if ((press.modifierFlags ^ entry->modifierFlagsRawValue) & ModifierFlags::mask)
            continue;
        // The first match decides, available or not.
        return isAvailable(action) ? std::optional(action) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<ShortcutAction> KeyboardShortcutManager::matchGlobalKeyEvent(const KeyPress &press) const
{
    // Only the window-level list is searched, so the key of an action such as copy is left to a
    // focused text field.
    return match(press, windowLevelActions);
}

std::optional<ShortcutAction> KeyboardShortcutManager::matchKeyEvent(const KeyPress &press) const
{
    return match(press, ShortcutActions::allCases);
}

bool KeyboardShortcutManager::handleGlobalKeyEvent(const KeyPress &press)
{
    const std::optional<ShortcutAction> action = matchGlobalKeyEvent(press);
    if (action)
        perform(*action);
    return action.has_value();
}

bool KeyboardShortcutManager::handleKeyEvent(const KeyPress &press)
{
    const std::optional<ShortcutAction> action = matchKeyEvent(press);
    if (action)
        perform(*action);
    return action.has_value();
}

CommandContext KeyboardShortcutManager::commandContext() const
{
    return { tabs(), nullptr, &appearance() };
}

bool KeyboardShortcutManager::isAvailable(ShortcutAction action) const
{
    return Commands::isAvailable(ShortcutActions::command(action), commandContext());
}

void KeyboardShortcutManager::perform(ShortcutAction action)
{
    // Makes no availability test of its own; the handle methods get here only after match has made
    // it.
    Commands::run(ShortcutActions::command(action), commandContext());
}

#include "moc_KeyboardShortcutManager.cpp"
