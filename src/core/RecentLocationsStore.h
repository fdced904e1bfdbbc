#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

// The 10 most recently and the 6 most often visited folders, fed by every pane location change.
// Local folders are kept only while they exist; remote (SFTP) folders are kept as their full
// "sftp://" text, without an existence test. Saved under "recentFolderPaths" (list of texts, newest
// first) and "recentFolderVisitCounts" (text to count) on every change. The existence tests are
// one stat per entry on the GUI thread; the lists are short. GUI thread only.
class RecentLocationsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> locations READ locations NOTIFY locationsChanged)
    Q_PROPERTY(QList<QUrl> frequentLocations READ frequentLocations NOTIFY frequentLocationsChanged)

public:
    static constexpr const char *key = "recentFolderPaths";
    static constexpr const char *countKey = "recentFolderVisitCounts";
    static constexpr int limit = 10;
    static constexpr int frequentLimit = 6;

    // Loads the saved lists; one bad entry is dropped alone, an unreadable value is kept aside.
    // Loading writes nothing back.
    explicit RecentLocationsStore(QObject *parent = nullptr);
    static RecentLocationsStore &shared();

    void recordVisit(const QUrl &url);
    void remove(const QUrl &url);
    void recomputeFrequent();
    // A local directory (or a link to one) at the URL's path; remote locations count as present.
    static bool isExistingDirectory(const QUrl &url);
    void save() const;

    const QList<QUrl> &locations() const { return m_locations; }
    const QList<QUrl> &frequentLocations() const { return m_frequentLocations; }
    const QHash<QString, qint64> &visitCounts() const { return m_visitCounts; }

Q_SIGNALS:
    void locationsChanged();
    void frequentLocationsChanged();

private:
    QList<QUrl> m_locations;
    QList<QUrl> m_frequentLocations;
    QHash<QString, qint64> m_visitCounts; // by stored text
};
