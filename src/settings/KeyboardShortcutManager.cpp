#include "settings/KeyboardShortcutManager.h"

#include "app/AppTheme.h"
#include "app/AppearanceSettings.h"
#include "core/ExplorerTab.h"
#include "core/SFTPAddress.h"
#include "core/StoredSettingsValue.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "platform/KeyPress.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSet>

namespace {

QSet<ShortcutAction> &windowTargets()
{
    static QSet<ShortcutAction> targets;
    return targets;
}

ShortcutKey functionKey(quint16 code, int number)
{
    return { code, 0, QStringLiteral("F%1").arg(number) };
}

bool isFunctionKey(quint16 code)
{
    static const quint16 codes[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Keys the desktop keeps for itself: they never reach a window.
bool isDesktopKey(quint16 code, quint64 flags)
{
    using namespace ModifierFlags;
    if (flags == option && (code == KeyCodes::f4 || code == KeyCodes::tab))
        return true;
    if (flags == (option | shift) && code == KeyCodes::tab)
        return true;
    if (flags == (command | option) && (code == KeyCodes::forwardDelete || isFunctionKey(code)))
        return true;
    return false;
}

// The window's folder dialog, window-modal over the active window.
void chooseFolderInDialog(const QUrl &start, std::function<void(const QUrl &)> chosen)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, KeyboardShortcutManager::tr("Move Here"));
    dialog->setWindowTitle(KeyboardShortcutManager::tr("Choose the destination folder to move the items"));
    dialog->setDirectory(start.isLocalFile() ? start.toLocalFile() : QDir::homePath());
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [chosen = std::move(chosen)](const QString &folder) { chosen(QUrl::fromLocalFile(folder)); });
    dialog->open();
}

} // namespace

KeyboardShortcutManager::KeyboardShortcutManager(TabsModel *tabs, AppearanceSettings *appearance, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_appearance(appearance)
    , m_chooseFolder(&chooseFolderInDialog)
{
    m_assignments = defaultAssignments();
    QSettings settings = Settings::open();
    for (ShortcutAction action : ShortcutActions::allCases) {
        if (std::optional<ShortcutKey> stored = loadStoredShortcut(settings, action))
            m_assignments[action] = *stored;
    }
    removeDuplicateAssignments();
    saveAll();
}

KeyboardShortcutManager &KeyboardShortcutManager::shared()
{
    static KeyboardShortcutManager *instance = new KeyboardShortcutManager;
    return *instance;
}

TabsModel &KeyboardShortcutManager::tabs() const
{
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
        for (ShortcutAction action : ShortcutActions::allCases)
            table.insert(action, ShortcutKey::unassigned());
        table[ShortcutAction::copy] = functionKey(96, 5);
        table[ShortcutAction::paste] = functionKey(97, 6);
        table[ShortcutAction::move] = functionKey(98, 7);
        table[ShortcutAction::delete_] = functionKey(100, 8);
        table[ShortcutAction::rename] = functionKey(120, 2);
        table[ShortcutAction::newTextFile] = functionKey(99, 3);
        table[ShortcutAction::toggleHiddenFiles] = functionKey(118, 4);
        table[ShortcutAction::toggleSidebar]
            = ShortcutKey { KeyCodes::s, ModifierFlags::option | ModifierFlags::command, QStringLiteral("S") };
        table[ShortcutAction::dualPane] = functionKey(109, 10);
        table[ShortcutAction::quickLook] = functionKey(101, 9);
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
    if (!key.keyCode)
        return true;
    const quint16 code = *key.keyCode;
    const quint64 flags = key.modifierFlagsRawValue & ModifierFlags::mask;
    if (!KeyCodes::isKnown(code) || isDesktopKey(code, flags))
        return false;
    if (flags == ModifierFlags::command && code == KeyCodes::k)
        return false;
    if (!isWindowLevel(action) && (code == KeyCodes::space || (flags == ModifierFlags::command && code == KeyCodes::a)))
        return false;
    return true;
}

void KeyboardShortcutManager::registerWindowTarget(ShortcutAction action)
{
    windowTargets().insert(action);
}

ShortcutKey KeyboardShortcutManager::shortcut(ShortcutAction action) const
{
    return m_assignments.value(action, ShortcutKey::unassigned());
}

bool KeyboardShortcutManager::assign(const ShortcutKey &key, ShortcutAction action)
{
    if (!canFire(key, action))
        return false;
    if (key.keyCode) {
        for (ShortcutAction other : ShortcutActions::allCases) {
            if (other != action && shortcut(other) == key) {
                m_assignments[other] = ShortcutKey::unassigned();
                save(m_assignments[other], other);
            }
        }
    }
    m_assignments[action] = key;
    save(key, action);
    Q_EMIT assignmentsChanged();
    return true;
}

void KeyboardShortcutManager::resetToDefaults()
{
    m_assignments = defaultAssignments();
    saveAll();
    Q_EMIT assignmentsChanged();
}

void KeyboardShortcutManager::setRecordingShortcut(bool recording)
{
    if (m_isRecordingShortcut == recording)
        return;
    m_isRecordingShortcut = recording;
    Q_EMIT isRecordingShortcutChanged();
}

std::optional<ShortcutKey> KeyboardShortcutManager::loadStoredShortcut(QSettings &settings, ShortcutAction action) const
{
    const QString key = defaultsKey(action);
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return std::nullopt;
    // The INI file cannot always tell data from text, so JSON is read from either.
    std::optional<ShortcutKey> loaded = ShortcutKey::fromJson(stored.toByteArray());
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
        if (seen.contains(key))
            m_assignments[action] = ShortcutKey::unassigned();
        else
            seen.insert(key);
    }
}

