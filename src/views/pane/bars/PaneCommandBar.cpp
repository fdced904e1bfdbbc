/*
 * Builds a pane's row of command buttons and keeps their state in step with the pane. Command
 * buttons look up their title, symbol, availability and action in the command table by id, while
 * menu buttons hand their content to fill functions. Signals from the pane, the tabs and the pane
 * on the other side lead to one refresh, which recomputes the whole bar instead of tracking what
 * changed. That refresh also decides which other pane to listen to, so the connections follow
 * changes of tab or layout.
 */
#include "views/pane/bars/PaneCommandBar.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "commands/Commands.h"
#include "git/GitRepositorySnapshot.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/IconButtonStyle.h"
#include "views/panels/FlowLayout.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>

namespace {
constexpr int itemSpacing = 10;
constexpr int rowSpacing = 6;
constexpr int separatorHeight = 32;
constexpr int detailsSymbolSize = 18;
constexpr int detailsFrame = 30;
} // namespace

PaneCommandBar::PaneCommandBar(FilePaneView &view, TabsModel &tabs, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_tabs(tabs)
{
    auto *layout = new FlowLayout(itemSpacing, rowSpacing, this);
    layout->setContentsMargins(0, 0, 0, 0);
    PaneViewModel &pane = view.vm();

    // The order of these calls is the order on screen, since each one appends its widget to the
    // flow layout.
    m_new = addMenu(
        tr("New"), QStringLiteral("plus"), ColorPalette::blue, tr("New folder / tab"), PaneMenus::fillNewMenu);
    m_newMenu = m_new->menu();
    addSeparator();

    m_cut = addCommandButton(CommandID::cut, ColorPalette::purple, tr("Cut"));
    m_copy = addCommandButton(CommandID::copy, ColorPalette::blue, tr("Copy"));
    m_paste = addCommandButton(CommandID::paste, ColorPalette::green, tr("Paste"));
    m_rename = addCommandButton(CommandID::rename, ColorPalette::amber, tr("Rename"));
    m_uninstall = addCommandButton(
        CommandID::uninstallApps, ColorPalette::rose, tr("Uninstall selected app (move its app file to Trash)"));
    m_delete = addCommandButton(CommandID::delete_, ColorPalette::rose, tr("Delete (move to Trash)"));
    m_copyAcross
        = addCommandButton(CommandID::copyAcross, ColorPalette::cyan, tr("Copy the selection to the other pane"));
    m_moveAcross
        = addCommandButton(CommandID::moveAcross, ColorPalette::teal, tr("Move the selection to the other pane"));
    m_upload = addCommandButton(
        CommandID::uploadToSFTP, ColorPalette::teal, tr("Upload files or folders to this SFTP folder"), tr("Upload"));
    m_terminal = addCommandButton(CommandID::openSFTPTerminal, ColorPalette::teal,
        tr("Open an SSH terminal in this SFTP folder"), tr("Terminal"));
    // The menu buttons are not in the command list that the refresh loops over, so their
    // visibility and enabled state are set there by name.
    m_sftp = addMenu(tr("SFTP"), QStringLiteral("server.rack"), ColorPalette::teal,
        tr("Upload, sync, PHP tools and terminal for this SFTP folder"), PaneMenus::fillSFTPMenu);
    m_move = addMenu(tr("Move"), QStringLiteral("arrow.right.square.fill"), ColorPalette::teal,
        tr("Quick Move selected files or folders"), PaneMenus::fillMoveMenu);
    addSeparator();
    m_utilities = addMenu(tr("Utilities"), QStringLiteral("chart.bar.doc.horizontal"), ColorPalette::cyan,
        tr("Analyze storage, inspect archives, compare folders or find duplicates"), PaneMenus::fillUtilitiesMenu);
    // Created without a tooltip because the text depends on the repository; the refresh supplies
    // it. The same goes for Share below.
    m_git = addCommandButton(CommandID::showGitTools, ColorPalette::green, {});
    m_more = addMenu(tr("More"), QStringLiteral("ellipsis"), palette().color(QPalette::PlaceholderText), {},
        PaneMenus::fillMoreMenu);
    addDetailsToggle();
    m_share
        = addMenu(tr("Share"), QStringLiteral("square.and.arrow.up"), ColorPalette::cyan, {}, PaneMenus::fillShareMenu);

    for (auto signal : { &PaneViewModel::selectionChanged, &PaneViewModel::currentURLChanged,
             &PaneViewModel::showingThisPCChanged, &PaneViewModel::gitSnapshotChanged })
        connect(&pane, signal, this, &PaneCommandBar::refresh);
    // A re-sort shows the same items with the same selection, so no command changes; asking each
    // again would list every selected item several times.
    connect(&pane, &PaneViewModel::itemsChanged, this, [this] {
        if (m_view.vm().previousRows().isEmpty())
            refresh();
    });
    connect(&tabs, &TabsModel::tabChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::selectedIDChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::tabsChanged, this, &PaneCommandBar::refresh);
    // Runs last because it uses the buttons created above without checking them for null. It also
    // makes the first connection to the other pane.
    refresh();
}

CommandButton *PaneCommandBar::addCommandButton(
    CommandID id, const QColor &color, const QString &help, const QString &title)
{
    CommandButton *button = addButton(title.isEmpty() ? Commands::title(id) : title, Commands::symbol(id), color, help);
    // Only the id is captured. The context is fetched at the click, so the command acts on the
    // selection and folder of that moment, not on those at construction.
    connect(button, &CommandButton::clicked, this, [this, id] { Commands::run(id, commandContext()); });
    // Being in this list is what makes the refresh show, hide and enable the button; a command
    // button left out of it would keep its initial state.
    m_commandButtons.append({ id, button });
    return button;
}

CommandContext PaneCommandBar::commandContext() const
{
    return m_view.commandContext();
}

// `fill` is a plain function pointer, which allows the comparison with the Move menu's function
// below; a capturing lambda could not be passed here. It runs repeatedly on the same menu object,
// so it has to cope with the entries of its previous run.
CommandButton *PaneCommandBar::addMenu(const QString &title, const QString &systemImage, const QColor &color,
    const QString &help, void (*fill)(QMenu &, FilePaneView &))
{
    CommandButton *button = addButton(title, systemImage, color, help);
    auto *menu = new QMenu(button);
    // The signal comes just before the menu is shown, so its entries match the pane's state at
    // that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, fill] { fill(*menu, m_view); });
    // Filled once now too, so that what it offers can be read before it first opens; not the Move
    // menu, which looks its folders up on the disk afresh each time it opens.
    if (fill != &PaneMenus::fillMoveMenu)
        fill(*menu, m_view);
    button->setMenu(menu);
    // Opens the menu on a plain press, with no delay and no separate arrow area.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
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
    separator->setStyleSheet(
        QStringLiteral("background: rgba(%1, %2, %3, 0.16);").arg(line.red()).arg(line.green()).arg(line.blue()));
    layout()->addWidget(separator);
}

void PaneCommandBar::refresh()
{
    // One context serves the whole pass, so the buttons are judged against the same state.
    const CommandContext context = commandContext();
    for (const auto &[id, button] : std::as_const(m_commandButtons)) {
        // Availability decides whether the button takes up room in the bar at all, the enabled
        // state only whether it is dimmed.
        button->setVisible(Commands::isAvailable(id, context));
        button->setCommandEnabled(Commands::isEnabled(id, context));
    }
    const PaneViewModel &pane = m_view.vm();
    const bool hasSelection = pane.hasSelection();
    // From here on come the buttons whose state the command table does not decide. In a remote
    // folder with a selection, for example, Move is enabled and SFTP is shown, while Utilities and
    // Share are disabled.
    m_move->setCommandEnabled(hasSelection);
    m_sftp->setVisible(pane.isRemoteLocation());
    m_utilities->setCommandEnabled(!pane.isRemoteLocation());
    m_share->setCommandEnabled(hasSelection && !pane.isRemoteLocation());
    m_share->setToolTip(pane.isRemoteLocation() ? tr("Download remote files before sharing")
                                                : tr("Share by email, or copy the files for another program"));
    // The branch is the repository's own text: shown as written.
    const std::optional<GitRepositorySnapshot> &git = pane.gitSnapshot();
    m_git->setToolTip(
        plainToolTip(git ? tr("Git Tools — ") + git->branch() : tr("Git Tools — initialize or clone a repository")));
    // The tab lookup can yield null, in which case the pane counts as not being on the left and
    // the arrow points left.
    const ExplorerTab *tab = m_tabs.tabOf(m_view.vm());
    const bool isLeft = tab && tab->leftPane() == &m_view.vm();
    // The arrow points at the destination: right from the left pane, left from the right one.
    m_moveAcross->setSystemImage(isLeft ? QStringLiteral("arrow.right.square") : QStringLiteral("arrow.left.square"));
    // Called on each refresh because a tab change may have put a different pane on the other side.
    followOtherPane();
}

void PaneCommandBar::addDetailsToggle()
{
    m_details = new QToolButton(this);
    m_details->setStyle(IconButtonStyle::shared());
    m_details->setAutoRaise(true);
    m_details->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_details->setIconSize(QSize(detailsSymbolSize, detailsSymbolSize));
    m_details->setFixedSize(detailsFrame, detailsFrame);
    layout()->addWidget(m_details);
    connect(m_details, &QToolButton::clicked, this,
        [this] { Commands::run(CommandID::toggleInfoPanel, commandContext()); });
    // The toggle has its own handler, as the general refresh does not touch it. The call after
    // this line sets its first symbol and label, which the button does not have until then.
    connect(&m_view.vm(), &PaneViewModel::showInfoPanelChanged, this, &PaneCommandBar::showDetailsState);
    showDetailsState();
}

// The symbol and label describe what a click would do, not the current state: with the column
// shown, the button offers to hide it.
void PaneCommandBar::showDetailsState()
{
    const bool shown = m_view.vm().showInfoPanel();
    ThemedTints::symbol(*m_details, shown ? QStringLiteral("xmark.circle.fill") : QStringLiteral("info.circle"),
        shown ? ColorPalette::rose : ColorPalette::cyan);
    const QString label = shown ? tr("Hide Details") : tr("Show Details");
    m_details->setText(label);
    m_details->setAccessibleName(label);
    m_details->setToolTip(label);
}

// The other pane's folder decides whether Copy Across and Move Across can act: follow it.
void PaneCommandBar::followOtherPane()
{
    const ExplorerTab *tab = m_tabs.tabOf(m_view.vm());
    PaneViewModel *other = tab ? tab->otherPane(m_view.vm()) : nullptr;
    // Refreshes are frequent and mostly find the same pane, so the existing connections are kept.
    // This also ends the cycle in which a signal from the other pane causes a refresh that comes
    // back here.
    if (other == m_followedPane)
        return;
    // Without this, the pane left behind would go on refreshing the bar, and returning to it later
    // would connect it a second time.
    for (const QMetaObject::Connection &connection : std::as_const(m_otherPaneConnections))
        disconnect(connection);
    m_otherPaneConnections.clear();
    // Held through a QPointer, which turns null when the pane is destroyed, so a new pane at the
    // same address is not mistaken for the one already followed.
    m_followedPane = other;
    if (!other)
        return;
    for (auto signal : { &PaneViewModel::currentURLChanged, &PaneViewModel::showingThisPCChanged,
             &PaneViewModel::contentsRevisionChanged })
        m_otherPaneConnections << connect(other, signal, this, &PaneCommandBar::refresh);
}

#include "moc_PaneCommandBar.cpp"
