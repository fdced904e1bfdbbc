/*
 * Keeps the list of saved workspaces in memory and mirrors it in the settings. The list is read
 * once on construction; each change then alters the list, writes it whole and emits
 * workspacesChanged, in that order. Opening a workspace changes only the selected tab, never the
 * list.
 */
#include "storage/WorkspaceStore.h"

#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "core/StoredSettingsValue.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A pane's folder as an absolute URL text; a server address loses any password.
QString locationText(const QUrl &url)
{
    // Fully encoded, so a space becomes %20 and the strict parse in storedLocation() can read the
    // text back.
    return StoredLocation::standardized(url).toString(QUrl::FullyEncoded);
}

// The location a stored text names, when it is a local or a server folder.
std::optional<QUrl> storedLocation(const QString &text)
{
    // Strict parsing refuses a malformed text instead of repairing it. A bare path such as /home/a
    // has no scheme and names no location either.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (!url.isLocalFile() && !SFTPAddress::isSFTPURL(url)))
        return std::nullopt;
    return url;
}

} // namespace

WorkspaceStore::WorkspaceStore(TabsModel &tabs, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
{
    load();
}

WorkspaceStore &WorkspaceStore::shared()
{
    // Never deleted, so the reference holds until the process ends.
    static WorkspaceStore *instance = new WorkspaceStore(TabsModel::shared());
    return *instance;
}

void WorkspaceStore::load()
{
    Settings::Handle settings = Settings::open();
    const QString settingsKey = QString::fromLatin1(key);
    const QVariant stored = settings.value(settingsKey);
    // Nothing stored yet is no error, so nothing is set aside.
    if (!stored.isValid())
        return;
    const int type = stored.typeId();
    // A value of another type, such as a number, gives an empty document and takes the same path
    // as broken JSON.
    const QJsonDocument document = (type == QMetaType::QByteArray || type == QMetaType::QString)
        ? QJsonDocument::fromJson(stored.toByteArray())
        : QJsonDocument();
    if (!document.isArray()) {
        // Has to happen before the next save(), which writes over the key.
        StoredSettingsValue::keepAside(settings, settingsKey);
        return;
    }
    for (const QJsonValue &element : document.array()) {
        if (const auto workspace = SavedWorkspace::fromJson(element))
            m_workspaces.append(*workspace);
    }
}

void WorkspaceStore::save() const
{
    QByteArrayList elements;
    for (const SavedWorkspace &workspace : m_workspaces)
        elements << workspace.toJson();
    // Each element is already JSON, so two of them give [a,b] and an empty list gives [], which
    // load() accepts as an array.
    Settings::open().setValue(QString::fromLatin1(key), QByteArray('[' + elements.join(',') + ']'));
}

void WorkspaceStore::saveCurrent(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    ExplorerTab *tab = m_tabs.selectedTab();
    if (!tab)
        return;
    // The right folder is recorded even when the tab shows one pane, so open() can set it again.
    const SavedWorkspace workspace { QUuid::createUuid(), trimmed, locationText(tab->leftPane()->currentURL()),
        locationText(tab->rightPane()->currentURL()), tab->dualPane(), QDateTime::currentDateTimeUtc() };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Done before the new entry is added, which would otherwise match its own name and be removed.
    // "Docs" replaces "docs".
    m_workspaces.removeIf([&](const SavedWorkspace &old) { return collator.compare(old.name, trimmed) == 0; });
    m_workspaces.prepend(workspace);
    save();
    Q_EMIT workspacesChanged();
}

void WorkspaceStore::open(const SavedWorkspace &workspace)
{
    ExplorerTab *tab = m_tabs.selectedTab();
    if (!tab)
        return;
    // A text that names no location leaves its pane where it is; the other pane and the layout are
    // still set.
    if (const auto left = storedLocation(workspace.leftPath))
        tab->leftPane()->navigate(*left);
    if (const auto right = storedLocation(workspace.rightPath))
        tab->rightPane()->navigate(*right);
    tab->setDualPane(workspace.dualPane);
}

void WorkspaceStore::remove(const QUuid &id)
{
    // An unknown id neither writes the settings nor emits the signal.
    if (m_workspaces.removeIf([&](const SavedWorkspace &workspace) { return workspace.id == id; }) == 0)
        return;
    save();
    Q_EMIT workspacesChanged();
}

#include "moc_WorkspaceStore.cpp"
