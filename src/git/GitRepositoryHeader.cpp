/*
 * Builds the header's widgets once and from then on only rewrites their texts and visibility from
 * the model's snapshot. Data comes in through snapshotChanged, which runs showSnapshot(); the
 * refresh button goes the other way and calls the model. The widgets are children of the header,
 * which deletes them, but the model is held by reference and must outlive it. The order in which
 * widgets join the row is their order on screen.
 */
#include "git/GitRepositoryHeader.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"
#include "platform/NativeNames.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int headerSymbolSize = 22;
} // namespace

GitRepositoryHeader::GitRepositoryHeader(
    GitToolsModel &model, std::function<void()> confirmAbortOperation, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(16, 16, 16, 16);
    m_row->setSpacing(10);
    m_row->addWidget(
        GitViewParts::symbol(QStringLiteral("arrow.triangle.branch"), headerSymbolSize, ColorPalette::cyan, this));

    auto *summary = new QVBoxLayout;
    summary->setSpacing(2);
    auto *branchRow = new QHBoxLayout;
    branchRow->setSpacing(7);
    m_branch = SheetParts::label({}, TextStyle::headline, QFont::DemiBold, false, this);
    m_upstream = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, this);
    m_ahead = new GitSymbolLabel(QStringLiteral("arrow.up"), ColorPalette::green, TextStyle::caption, this);
    m_behind = new GitSymbolLabel(QStringLiteral("arrow.down"), ColorPalette::amber, TextStyle::caption, this);
    branchRow->addWidget(m_branch);
    branchRow->addWidget(m_upstream);
    branchRow->addWidget(m_ahead);
    branchRow->addWidget(m_behind);
    // Takes the spare width, so the labels stay together at the left.
    branchRow->addStretch(1);
    summary->addLayout(branchRow);
    // Elided in the middle, so the path's start and its last folders stay readable; the tooltip
    // holds the whole path.
    m_path = new GitElidedLabel(Qt::ElideMiddle, this);
    m_path->setFont(TextStyles::font(TextStyle::caption));
    m_path->setForegroundRole(QPalette::PlaceholderText);
    summary->addWidget(m_path);
    // The only part of the row that stretches: it pushes what follows to the right edge.
    m_row->addLayout(summary, 1);

    // Has no text yet; showSnapshot() gives it one when an operation is in progress.
    m_operation = GitViewParts::button({}, this);
    ThemedTints::text(*m_operation, ColorPalette::rose);
    // The click only calls the function, of which the lambda keeps its own copy. It must not be
    // empty: calling an empty std::function throws.
    connect(m_operation, &QPushButton::clicked, this, [confirmAbortOperation] { confirmAbortOperation(); });
    m_row->addWidget(m_operation);
    m_conflicts = new GitSymbolLabel(
        QStringLiteral("exclamationmark.triangle.fill"), ColorPalette::rose, TextStyle::caption, this);
    m_row->addWidget(m_conflicts);
    m_changes = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, this);
    m_row->addWidget(m_changes);

    m_refresh = new QPushButton(tr("Refresh"), this);
    ThemedTints::symbol(*m_refresh, QStringLiteral("arrow.clockwise"), QPalette::ButtonText);
    // In a dialog, Return could otherwise press this button.
    m_refresh->setAutoDefault(false);
    connect(m_refresh, &QPushButton::clicked, &m_model, &GitToolsModel::refresh);
    m_row->addWidget(m_refresh);

    connect(&m_model, &GitToolsModel::snapshotChanged, this, &GitRepositoryHeader::showSnapshot);
    connect(&m_model, &GitToolsModel::isWorkingChanged, this, [this] { m_refresh->setEnabled(!m_model.isWorking()); });
    // The signal tells only of later changes, so the present state is taken over by hand, as is
    // the snapshot below.
    m_refresh->setEnabled(!m_model.isWorking());
    showSnapshot();
}

void GitRepositoryHeader::showSnapshot()
{
    const std::optional<GitRepositorySnapshot> &snapshot = m_model.snapshot();
    // Without a snapshot the widgets keep what they last showed.
    if (!snapshot)
        return;
    // Names from the repository are plain text.
    m_branch->setText(snapshot->branch());
    m_upstream->setText(snapshot->upstream().value_or(QString()));
    m_upstream->setVisible(snapshot->upstream().has_value());
    m_ahead->setText(QString::number(snapshot->aheadCount()));
    // A count of zero is hidden: 2 ahead and 0 behind shows the up arrow with "2" alone.
    m_ahead->setVisible(snapshot->aheadCount() > 0);
    m_behind->setText(QString::number(snapshot->behindCount()));
    m_behind->setVisible(snapshot->behindCount() > 0);
    // For display only: undecodable bytes are replaced, so this text may not lead back to the
    // folder.
    const QString root = NativeNames::displayed(snapshot->rootPath());
    m_path->setFullText(root);
    m_path->setToolTip(plainToolTip(root));

    const qsizetype conflicts = snapshot->conflictedChanges().size();
    // Without an operation the old title stays on the button, which is hidden next.
    if (snapshot->operation())
        m_operation->setText(gitRepositoryOperationTitle(*snapshot->operation()));
    m_operation->setVisible(snapshot->operation().has_value());
    m_conflicts->setText(tr("%n conflict(s)", nullptr, int(conflicts)));
    // The operation's button takes precedence: 3 conflicts during a merge show the button and not
    // the count.
    m_conflicts->setVisible(!snapshot->operation() && conflicts > 0);
    // Conflicted files are among the changes: 5 changes of which 2 conflict still count as 5.
    m_changes->setText(tr("%n change(s)", nullptr, int(snapshot->changes().size())));
}

#include "moc_GitRepositoryHeader.cpp"
