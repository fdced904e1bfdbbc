#pragma once

#include <QScrollArea>
#include <QUrl>

class PaneViewModel;
class QMenu;
class VolumeMonitor;

// The This PC overview a pane shows in place of its list: the mounted volumes (MountedVolumes) as
// cards under "Devices and drives" (local volumes) and "Network locations" (the others, shown only
// when there are some). A card shows its drive symbol, name, a capacity bar (red above 90 % used)
// and "%1 free of %2". A double click or "Open" points the pane at the volume; "Open in Terminal"
// starts the terminal in its root.
//
// The list is read when the view is made and again at every mount or unmount GIO reports; the
// capacities are read off the GUI thread, each with a limit of 2 s, so a hung network mount shows
// with 0 bytes instead of holding the list back. A newer read makes an older one's result stale.
class ThisPCView : public QScrollArea {
    Q_OBJECT
public:
    struct VolumeInfo {
        QUrl url;
        QString name;
        qint64 total = 0;
        qint64 free = 0;
        bool isLocal = true;

        bool operator==(const VolumeInfo &) const = default;
        double usedFraction() const;
        QString capacityText() const;
        bool isNearlyFull() const { return usedFraction() > 0.9; }
    };

    explicit ThisPCView(PaneViewModel &vm, QWidget *parent = nullptr);
    ~ThisPCView() override;

    const QList<VolumeInfo> &volumes() const { return m_volumes; }
    // Reads the volumes again (as a mount notification does).
    void reload();
    // The card of the volume at `path`, or none.
    QWidget *cardFor(const QString &path) const;
    // The context menu of that card ("Open", "Open in Terminal"), or none.
    QMenu *contextMenuFor(const QString &path) const;
    static QColor barColor(const VolumeInfo &volume);
    bool showsNetworkSection() const;

Q_SIGNALS:
    void volumesChanged();

private:
    void setVolumes(QList<VolumeInfo> volumes);
    void openVolume(const QUrl &url);

    PaneViewModel &m_vm;
    VolumeMonitor *m_monitor;
    QWidget *m_localGrid;
    QWidget *m_networkHeader;
    QWidget *m_networkGrid;
    QList<VolumeInfo> m_volumes;
    quint64 m_readToken = 0;
};
