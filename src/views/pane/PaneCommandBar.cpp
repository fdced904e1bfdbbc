/*
 * Builds a pane's row of command buttons and keeps their state in step with the pane, its tab and
 * the pane opposite. Clicks go to Commands::run with a context made at that moment, and refresh
 * asks Commands with the same kind of context what to show and enable. Signals from the pane and
 * the tabs lead to refresh, which ends in followOtherPane; that in turn connects the opposite
 * pane's signals back to refresh. The New button stands outside this cycle and stays as it was
 * built.
 */
#include "views/pane/PaneCommandBar.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "commands/Commands.h"
#include "core/ExplorerTab.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/CommandButton.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/NewFileTemplate.h"
#include "views/panels/FlowLayout.h"

#include <QFrame>
#include <QMenu>

namespace {
constexpr int itemSpacing = 10;
constexpr int rowSpacing = 6;
constexpr int separatorHeight = 32;
} // namespace

PaneCommandBar::PaneCommandBar(FilePaneView &view, TabsModel &tabs, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_tabs(tabs)
{
    // The layout has to exist before the first button: addButton and addSeparator reach it through
    // layout().
    auto *layout = new FlowLayout(itemSpacing, rowSpacing, this);
    layout->setContentsMargins(0, 0, 0, 0);
    PaneViewModel &pane = view.vm();

    m_new = addButton(tr("New"), QStringLiteral("plus"), ColorPalette::blue, tr("New folder / tab"));
    m_newMenu = new QMenu(m_new);
    const QColor menuSymbol = palette().color(QPalette::WindowText);
    // The view is the receiver here and for the file templates, so Qt drops these connections if
    // the view is destroyed first.
    m_newMenu->addAction(
        Symbols::icon(QStringLiteral("folder.fill"), menuSymbol), tr("Folder"), &view, &FilePaneView::beginNewFolder);
    QMenu *files = m_newMenu->addMenu(Symbols::icon(QStringLiteral("doc"), menuSymbol), tr("File"));
    for (NewFileTemplate kind : NewFileTemplates::allCases()) {
        // The template is captured by value because the loop variable is gone by the time the
        // entry is chosen.
        files->addAction(Symbols::icon(NewFileTemplates::systemImage(kind), menuSymbol), NewFileTemplates::title(kind),
            &view, [&view, kind] { view.beginNewFile(kind); });
    }
    m_newMenu->addSeparator();
    m_newMenu->addAction(Symbols::icon(QStringLiteral("plus"), menuSymbol), tr("Tab"), this,
        [this] { Commands::run(CommandID::newTab, commandContext()); });
    m_new->setMenu(m_newMenu);
    // InstantPopup opens the menu on a press, so the button needs no click handler of its own.
    m_new->setPopupMode(QToolButton::InstantPopup);
    addSeparator();

    m_cut = addCommandButton(CommandID::cut, ColorPalette::purple, tr("Cut"));
    m_copy = addCommandButton(CommandID::copy, ColorPalette::blue, tr("Copy"));
    m_paste = addCommandButton(CommandID::paste, ColorPalette::green, tr("Paste"));
    m_rename = addCommandButton(CommandID::rename, ColorPalette::amber, tr("Rename"));
    m_delete = addCommandButton(CommandID::delete_, ColorPalette::rose, tr("Delete (move to Trash)"));
    m_copyAcross
        = addCommandButton(CommandID::copyAcross, ColorPalette::cyan, tr("Copy the selection to the other pane"));
    m_moveAcross
        = addCommandButton(CommandID::moveAcross, ColorPalette::teal, tr("Move the selection to the other pane"));
    addSeparator();

    // The list deduces a single type, so a signal added here must have the same signature as the
    // others.
    for (auto signal : { &PaneViewModel::selectionChanged, &PaneViewModel::itemsChanged,
             &PaneViewModel::currentURLChanged, &PaneViewModel::showingThisPCChanged })
        connect(&pane, signal, this, &PaneCommandBar::refresh);
    // Selecting another tab or changing a tab's panes can change which pane is opposite, so these
    // refresh too.
    connect(&tabs, &TabsModel::tabChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::selectedIDChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::tabsChanged, this, &PaneCommandBar::refresh);
    // Sets the first state; until this runs, buttons are shown regardless of availability and no
    // opposite pane is followed.
    refresh();
}

CommandButton *PaneCommandBar::addCommandButton(CommandID id, const QColor &color, const QString &help)
{
    CommandButton *button = addButton(Commands::title(id), Commands::symbol(id), color, help);
    // The identifier is captured, not a context, so the command acts on the state at the click.
    connect(button, &CommandButton::clicked, this, [this, id] { Commands::run(id, commandContext()); });
    // Being in this list is what makes refresh update a button; one made by addButton alone is
    // left untouched.
    m_commandButtons.append({ id, button });
    return button;
}

CommandContext PaneCommandBar::commandContext() const
{
    return { m_tabs, &m_view.vm() };
}

CommandButton *PaneCommandBar::addButton(
    const QString &title, const QString &systemImage, const QColor &color, const QString &help)
{
    auto *button = new CommandButton(title, systemImage, color, this);
    button->setToolTip(help);
    layout()->addWidget(button);
    return button;
}

void PaneCommandBar::addSeparator()
{
    auto *separator = new QFrame(this);
    separator->setFixedSize(1, separatorHeight);
    QColor line = palette().color(QPalette::WindowText);
    // The theme's text colour at 16 percent opacity: black text gives rgba(0, 0, 0, 0.16). It is
    // read once, when the separator is made.
    separator->setStyleSheet(
        QStringLiteral("background: rgba(%1, %2, %3, 0.16);").arg(line.red()).arg(line.green()).arg(line.blue()));
    layout()->addWidget(separator);
}

void PaneCommandBar::refresh()
{
    const CommandContext context = commandContext();
    for (const auto &[id, button] : std::as_const(m_commandButtons)) {
        // Availability decides whether the button is seen at all, enabling whether a visible one
        // can act.
        button->setVisible(Commands::isAvailable(id, context));
        button->setCommandEnabled(Commands::isEnabled(id, context));
    }
    const ExplorerTab *tab = m_tabs.tabOf(m_view.vm());
    const bool isLeft = tab && tab->leftPane() == &m_view.vm();
    // The arrow points towards the opposite pane: right from the left pane, left from the right
    // one. A pane without a tab also gets the left arrow.
    m_moveAcross->setSystemImage(isLeft ? QStringLiteral("arrow.right.square") : QStringLiteral("arrow.left.square"));
    followOtherPane();
}

// The other pane's folder decides whether Copy Across and Move Across can act: follow it.
void PaneCommandBar::followOtherPane()
{
    const ExplorerTab *tab = m_tabs.tabOf(m_view.vm());
    PaneViewModel *other = tab ? tab->otherPane(m_view.vm()) : nullptr;
    // Refresh runs often, and reconnecting each time would stack up connections, so that one
    // change triggered several refreshes.
    if (other == m_followedPane)
        return;
    // Without this, a pane that is no longer opposite would go on triggering refreshes.
    for (const QMetaObject::Connection &connection : std::as_const(m_otherPaneConnections))
        disconnect(connection);
    m_otherPaneConnections.clear();
    m_followedPane = other;
    if (!other)
        return;
    // A new contents revision counts because the folder there may have appeared or vanished while
    // its address stayed the same.
    for (auto signal : { &PaneViewModel::currentURLChanged, &PaneViewModel::showingThisPCChanged,
             &PaneViewModel::contentsRevisionChanged })
        m_otherPaneConnections << connect(other, signal, this, &PaneCommandBar::refresh);
}

#include "moc_PaneCommandBar.cpp"
