#pragma once

#include <QObject>
#include <QUrl>

// The update checker. Linux packages are updated by the system, so this only points the user at
// the feed address the build names; with none configured it can check nothing and says so through
// `canCheckForUpdates`.
class AutoUpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit AutoUpdateManager(QUrl feed, QObject *parent = nullptr);

    static AutoUpdateManager &shared();

    bool canCheckForUpdates() const { return m_feed.isValid() && !m_feed.isEmpty(); }
    QUrl feed() const { return m_feed; }

    // Opens the feed address; does nothing when `canCheckForUpdates` is false.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    QUrl m_feed;
};
