#pragma once

#include <QPointer>
#include <QWidget>

class ExplorerTab;
class PaneSlotView;
class PaneViewModel;
class QSplitter;
class ThemeManager;
class AppearanceSettings;

// The content of one tab: its left pane alone, or both panes side by side in a splitter whose
// divider the user drags (no proportion is kept). In single-pane mode the left pane is drawn
// active whatever the tab's active side holds. A click into the inactive pane of a dual tab makes
// it the tab's active pane, once. Pane views are kept while their pane models stay on their
// sides; a swap or a change of `dualPane` builds them anew.
class TabContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int paneMinimumWidth = 340;
    static constexpr int dualPanePadding = 8;

    explicit TabContentView(
        ExplorerTab &tab, ThemeManager &theme, AppearanceSettings &settings, QWidget *parent = nullptr);

    ExplorerTab &tab() const { return m_tab; }
    PaneSlotView *leftView() const;
    PaneSlotView *rightView() const;
    // Whether the glass backdrop is drawn behind the panes (dual pane under the glass theme).
    bool drawsGlassBackdrop() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tabChanged();
    void rebuild();
    bool leftIsActive() const;
    bool rightIsActive() const;
    void activate(int side);
    PaneSlotView *addPaneView(PaneViewModel *pane, bool active, bool rounded, int side);

    ExplorerTab &m_tab;
    ThemeManager &m_theme;
    AppearanceSettings &m_settings;
    QSplitter *m_splitter;
    QPointer<PaneSlotView> m_leftView;
    QPointer<PaneSlotView> m_rightView;
    PaneViewModel *m_shownLeft = nullptr;
    PaneViewModel *m_shownRight = nullptr;
};
