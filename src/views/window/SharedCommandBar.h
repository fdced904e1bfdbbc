#pragma once

#include <QPointer>
#include <QWidget>

class ExplorerTab;
class PaneSlotView;
class PaneViewModel;

// The command bar of a tab: the pane view of the tab's active pane in command-bar-only mode,
// built anew whenever the active pane changes. Empty (and hidden) while no pane view is
// registered with the factory; the window then leaves it and its divider out.
class SharedCommandBar : public QWidget {
    Q_OBJECT
public:
    explicit SharedCommandBar(ExplorerTab &tab, QWidget *parent = nullptr);

    ExplorerTab &tab() const { return m_tab; }
    bool hasContent() const { return m_view != nullptr; }
    PaneViewModel *shownPane() const { return m_shownPane; }

Q_SIGNALS:
    void contentChanged();

private:
    void rebuildIfNeeded();

    ExplorerTab &m_tab;
    QPointer<PaneSlotView> m_view;
    PaneViewModel *m_shownPane = nullptr;
};
