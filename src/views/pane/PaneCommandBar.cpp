#include "views/pane/PaneCommandBar.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "core/ExplorerTab.h"
#include "core/TabsModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/CommandButton.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/NewFileTemplate.h"
#include "views/pane/OtherPane.h"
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
    auto *layout = new FlowLayout(itemSpacing, rowSpacing, this);
    layout->setContentsMargins(0, 0, 0, 0);
    PaneViewModel &pane = view.vm();

    m_new = addButton(tr("New"), QStringLiteral("plus"), ColorPalette::blue, tr("New folder / tab"));
    m_newMenu = new QMenu(m_new);
    const QColor menuSymbol = palette().color(QPalette::WindowText);
    m_newMenu->addAction(Symbols::icon(QStringLiteral("folder.fill"), menuSymbol), tr("Folder"), &view,
        &FilePaneView::beginNewFolder);
    QMenu *files = m_newMenu->addMenu(Symbols::icon(QStringLiteral("doc"), menuSymbol), tr("File"));
    for (NewFileTemplate kind : NewFileTemplates::allCases()) {
        files->addAction(Symbols::icon(NewFileTemplates::systemImage(kind), menuSymbol), NewFileTemplates::title(kind),
            &view, [&view, kind] { view.beginNewFile(kind); });
    }
    m_newMenu->addSeparator();
    m_newMenu->addAction(Symbols::icon(QStringLiteral("plus"), menuSymbol), tr("Tab"), &tabs, &TabsModel::newTab);
    m_new->setMenu(m_newMenu);
    m_new->setPopupMode(QToolButton::InstantPopup);
    addSeparator();

    m_cut = addButton(tr("Cut"), QStringLiteral("scissors"), ColorPalette::purple, tr("Cut"));
    connect(m_cut, &CommandButton::clicked, &pane, &PaneViewModel::cutSelection);
    m_copy = addButton(tr("Copy"), QStringLiteral("doc.on.doc"), ColorPalette::blue, tr("Copy"));
    connect(m_copy, &CommandButton::clicked, &pane, &PaneViewModel::copySelection);
    m_paste = addButton(tr("Paste"), QStringLiteral("doc.on.clipboard"), ColorPalette::green, tr("Paste"));
    connect(m_paste, &CommandButton::clicked, &pane, &PaneViewModel::paste);
    m_rename = addButton(tr("Rename"), QStringLiteral("pencil"), ColorPalette::amber, tr("Rename"));
    connect(m_rename, &CommandButton::clicked, &view, &FilePaneView::beginRename);
    m_delete = addButton(tr("Delete"), QStringLiteral("trash"), ColorPalette::rose, tr("Delete (move to Trash)"));
    connect(m_delete, &CommandButton::clicked, &pane, &PaneViewModel::deleteSelection);
    m_copyAcross = addButton(tr("Copy Across"), QStringLiteral("doc.on.doc.fill"), ColorPalette::cyan,
        tr("Copy the selection to the other pane"));
    connect(m_copyAcross, &CommandButton::clicked, &view, &FilePaneView::copyAcross);
    m_moveAcross = addButton(tr("Move Across"), QStringLiteral("arrow.right.square"), ColorPalette::teal,
        tr("Move the selection to the other pane"));
    connect(m_moveAcross, &CommandButton::clicked, &view, &FilePaneView::moveAcross);
    addSeparator();

    for (auto signal : { &PaneViewModel::selectionChanged, &PaneViewModel::itemsChanged,
             &PaneViewModel::currentURLChanged, &PaneViewModel::showingThisPCChanged })
        connect(&pane, signal, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::tabChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::selectedIDChanged, this, &PaneCommandBar::refresh);
    connect(&tabs, &TabsModel::tabsChanged, this, &PaneCommandBar::refresh);
    refresh();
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
    separator->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 0.16);")
                                 .arg(line.red())
                                 .arg(line.green())
                                 .arg(line.blue()));
    layout()->addWidget(separator);
}

void PaneCommandBar::refresh()
{
    const PaneViewModel &pane = m_view.vm();
    const bool hasSelection = !pane.selection().isEmpty();
    m_cut->setCommandEnabled(hasSelection);
    m_copy->setCommandEnabled(hasSelection);
    m_rename->setCommandEnabled(pane.selection().size() == 1);
    m_delete->setCommandEnabled(hasSelection);

    const ExplorerTab *tab = m_tabs.selectedTab();
    const bool dual = tab && tab->dualPane();
    const bool canCross = hasSelection && otherPaneDestination(m_tabs, pane).has_value();
    m_copyAcross->setVisible(dual);
    m_moveAcross->setVisible(dual);
    m_copyAcross->setCommandEnabled(canCross);
    m_moveAcross->setCommandEnabled(canCross);
    const bool isLeft = tab && tab->leftPane() == &pane;
    m_moveAcross->setSystemImage(isLeft ? QStringLiteral("arrow.right.square") : QStringLiteral("arrow.left.square"));
    followOtherPane();
}

// The other pane's folder decides whether Copy Across and Move Across can act: follow it.
void PaneCommandBar::followOtherPane()
{
    PaneViewModel *other = otherPane(m_tabs, m_view.vm());
    if (other == m_followedPane)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_otherPaneConnections))
        disconnect(connection);
    m_otherPaneConnections.clear();
    m_followedPane = other;
    if (!other)
        return;
    for (auto signal : { &PaneViewModel::currentURLChanged, &PaneViewModel::showingThisPCChanged,
             &PaneViewModel::contentsRevisionChanged })
        m_otherPaneConnections << connect(other, signal, this, &PaneCommandBar::refresh);
}

#include "moc_PaneCommandBar.cpp"
