/*
 * Lets the user create a branch, or pick one from a list and switch to it, merge it or delete it.
 * The model holds the branches, the selection, the typed name and the working flag; clicks go to
 * the model, and its change signals refresh the rows and buttons. Deletion takes another path: its
 * button calls the function given to the constructor.
 */
#include "git/GitBranchesTab.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "git/GitListSelection.h"
#include "git/GitRecordRowDelegate.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int branchRowInset = 10;
constexpr int branchRowPadding = 5;
constexpr int branchRowSpacing = 8;

// Names are unique among local branches, so a name can serve as the record's key; the model keeps
// its selection by name as well.
QString branchKey(const GitBranch &branch)
{
    return branch.name;
}

// The current branch's green check or a branch symbol, the name, and the upstream at the right.
class GitBranchRowDelegate : public GitRecordRowDelegate<GitBranch> {
public:
    using GitRecordRowDelegate::GitRecordRowDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height depends on the font alone, not on the record, which suits the uniform row
        // heights the list is set up with: a 16-pixel font gives 16 + 2 * 5 = 26.
        return { 200, option.fontMetrics.height() + 2 * branchRowPadding };
    }

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option, const GitBranch &branch,
        const Colors &colors) const override
    {
        // The free area shrinks as parts are drawn: the symbol takes its share from the left, the
        // upstream from the right, and the name gets the rest.
        QRect area = option.rect.adjusted(branchRowInset, 0, -branchRowInset, 0);
        const int side = option.fontMetrics.height();
        const QPixmap symbol = branch.isCurrent
            ? Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), side,
                ReadableColors::on(ColorPalette::green, colors.background, ReadableColors::symbolContrast),
                painter->device()->devicePixelRatioF())
            : Symbols::pixmap(QStringLiteral("arrow.triangle.branch"), side, colors.secondary,
                painter->device()->devicePixelRatioF());
        painter->drawPixmap(area.left(), area.center().y() - side / 2, symbol);
        area.setLeft(area.left() + side + branchRowSpacing);

        // The font and pen set below must not carry over to what is painted next with the same
        // painter.
        painter->save();
        if (branch.upstream) {
            const QFont caption = TextStyles::font(TextStyle::caption);
            // The upstream gets at most half of the free width, so a long one cannot crowd out the
            // name. With 300 pixels free, a 200-pixel upstream is cut to 150 and the name keeps
            // 300 - 150 - 8 = 142.
            const int width = std::min(QFontMetrics(caption).horizontalAdvance(*branch.upstream), area.width() / 2);
            painter->setFont(caption);
            painter->setPen(colors.secondary);
            // Shortening in the middle keeps both the remote at the start and the end of the
            // branch name visible.
            painter->drawText(QRect(area.right() - width, area.top(), width, area.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QFontMetrics(caption).elidedText(*branch.upstream, Qt::ElideMiddle, width));
            area.setRight(area.right() - width - branchRowSpacing);
        }
        painter->setFont(option.font);
        painter->setPen(colors.text);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(branch.name, Qt::ElideRight, area.width()));
        painter->restore();
    }
};

} // namespace

GitBranchesTab::GitBranchesTab(GitToolsModel &model, std::function<void()> confirmDelete, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new GitRecordListModel<GitBranch>(branchKey, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    const GitViewParts::EntryRow creation
        = GitViewParts::entryRow(tr("New branch name"), m_model, &GitToolsModel::newBranchName,
            &GitToolsModel::setNewBranchName, &GitToolsModel::newBranchNameChanged, tr("Create and Switch"), this);
    m_name = creation.edit;
    m_create = creation.button;
    connect(m_create, &QPushButton::clicked, &m_model, &GitToolsModel::createBranch);
    stack->addLayout(creation.layout);

    m_list = singleSelectionList<GitBranchRowDelegate>(m_rows, GitRowHeights::uniform, m_model,
        &GitToolsModel::selectedBranchName, &GitToolsModel::setSelectedBranchName,
        &GitToolsModel::selectedBranchNameChanged, this);
    stack->addWidget(m_list, 1);

    m_switch = GitViewParts::button(tr("Switch"), this);
    m_merge = GitViewParts::button(tr("Merge into Current"), this);
    m_delete = GitViewParts::destructiveButton(tr("Delete"), this);
    connect(m_switch, &QPushButton::clicked, &m_model, &GitToolsModel::switchToSelectedBranch);
    connect(m_merge, &QPushButton::clicked, &m_model, &GitToolsModel::mergeSelectedBranch);
    // The lambda keeps its own copy, since the parameter is gone once the constructor returns. The
    // function must not be empty: calling an empty std::function throws.
    connect(m_delete, &QPushButton::clicked, this, [confirmDelete] { confirmDelete(); });
    stack->addLayout(GitViewParts::actionsRow({ m_switch, m_merge, m_delete }, 14));

    connect(&m_model, &GitToolsModel::branchesChanged, this, [this] { m_rows->setRecords(m_model.branches()); });
    // Each of these signals reports a change to something updateControls reads.
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::branchesChanged,
             &GitToolsModel::selectedBranchNameChanged, &GitToolsModel::newBranchNameChanged })
        connect(&m_model, signal, this, &GitBranchesTab::updateControls);
    // The connections above react to later changes only, so the branches already loaded and the
    // first button states are set here.
    m_rows->setRecords(m_model.branches());
    updateControls();
}

void GitBranchesTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    // Blanks alone leave the button off, matching GitCommands::createBranch, which refuses such a
    // name.
    m_create->setEnabled(idle && !m_model.newBranchName().trimmed().isEmpty());
    const std::optional<GitBranch> selected = m_model.selectedBranch();
    // Nothing may be selected, so the optional is tested before it is read. The current branch is
    // left out because git does not delete a checked-out branch, and switching to it or merging it
    // into itself would change nothing.
    const bool other = idle && selected && !selected->isCurrent;
    m_switch->setEnabled(other);
    m_merge->setEnabled(other);
    m_delete->setEnabled(other);
}

#include "moc_GitBranchesTab.cpp"