void KeyboardShortcutManager::saveAll()
{
    for (ShortcutAction action : ShortcutActions::allCases)
        save(shortcut(action), action);
}

void KeyboardShortcutManager::save(const ShortcutKey &key, ShortcutAction action)
{
    Settings::open().setValue(defaultsKey(action), key.toJson());
}

template<typename Candidates>
std::optional<ShortcutAction> KeyboardShortcutManager::match(const KeyPress &press, const Candidates &candidates) const
{
    if (m_isRecordingShortcut || press.isRepeat)
        return std::nullopt;
    for (ShortcutAction action : candidates) {
        const auto entry = m_assignments.constFind(action);
        if (entry == m_assignments.cend() || entry->keyCode != press.keyCode)
            continue;
        if ((press.modifierFlags ^ entry->modifierFlagsRawValue) & ModifierFlags::mask)
            continue;
        // The first match decides, available or not.
        return isAvailable(action) ? std::optional(action) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<ShortcutAction> KeyboardShortcutManager::matchGlobalKeyEvent(const KeyPress &press) const
{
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

bool KeyboardShortcutManager::isAvailable(ShortcutAction action) const
{
    switch (action) {
    case ShortcutAction::showOperationCenter:
    case ShortcutAction::showProcessViewer:
    case ShortcutAction::connectToServer:
    case ShortcutAction::showNetworkLocations:
    case ShortcutAction::openSettings:
    case ShortcutAction::quickLook:
        return windowTargets().contains(action);
    case ShortcutAction::openSFTPTerminal: {
        const PaneViewModel *pane = tabs().activePane();
        return windowTargets().contains(action) && pane && SFTPAddress::isSFTPURL(pane->currentURL());
    }
    default:
        return true;
    }
}

void KeyboardShortcutManager::perform(ShortcutAction action)
{
    if (!isAvailable(action))
        return;
    TabsModel &tabs = this->tabs();
    PaneViewModel *pane = tabs.activePane();
    ExplorerTab *tab = tabs.selectedTab();
    switch (action) {
    case ShortcutAction::copy:
        pane->copySelection();
        break;
    case ShortcutAction::paste:
        pane->paste();
        break;
    case ShortcutAction::move:
        moveSelectionChoosingFolder(*pane);
        break;
    case ShortcutAction::delete_:
        pane->deleteSelection();
        break;
    case ShortcutAction::cut:
        pane->cutSelection();
        break;
    case ShortcutAction::rename:
        pane->beginRenameSelection();
        break;
    case ShortcutAction::refresh:
        pane->reload({});
        break;
    case ShortcutAction::newFolder:
        pane->createNewFolder(QStringLiteral("New folder"));
        break;
    case ShortcutAction::newTextFile:
        pane->createNewFile(QStringLiteral("New File.txt"), QString());
        break;
    case ShortcutAction::showOperationCenter:
    case ShortcutAction::showProcessViewer:
    case ShortcutAction::connectToServer:
    case ShortcutAction::showNetworkLocations:
    case ShortcutAction::openSFTPTerminal:
        Q_EMIT toolbarActionRequested(action);
        break;
    case ShortcutAction::toggleHiddenFiles:
        tabs.setShowHidden(!tabs.selectedTabShowsHidden());
        break;
    case ShortcutAction::toggleSidebar: {
        const bool hidden = appearance().sidebarVisibilityModeRawValue()
            == SidebarVisibilityModes::rawValue(SidebarVisibilityMode::Hidden);
        appearance().setValue(AppearanceSettings::Key::SidebarVisibilityMode,
            SidebarVisibilityModes::rawValue(hidden ? SidebarVisibilityMode::Shown : SidebarVisibilityMode::Hidden));
        break;
    }
    case ShortcutAction::toggleCommandBar:
        // Only a stored false shows the bar; true, nothing or anything else hides it.
        appearance().setCommandBarVisible(
            appearance().value(AppearanceSettings::Key::CommandBarVisible).toString() == QLatin1String("false"));
        break;
    case ShortcutAction::openSettings:
        Q_EMIT openSettingsRequested();
        break;
    case ShortcutAction::dualPane:
        tab->setDualPane(!tab->dualPane());
        if (!tab->dualPane())
            tab->setActivePane(0);
        break;
    case ShortcutAction::swapPanes:
        tab->swapPanes();
        break;
    case ShortcutAction::quickLook:
        // The preview window registers this action when it exists; the pane has no preview yet.
        break;
    }
}

void KeyboardShortcutManager::moveSelectionChoosingFolder(PaneViewModel &pane)
{
    if (pane.selection().isEmpty())
        return;
    QPointer<PaneViewModel> target(&pane);
    m_chooseFolder(pane.currentURL(), [target](const QUrl &folder) {
        if (target)
            target->moveSelectionTo(folder);
    });
}

#include "moc_KeyboardShortcutManager.cpp"
