#pragma once

#include "core/ViewMode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The records of "session.json". Pane paths are stored texts (StoredLocation): a local path, or
// the full "sftp://" text of a remote folder.
struct PaneSessionSnapshot {
    QString path;
    bool showHidden = false;
    bool showInfoPanel = false;
    bool showingThisPC = false;
    ViewMode viewMode = ViewMode::list;
    QStringList backPaths;
    QStringList forwardPaths;
};

struct TabSessionSnapshot {
    QUuid id;
    PaneSessionSnapshot left;
    PaneSessionSnapshot right; // written also when the tab shows one pane
    bool dualPane = true;
    int activePane = 0; // 0 left, 1 right
};

struct AppSessionSnapshot {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    QUuid selectedTabID;
    QList<TabSessionSnapshot> tabs;
};

namespace SessionFormat {

// Compact JSON, UTF-8; tab ids in upper-case text without braces.
QByteArray encode(const AppSessionSnapshot &snapshot);

// Every key is required and typed. Malformed JSON, or a version or tab list that cannot be read,
// gives none; a tab with a missing key, a wrong type or a "viewMode" outside the four names is
// left out alone and counted in `unreadableParts`, and an unreadable "selectedTabID" reads as none
// (the first tab is selected) and counts as one. Unknown extra keys are ignored. The version is
// not judged here (see RecoveryManager::loadSession).
std::optional<AppSessionSnapshot> decode(const QByteArray &json, int *unreadableParts = nullptr);

QString uuidText(const QUuid &id);

} // namespace SessionFormat
