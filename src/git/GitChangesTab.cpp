/*
 * Shows the changed files beside their diff, with the commit row below, and passes the user's
 * actions to the model. The constructor builds the three areas, connects the model's signals to
 * them and then fills them once by hand, since signals report only later changes. Selection runs
 * in a loop: a click goes through takeSelectionFromList to the model, whose selectionChanged leads
 * back to showSelection and requests the diff. The m_showingSelection flag keeps rows selected by
 * the code from being read as a click.
 */
#include "git/GitChangesTab.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "git/GitListSelection.h"
#include "git/GitRecordRowDelegate.h"
#include "git/GitStatusBadge.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"
#include "platform/NativeNames.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Used both as the inset at each end of a row and as the gap between badge, path and "Staged".
constexpr int changeRowSpacing = 8;
constexpr int changeRowPadding = 4;
constexpr int changesColumnMinimum = 310;
constexpr int changesColumnIdeal = 370;
constexpr int diffColumnMinimum = 420;
constexpr int commitLinesMinimum = 2;
constexpr int commitLinesMaximum = 4;

// The model's selection is a set of paths, so the key has to be the path itself: rowOf and key
// translate between the two.
QString changeKey(const GitFileChange &change)
{
    return change.path;
}

// One row: the full badge, the path on one line, and "Staged" in green at the right.
class GitChangeRowDelegate : public GitRecordRowDelegate<GitFileChange> {
public:
    using GitRecordRowDelegate::GitRecordRowDelegate;

    // The taller of badge and text line decides the height, with padding above and below: a 20
    // pixel badge beside 17 pixel text gives 20 + 2 * 4 = 28.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GitFileChange change = record(index);
        const int badge = GitStatusBadge { change, false }.sizeHint(option.font).height();
        return { changesColumnMinimum, std::max(badge, option.fontMetrics.height()) + 2 * changeRowPadding };
    }

    // Builds the same badge and area that paintRecord draws, so the tooltip answers exactly over
    // the painted badge. Whatever the badge does not handle goes to Qt's default.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        const GitFileChange change = record(index);
        const GitStatusBadge badge { change, false };
        const QRect content = option.rect.adjusted(changeRowSpacing, 0, -changeRowSpacing, 0);
        if (event->type() == QEvent::ToolTip
            && badge.showToolTip(event, view->viewport(), badgeArea(badge, content, option.font)))
            return true;
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    // Works inward from both ends, and the path gets what is left. In a row 310 wide starting at
    // 0, the content spans 8 to 301; a badge 60 wide puts the path's left at 76, and a "Staged" 40
    // wide moves its right limit to 253, leaving 177 pixels.
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option, const GitFileChange &change,
        const Colors &colors) const override
    {
        const GitStatusBadge badge { change, false };
        const QRect content = option.rect.adjusted(changeRowSpacing, 0, -changeRowSpacing, 0);
        const QRect badgeRect = badgeArea(badge, content, option.font);
        badge.paint(painter, badgeRect, option.font, colors.background);

        int right = content.right();
        painter->save();
        if (change.isStaged()) {
            const QFont staged = TextStyles::font(TextStyle::caption2);
            const QString text = GitChangesTab::tr("Staged");
            const int width = QFontMetrics(staged).horizontalAdvance(text);
            painter->setFont(staged);
            painter->setPen(ReadableColors::on(ColorPalette::green, colors.background));
            painter->drawText(
                QRect(right - width, content.top(), width, content.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            right -= width + changeRowSpacing;
        }
        painter->setFont(option.font);
        painter->setPen(colors.text);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 before the gap.
        const int left = badgeRect.right() + 1 + changeRowSpacing;
        const QString path
            = option.fontMetrics.elidedText(NativeNames::displayed(change.path), Qt::ElideMiddle, right - left);
        painter->drawText(
            QRect(left, content.top(), right - left, content.height()), Qt::AlignVCenter | Qt::AlignLeft, path);
        painter->restore();
    }

private:
    static QRect badgeArea(const GitStatusBadge &badge, const QRect &content, const QFont &font)
    {
        return QRect(content.left(), content.top(), badge.sizeHint(font).width(), content.height());
    }
};

} // namespace

// The build methods must run before the connections and the first fill, which use the widgets they
// create; m_rows exists even earlier because the list is built on it.
GitChangesTab::GitChangesTab(GitToolsModel &model, std::function<void()> confirmDiscard, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_confirmDiscard(std::move(confirmDiscard))
    , m_rows(new GitRecordListModel<GitFileChange>(changeKey, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildChangesColumn());
    split->addWidget(buildDiffColumn());
    // Only the diff column has a stretch factor, so it takes the extra width when the window
    // grows.
    split->setStretchFactor(1, 1);
    split->setSizes({ changesColumnIdeal, diffColumnMinimum });
    stack->addWidget(split, 1);
    stack->addWidget(SheetParts::divider(this));
    stack->addWidget(buildCommitRow());

    connect(&m_model, &GitToolsModel::snapshotChanged, this, &GitChangesTab::showChanges);
    connect(&m_model, &GitToolsModel::selectionChanged, this, [this] {
        showSelection();
        m_model.loadDiff();
    });
    connect(&m_model, &GitToolsModel::diffTextChanged, this, [this] { m_diff->setPlainText(m_model.diffText()); });
    // updateControls reads everything afresh from the model, so one slot serves all four signals.
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::selectionChanged,
             &GitToolsModel::snapshotChanged, &GitToolsModel::commitMessageChanged })
        connect(&m_model, signal, this, &GitChangesTab::updateControls);
    showChanges();
    m_diff->setPlainText(m_model.diffText());
    updateControls();
}

