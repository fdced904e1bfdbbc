/*
 * Shows the store's workspaces as a list of rows and passes the user's clicks back to the store.
 * The pane keeps no copy of the list: each click calls the store, whose workspacesChanged signal
 * makes the pane build its rows afresh. That signal can arrive while a row's own button is still
 * handling its click, which decides how old rows are taken down. The store is held by reference
 * and has to outlive the pane.
 */
#include "storage/WorkspacePane.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "storage/StorageViewParts.h"
#include "storage/WorkspaceStore.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int workspaceSymbolSize = 20;

// A stored folder text as the user reads it: a local folder as its path, a server folder as its
// address.
QString shownFolder(const QString &text)
{
    const QUrl url(text);
    return url.isValid() ? url.toDisplayString(QUrl::PreferLocalFile) : text;
}

} // namespace

WorkspacePane::WorkspacePane(WorkspaceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new RoundedPanel(0, this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 16, 16, 16);
    barRow->setSpacing(10);
    m_name = new QLineEdit(bar);
    m_name->setPlaceholderText(tr("Workspace name"));
    barRow->addWidget(m_name, 1);
    m_save = new QPushButton(tr("Save Current Workspace"), bar);
    m_save->setDefault(true);
    connect(m_name, &QLineEdit::textChanged, this, &WorkspacePane::showSaveState);
    // In a dialog the same Enter can also reach the default button. The first click clears the
    // field, which disables the button, so the workspace is not saved twice.
    connect(m_name, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_name->text().trimmed().isEmpty())
            return;
        m_store.saveCurrent(m_name->text());
        // Clearing emits textChanged, and showSaveState() then disables the button.
        m_name->clear();
    });
    barRow->addWidget(m_save);
    layout->addWidget(bar);
    layout->addWidget(SheetParts::divider(this));

    m_states = new QStackedWidget(this);
    m_empty = new StorageEmptyState(tr("No Saved Workspaces"), QStringLiteral("rectangle.3.group"),
        tr("Save the active tab, its folders and the dual-pane layout for one-click reuse."), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(16, 8, 16, 8);
    m_rows->setSpacing(6);
    scroll->setWidget(m_list);
    // The window's background shows through (setWidget turns filling on).
    m_list->setAutoFillBackground(false);
    // The order matters: showWorkspaces() picks the list as page 1, so the empty state has to be
    // page 0.
    m_states->addWidget(m_empty);
    m_states->addWidget(scroll);
    layout->addWidget(m_states, 1);

    connect(&m_store, &WorkspaceStore::workspacesChanged, this, &WorkspacePane::showWorkspaces);
    // The signals only tell of later changes, so both states are shown once by hand, after the
    // widgets they touch exist.
    showWorkspaces();
    showSaveState();
}

bool WorkspacePane::showsEmptyState() const
{
    return m_states->currentWidget() == m_empty;
}

QList<QPushButton *> WorkspacePane::openButtons() const
{
    // The object name is the search key, so it has to match the one set in showWorkspaces(). Rows
    // being deleted are no longer under `m_list` and are not found.
    return m_list->findChildren<QPushButton *>(QStringLiteral("open"));
}

QList<QPushButton *> WorkspacePane::deleteButtons() const
{
    return m_list->findChildren<QPushButton *>(QStringLiteral("delete"));
}

void WorkspacePane::showSaveState()
{
    // The same trimmed test as in the store: a name of spaces alone leaves the button disabled.
    m_save->setEnabled(!m_name->text().trimmed().isEmpty());
}

void WorkspacePane::showWorkspaces()
{
    // A row may be the one whose button is still delivering its click: it leaves the list at
    // once and is deleted once that is over.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // The closing stretch is an item without a widget; only the item itself is deleted then.
        // takeAt() hands over the item, so it has to be deleted here in either case.
        if (QWidget *row = item->widget()) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        delete item;
    }
    for (const SavedWorkspace &workspace : m_store.workspaces()) {
        auto *row = new QWidget(m_list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(12);
        line->addWidget(StorageViewParts::symbol(
            workspace.dualPane ? QStringLiteral("rectangle.split.2x1") : QStringLiteral("rectangle"),
            workspaceSymbolSize, ColorPalette::indigo, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel *name = SheetParts::label(workspace.name, TextStyle::headline, QFont::DemiBold, false, row);
        name->setObjectName(QStringLiteral("name"));
        texts->addWidget(name);
        auto *folders = new ElidedLabel(Qt::ElideMiddle, row);
        folders->setObjectName(QStringLiteral("folders"));
        folders->setFont(TextStyles::font(TextStyle::caption));
        folders->setForegroundRole(QPalette::PlaceholderText);
        folders->setText(
            shownFolder(workspace.leftPath) + QStringLiteral("  \u2192  ") + shownFolder(workspace.rightPath));
        texts->addWidget(folders);
        line->addLayout(texts, 1);
        auto *open = new QPushButton(tr("Open"), row);
        open->setObjectName(QStringLiteral("open"));
        open->setAutoDefault(false);
        // Captures a copy of the workspace, as the loop's reference points into the store's list,
        // which may change before the click.
        connect(open, &QPushButton::clicked, this, [this, workspace] { m_store.open(workspace); });
        line->addWidget(open);
        auto *remove = new QPushButton(row);
        ThemedTints::symbol(*remove, QStringLiteral("trash"), ColorPalette::rose);
        remove->setObjectName(QStringLiteral("delete"));
        remove->setAccessibleName(tr("Delete"));
        remove->setToolTip(tr("Delete"));
        remove->setAutoDefault(false);
        // Copied for the same reason. Removing rebuilds the rows during this click; since the old
        // row is deleted later, the captured id stays alive until the store's remove() has
        // returned.
        const QUuid id = workspace.id;
        connect(remove, &QPushButton::clicked, this, [this, id] { m_store.remove(id); });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    // Takes the spare height, so that a few rows stay at the top instead of spreading out.
    m_rows->addStretch(1);
    m_states->setCurrentWidget(m_store.workspaces().isEmpty() ? m_empty : m_states->widget(1));
}
