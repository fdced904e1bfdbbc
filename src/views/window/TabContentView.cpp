/*
 * Shows the panes of one tab in a splitter and keeps them in step with that tab. A change of the
 * tab arrives in tabChanged(), which compares the pane models with the ones last shown and either
 * restyles the existing views or has rebuild() replace them. Clicks travel the other way, from a
 * pane view's callback through activate() to the tab, so the tab stays the one place that holds
 * the active side.
 */
#include "views/window/TabContentView.h"

#include "app/AppearanceSettings.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "pane/ExplorerTab.h"
#include "views/window/PaneSlotView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QTimer>

// The first build happens here because tabChanged() uses the left view without testing it.
TabContentView::TabContentView(ExplorerTab &tab, ThemeManager &theme, AppearanceSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_theme(theme)
    , m_settings(settings)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(8);
    connect(&m_tab, &ExplorerTab::changed, this, &TabContentView::tabChanged);
    connect(&m_theme, &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::GlassEffectIntensity)
            update();
    });
    rebuild();
}

bool TabContentView::drawsGlassBackdrop() const
{
    return m_tab.dualPane() && m_theme.theme() == AppTheme::Glass;
}

void TabContentView::paintEvent(QPaintEvent *)
{
    if (!drawsGlassBackdrop())
        return;
    QPainter painter(this);
    // The dark variant is asked for outright, since this line is reached only under the glass
    // theme.
    painter.fillRect(rect(), Materials::ultraThin(true, m_settings.glassEffectIntensity()));
}

bool TabContentView::leftIsActive() const
{
    return !m_tab.dualPane() || m_tab.activePane() == 0;
}

bool TabContentView::rightIsActive() const
{
    // This ignores dual mode: with one pane shown and side 1 stored, leftIsActive() and
    // rightIsActive() are both true, so callers also test that a right view exists.
    return m_tab.activePane() == 1;
}

void TabContentView::activate(int side)
{
    // A repeated or late request writes nothing, so no session save is scheduled for it.
    if (m_tab.activePane() != side)
        m_tab.setActivePane(side);
}

void TabContentView::tabChanged()
{
    const bool wantsRight = m_tab.dualPane();
    // Only pointers are compared. A swap changes the left one; going from two panes to one leaves
    // m_shownRight set while no right pane is wanted, which also forces a rebuild.
    if (m_shownLeft != m_tab.leftPane() || (wantsRight ? m_shownRight != m_tab.rightPane() : m_shownRight != nullptr)) {
        rebuild();
        return;
    }
    m_leftView->setActive(leftIsActive());
    if (m_rightView)
        m_rightView->setActive(rightIsActive());
    update();
}

void TabContentView::rebuild()
{
    // The keyboard stays with the panes: a focused pane view about to go hands it to the active one.
    const QWidget *focused = QApplication::focusWidget();
    // Must be read before the old views lose their parent, after which they no longer count as
    // descendants.
    const bool hadFocus = focused && isAncestorOf(focused);
    // Later, not now: the request may come from inside one of these views.
    for (PaneSlotView *old : { m_leftView.data(), m_rightView.data() }) {
        if (old) {
            old->hide();
            // Losing its parent takes the view out of the splitter at once, so the new views stand
            // alone there while the old ones wait for deletion.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    m_leftView = nullptr;
    m_rightView = nullptr;
    const bool dual = m_tab.dualPane();
    layout()->setContentsMargins(QMargins() + (dual ? dualPanePadding : 0));

    m_leftView = addPaneView(m_tab.leftPane(), leftIsActive(), dual, 0);
    m_shownLeft = m_tab.leftPane();
    m_shownRight = nullptr;
    if (dual) {
        m_rightView = addPaneView(m_tab.rightPane(), rightIsActive(), true, 1);
        m_shownRight = m_tab.rightPane();
    }
    if (hadFocus) {
        // Once shown: hiding the old views has already moved the focus elsewhere in the window.
        QPointer<PaneSlotView> active = rightIsActive() && m_rightView ? m_rightView : m_leftView;
        // The view is also the timer's context object, so the call is dropped if another rebuild
        // deletes it first.
        QTimer::singleShot(0, active, [active] { active->setFocus(Qt::OtherFocusReason); });
    }
    update();
}

PaneSlotView *TabContentView::addPaneView(PaneViewModel *pane, bool active, bool rounded, int side)
{
    PaneViewOptions options;
    options.vm = pane;
    options.isActive = active;
    options.usesRoundedChrome = rounded;
    options.onActivate = [this, side] { activate(side); };
    PaneSlotView *view = PaneViewFactory::create(options, m_splitter);
    // Since children cannot collapse, this holds while the divider is dragged: two panes need 340
    // + 8 + 340 for the splitter and 16 for the padding, 704 pixels in all.
    view->setMinimumWidth(paneMinimumWidth);
    m_splitter->addWidget(view);
    return view;
}

PaneSlotView *TabContentView::leftView() const
{
    return m_leftView;
}

PaneSlotView *TabContentView::rightView() const
{
    return m_rightView;
}

#include "moc_TabContentView.cpp"
