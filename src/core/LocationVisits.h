#pragma once

#include <QObject>
#include <QUrl>

// Every folder a pane of any tab went to, for the stores above the panes that remember visits: a
// saved server remembers the last folder shown on it. And the folders that must leave no trace
// once they are gone (a locked vault), for everything that keeps places. GUI thread only.
class LocationVisits : public QObject {
    Q_OBJECT

public:
    static LocationVisits &shared();

    // At once: every pane within `folder` (StoredLocation::isWithin) goes to `refuge`, and the
    // histories, the session and the recent places drop every place within it.
    void forget(const QUrl &folder, const QUrl &refuge);

Q_SIGNALS:
    void visited(const QUrl &location);
    void forgotten(const QUrl &folder, const QUrl &refuge);
};
