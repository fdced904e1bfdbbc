#include "git/GitBranchesTab.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "git/GitListSelection.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int branchRowInset = 10;
constexpr int branchRowPadding = 5;
constexpr int branchRowSpacing = 8;

QString branchKey(const GitBranch &branch)
{
    return branch.name;
}

// The current branch's green check or a branch symbol, the name, and the upstream at the right.
class GitBranchRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

        const auto branch = index.data(GitRecordListModel<GitBranch>::recordRole).value<GitBranch>();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor secondary = selected ? text : option.palette.color(QPalette::PlaceholderText);
        QRect area = option.rect.adjusted(branchRowInset, 0, -branchRowInset, 0);
        const int side = option.fontMetrics.height();
        const QPixmap symbol = branch.isCurrent ? Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), side,
                                   ColorPalette::green, painter->device()->devicePixelRatioF())
                                                : Symbols::pixmap(QStringLiteral("arrow.triangle.branch"), side,
                                                    secondary, painter->device()->devicePixelRatioF());
        painter->drawPixmap(area.left(), area.center().y() - side / 2, symbol);
        area.setLeft(area.left() + side + branchRowSpacing);

        painter->save();
        if (branch.upstream) {
            const QFont caption = TextStyles::font(TextStyle::caption);
            const int width = std::min(QFontMetrics(caption).horizontalAdvance(*branch.upstream), area.width() / 2);
            painter->setFont(caption);
            painter->setPen(secondary);
            painter->drawText(QRect(area.right() - width, area.top(), width, area.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QFontMetrics(caption).elidedText(*branch.upstream, Qt::ElideMiddle, width));
            area.setRight(area.right() - width - branchRowSpacing);
        }
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(branch.name, Qt::ElideRight, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { 200, option.fontMetrics.height() + 2 * branchRowPadding };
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

    auto *creation = new QHBoxLayout;
    creation->setContentsMargins(14, 14, 14, 0);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(tr("New branch name"));
    GitViewParts::bindText(m_name, m_model, &GitToolsModel::newBranchName, &GitToolsModel::setNewBranchName,
        &GitToolsModel::newBranchNameChanged);
    m_create = GitViewParts::button(tr("Create and Switch"), this);
    connect(m_create, &QPushButton::clicked, &m_model, &GitToolsModel::createBranch);
    creation->addWidget(m_name, 1);
    creation->addWidget(m_create);
    stack->addLayout(creation);

    m_list = new QListView(this);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new GitBranchRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    stack->addWidget(m_list, 1);
    bindListSelection(m_list, m_rows, m_model, &GitToolsModel::selectedBranchName,
        &GitToolsModel::setSelectedBranchName, &GitToolsModel::selectedBranchNameChanged);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(14, 14, 14, 14);
    m_switch = GitViewParts::button(tr("Switch"), this);
    m_merge = GitViewParts::button(tr("Merge into Current"), this);
    m_delete = GitViewParts::button(tr("Delete"), this);
    GitViewParts::tintTitle(m_delete, ColorPalette::rose);
    connect(m_switch, &QPushButton::clicked, &m_model, &GitToolsModel::switchToSelectedBranch);
    connect(m_merge, &QPushButton::clicked, &m_model, &GitToolsModel::mergeSelectedBranch);
    connect(m_delete, &QPushButton::clicked, this, [confirmDelete] { confirmDelete(); });
    actions->addWidget(m_switch);
    actions->addWidget(m_merge);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    stack->addLayout(actions);

    connect(&m_model, &GitToolsModel::branchesChanged, this, [this] { m_rows->setRecords(m_model.branches()); });
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::branchesChanged,
             &GitToolsModel::selectedBranchNameChanged, &GitToolsModel::newBranchNameChanged })
        connect(&m_model, signal, this, &GitBranchesTab::updateControls);
    m_rows->setRecords(m_model.branches());
    updateControls();
}

void GitBranchesTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    m_create->setEnabled(idle && !m_model.newBranchName().trimmed().isEmpty());
    const std::optional<GitBranch> selected = m_model.selectedBranch();
    const bool other = idle && selected && !selected->isCurrent;
    m_switch->setEnabled(other);
    m_merge->setEnabled(other);
    m_delete->setEnabled(other);
}

#include "moc_GitBranchesTab.cpp"
