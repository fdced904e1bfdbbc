#pragma once

#include <QObject>
#include <QUrl>

// Every folder a pane of any tab went to, for the stores above the panes that remember visits: a
// saved server remembers the last folder shown on it. GUI thread only.
class LocationVisits : public QObject {
    Q_OBJECT

public:
    static LocationVisits &shared();

Q_SIGNALS:
    void visited(const QUrl &location);
};
