#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

// The 10 most recently and the 6 most often visited folders, fed by every pane location change; a
// place inside a browsed archive counts as a visit to the archive file.
// Local folders are kept only while they exist; remote (SFTP) folders are kept as their full
// "sftp://" text, without an existence test. Saved under "recentFolderPaths" (list of texts, newest
// first) and "recentFolderVisitCounts" (text to count) on every change. GUI thread only; the
// existence tests run on a thread of the store's own, one after another, so that visits apply in
// the order they came and a folder on a stalled mount never holds the window. A folder forgotten
// through LocationVisits leaves both lists at once, with every place within it.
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
    // Loading writes nothing back. Entries whose folders are gone leave once their test answers,
    // before any later call's task finishes.
    explicit RecentLocationsStore(QObject *parent = nullptr);
    static RecentLocationsStore &shared();

    // The task finishes once the visit is recorded, or found to name no folder. The counted
    // folders that are gone leave the frequent places then. A place inside a browsed archive is
    // recorded as the archive; the application's private temporary folders never are.
    QCoro::Task<> recordVisit(QUrl url);
    void remove(const QUrl &url);
    // Every place within `folder` (StoredLocation::isWithin) leaves both lists; saved at once.
    void removeWithin(const QUrl &folder);
    // A local directory (or a link to one) or archive file at the URL's path; remote locations
    // count as present.
    // Blocks on the disk: never on the GUI thread.
    static bool isExistingDirectory(const QUrl &url);
    void save() const;

    const QList<QUrl> &locations() const { return m_locations; }
    const QList<QUrl> &frequentLocations() const { return m_frequentLocations; }
    const QHash<QString, qint64> &visitCounts() const { return m_visitCounts; }

Q_SIGNALS:
    void locationsChanged();
    void frequentLocationsChanged();

private:
    QCoro::Task<> pruneAtStart();
    // The stored texts of `texts` that name no existing folder.
    QCoro::Task<QSet<QString>> missingOf(QStringList texts);
    void orderFrequent();

    QList<QUrl> m_locations;
    QList<QUrl> m_frequentLocations;
    QHash<QString, qint64> m_visitCounts; // by stored text
};
