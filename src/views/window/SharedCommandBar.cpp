/*
 * Holds a command-bar-only view for the tab's command pane, replacing it and emitting
 * contentChanged when that pane changes.
 */
#include "views/window/SharedCommandBar.h"

#include "pane/ExplorerTab.h"
#include "views/window/PaneSlotView.h"

#include <QVBoxLayout>

SharedCommandBar::SharedCommandBar(ExplorerTab &tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_tab, &ExplorerTab::changed, this, &SharedCommandBar::rebuildIfNeeded);
    rebuildIfNeeded();
}

void SharedCommandBar::rebuildIfNeeded()
{
    PaneViewModel *pane = m_tab.commandPane();
    // The tab's signal may report other changes too; the same pane keeps its view.
    if (pane == m_shownPane)
        return;
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
        m_view->deleteLater();
    }
    PaneViewOptions options;
    options.vm = pane;
    options.showsCommandBar = true;
    options.commandBarOnly = true;
    options.onActivate = [] {};
    m_view = PaneViewFactory::create(options, this);
    // Recorded even when the factory returned no view, so the next attempt comes only with a
    // different pane.
    m_shownPane = pane;
    if (m_view)
        layout()->addWidget(m_view);
    Q_EMIT contentChanged();
}

#include "moc_SharedCommandBar.cpp"
