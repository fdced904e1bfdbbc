#pragma once

#include "core/SessionSnapshot.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>

class PaneViewModel;
class RecentLocationsStore;
class RecoveryManager;

// One tab: two panes (the right one keeps its state while the tab shows one pane), whether both
// are shown, and which side commands act on. Every assignment of a pane, `dualPane` or
// `activePane`, changed or not, announces `changed` and asks for a session save. The tab wires
// its panes' location changes into the recent places and their session changes into the
// session saves. GUI thread only.
class ExplorerTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dualPane READ dualPane WRITE setDualPane NOTIFY changed)
    Q_PROPERTY(int activePane READ activePane WRITE setActivePane NOTIFY changed)

public:
    // From a saved record (its id, panes, options; an active side above 0 counts as the right one)
    // or, without one, a new dual-pane tab with the left side active and both panes at home. A tab
    // made hidden lists nothing until `show`; a shown one lists the panes it shows.
    ExplorerTab(const std::optional<TabSessionSnapshot> &snapshot, RecoveryManager &recovery,
        RecentLocationsStore &recents, QObject *parent = nullptr, bool shown = true);

    // The tab is shown (selected): the panes it shows list their folders if they have not yet.
    void show();

    const QUuid &id() const { return m_id; }
    PaneViewModel *leftPane() const { return m_leftPane; }
    PaneViewModel *rightPane() const { return m_rightPane; }
    bool dualPane() const { return m_dualPane; }
    void setDualPane(bool dualPane);
    int activePane() const { return m_activePane; }
    void setActivePane(int side);
    // The pane commands act on: the right one only while both are shown and it is active.
    PaneViewModel *commandPane() const;
    QList<PaneViewModel *> panes() const { return { m_leftPane, m_rightPane }; }

    // In dual-pane mode: the panes change sides and the active side follows its pane.
    void swapPanes();

    // The pane opposite `pane` while both are shown and `pane` is one of them; none otherwise.
    PaneViewModel *otherPane(const PaneViewModel &pane) const;
    // The other pane's folder when it is a usable destination for `pane`'s items: not while it
    // shows This PC; a remote folder that differs from `pane`'s; a local folder that exists and
    // differs from `pane`'s once both are standardized. Computed afresh at each call.
    std::optional<QUrl> otherPaneDestination(const PaneViewModel &pane) const;
    // Copy or move `pane`'s selection into the other pane's folder; that pane reloads when the
    // copy ends, or when the move succeeded, with the moved items selected. Nothing without a
    // usable destination. The selection and the other pane are read when called.
    void copyAcross(PaneViewModel &pane);
    void moveAcross(PaneViewModel &pane);
    TabSessionSnapshot sessionSnapshot() const;

Q_SIGNALS:
    void changed();

private:
    PaneViewModel *makePane(const std::optional<PaneSessionSnapshot> &snapshot, bool listed);
    void didChange();

    RecoveryManager &m_recovery;
    RecentLocationsStore &m_recents;
    QUuid m_id;
    PaneViewModel *m_leftPane = nullptr;
    PaneViewModel *m_rightPane = nullptr;
    bool m_dualPane = true;
    int m_activePane = 0;
    bool m_shown = false;
};

// The accent hue of a tab, from 0 to 1: FNV-1a (64 bits) over the id's upper-case text, low 24
// bits over 0xFFFFFF. The same in every run.
double tabAccentHue(const QUuid &id);