QWidget *GitChangesTab::buildChangesColumn()
{
    auto *column = new QWidget(this);
    column->setMinimumWidth(changesColumnMinimum);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_busy = GitViewParts::busyIndicator(column);
    stack->addLayout(GitViewParts::titleRow(tr("Changes"), QMargins(14, 10, 14, 10), { m_busy }, column));

    m_list = recordList<GitChangeRowDelegate>(m_rows, GitRowHeights::uniform, column);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // A view gets a new selection model when its model is set, so this connection holds only while
    // the list keeps m_rows.
    connect(
        m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &GitChangesTab::takeSelectionFromList);
    stack->addWidget(m_list, 1);

    m_stage = GitViewParts::button(tr("Stage"), column);
    m_unstage = GitViewParts::button(tr("Unstage"), column);
    m_discard = GitViewParts::destructiveButton(tr("Discard"), column);
    connect(m_stage, &QPushButton::clicked, &m_model, &GitToolsModel::stageSelection);
    connect(m_unstage, &QPushButton::clicked, &m_model, &GitToolsModel::unstageSelection);
    connect(m_discard, &QPushButton::clicked, this, [this] { m_confirmDiscard(); });
    stack->addLayout(GitViewParts::actionsRow({ m_stage, m_unstage, m_discard }, 12));
    return column;
}

QWidget *GitChangesTab::buildDiffColumn()
{
    auto *column = new QWidget(this);
    column->setMinimumWidth(diffColumnMinimum);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QLabel *title = SheetParts::label(tr("Diff"), TextStyle::headline, QFont::DemiBold, false, column);
    title->setContentsMargins(14, 14, 14, 14);
    stack->addWidget(title);
    stack->addWidget(SheetParts::divider(column));
    m_diff = new QPlainTextEdit(column);
    m_diff->setReadOnly(true);
    m_diff->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_diff->setFont(GitViewParts::monospacedFont(TextStyle::caption));
    m_diff->setFrameShape(QFrame::NoFrame);
    m_diff->document()->setDocumentMargin(14);
    // Has to follow setReadOnly, which resets these flags; keyboard selection would be lost the
    // other way round.
    m_diff->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stack->addWidget(m_diff, 1);
    return column;
}

QWidget *GitChangesTab::buildCommitRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    m_message = new QPlainTextEdit(row);
    m_message->setPlaceholderText(tr("Commit message"));
    m_message->setTabChangesFocus(true);
    const int line = m_message->fontMetrics().lineSpacing();
    const int frame = 2 * (m_message->frameWidth() + int(m_message->document()->documentMargin()));
    m_message->setMinimumHeight(commitLinesMinimum * line + frame);
    m_message->setMaximumHeight(commitLinesMaximum * line + frame);
    // Grows with its lines, between two and four.
    connect(m_message->document(), &QTextDocument::blockCountChanged, m_message, [this, line, frame](int lines) {
        // Blocks end at line breaks, so a long line that merely wraps counts once.
        m_message->setFixedHeight(std::clamp(lines, commitLinesMinimum, commitLinesMaximum) * line + frame);
    });
    // The handler above runs only when the block count changes, so the starting height is set
    // here, before bindText can put text into the editor and resize it.
    m_message->setFixedHeight(commitLinesMinimum * line + frame);
    GitViewParts::bindText(m_message, m_model, &GitToolsModel::commitMessage, &GitToolsModel::setCommitMessage,
        &GitToolsModel::commitMessageChanged);
    layout->addWidget(m_message, 1);
    m_commit = GitViewParts::prominentButton(tr("Commit"), row);
    connect(m_commit, &QPushButton::clicked, &m_model, &GitToolsModel::commit);
    layout->addWidget(m_commit);
    return row;
}

// Records go in first, because showSelection looks up its rows among them.
void GitChangesTab::showChanges()
{
    m_rows->setRecords(m_model.changes());
    showSelection();
}

// The model's set of paths, drawn as ranges of rows.
void GitChangesTab::showSelection()
{
    QList<int> rows;
    for (const QString &path : m_model.selection()) {
        // A selected path without a row is skipped here but stays in the model's set.
        if (const int row = m_rows->rowOf(path); row >= 0)
            rows.append(row);
    }
    // The loop below joins neighbours only in ascending order: rows 2, 3, 4 and 7 become the
    // ranges 2 to 4 and 7 to 7.
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype last = first;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        selection.select(m_rows->index(rows.at(first)), m_rows->index(rows.at(last)));
        first = last + 1;
    }
    // select() emits selectionChanged before it returns. Without the flag, takeSelectionFromList
    // would write the drawn rows back to the model and drop the paths that have no row.
    m_showingSelection = true;
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

void GitChangesTab::takeSelectionFromList()
{
    // Neither selecting from code nor updating the rows is a choice of the user, so the model's
    // set is left alone in both cases.
    if (m_showingSelection || m_rows->isUpdating())
        return;
    QSet<QString> paths;
    for (const QItemSelectionRange &range : m_list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            paths.insert(m_rows->key(row));
    }
    m_model.setSelection(paths);
}

// While the model is working, all four action buttons are off, whatever the selection or message
// would allow.
void GitChangesTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    m_busy->setVisible(!idle);
    m_stage->setEnabled(idle && m_model.canStageSelection());
    m_unstage->setEnabled(idle && m_model.canUnstageSelection());
    m_discard->setEnabled(idle && m_model.canDiscardSelection());
    m_commit->setEnabled(idle && m_model.canCommit());
}

#include "moc_GitChangesTab.cpp"
