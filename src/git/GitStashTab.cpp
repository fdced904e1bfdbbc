#include "git/GitStashTab.h"

#include "app/ColorPalette.h"
#include "git/GitListSelection.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int stashRowInset = 12;
constexpr int stashRowPadding = 5;
constexpr int stashLineSpacing = 3;
constexpr int stashSubjectLines = 2;

QString stashKey(const GitStash &stash)
{
    return stash.reference;
}

// The reference in cyan over the subject, which wraps to a second line and is cut there.
class GitStashRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

        const auto stash = index.data(GitRecordListModel<GitStash>::recordRole).value<GitStash>();
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect.adjusted(stashRowInset, stashRowPadding, -stashRowInset, -stashRowPadding);
        const QFont reference = GitViewParts::monospacedFont(TextStyle::caption);
        const QFont caption = TextStyles::font(TextStyle::caption);
        const int referenceHeight = QFontMetrics(reference).height();
        painter->save();
        painter->setFont(reference);
        painter->setPen(ColorPalette::cyan);
        painter->drawText(QRect(area.left(), area.top(), area.width(), referenceHeight),
            Qt::AlignLeft | Qt::AlignVCenter, stash.reference);
        painter->setFont(caption);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect subject(area.left(), area.top() + referenceHeight + stashLineSpacing, area.width(),
            stashSubjectLines * QFontMetrics(caption).lineSpacing());
        painter->drawText(subject, Qt::AlignLeft | Qt::AlignTop, subjectLines(stash.subject, caption, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto stash = index.data(GitRecordListModel<GitStash>::recordRole).value<GitStash>();
        const QFont caption = TextStyles::font(TextStyle::caption);
        const int width = std::max(option.rect.width(), 200) - 2 * stashRowInset;
        const int lines = int(subjectLines(stash.subject, caption, width).count(QLatin1Char('\n'))) + 1;
        return { 200,
            QFontMetrics(GitViewParts::monospacedFont(TextStyle::caption)).height() + stashLineSpacing
                + lines * QFontMetrics(caption).lineSpacing() + 2 * stashRowPadding };
    }

private:
    // At most two wrapped lines, the second elided.
    static QString subjectLines(const QString &subject, const QFont &font, int width)
    {
        QTextLayout layout(subject, font);
        layout.beginLayout();
        QStringList lines;
        int lastStart = 0;
        while (lines.size() < stashSubjectLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            lastStart = line.textStart();
            lines.append(subject.mid(lastStart, line.textLength()).trimmed());
        }
        layout.endLayout();
        if (lines.size() == stashSubjectLines)
            lines.last() = QFontMetrics(font).elidedText(subject.mid(lastStart), Qt::ElideRight, width);
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

GitStashTab::GitStashTab(GitToolsModel &model, std::function<void()> confirmDrop, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new GitRecordListModel<GitStash>(stashKey, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(14, 14, 14, 0);
    m_message = new QLineEdit(this);
    m_message->setPlaceholderText(tr("Optional stash message"));
    GitViewParts::bindText(m_message, m_model, &GitToolsModel::stashMessage, &GitToolsModel::setStashMessage,
        &GitToolsModel::stashMessageChanged);
    m_stash = GitViewParts::button(tr("Stash Changes"), this);
    connect(m_stash, &QPushButton::clicked, &m_model, &GitToolsModel::pushStash);
    messageRow->addWidget(m_message, 1);
    messageRow->addWidget(m_stash);
    stack->addLayout(messageRow);

    m_list = new QListView(this);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new GitStashRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setWordWrap(true);
    stack->addWidget(m_list, 1);
    bindListSelection(m_list, m_rows, m_model, &GitToolsModel::selectedStashReference,
        &GitToolsModel::setSelectedStashReference, &GitToolsModel::selectedStashReferenceChanged);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(14, 14, 14, 14);
    m_apply = GitViewParts::button(tr("Apply"), this);
    m_drop = GitViewParts::button(tr("Drop"), this);
    GitViewParts::tintTitle(m_drop, ColorPalette::rose);
    connect(m_apply, &QPushButton::clicked, &m_model, &GitToolsModel::applySelectedStash);
    connect(m_drop, &QPushButton::clicked, this, [confirmDrop] { confirmDrop(); });
    actions->addWidget(m_apply);
    actions->addWidget(m_drop);
    actions->addStretch(1);
    stack->addLayout(actions);

    connect(&m_model, &GitToolsModel::stashesChanged, this, [this] { m_rows->setRecords(m_model.stashes()); });
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::stashesChanged,
             &GitToolsModel::selectedStashReferenceChanged, &GitToolsModel::snapshotChanged })
        connect(&m_model, signal, this, &GitStashTab::updateControls);
    m_rows->setRecords(m_model.stashes());
    updateControls();
}

void GitStashTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    m_stash->setEnabled(idle && !m_model.changes().isEmpty());
    const bool hasStash = m_model.selectedStash().has_value();
    m_apply->setEnabled(idle && hasStash);
    m_drop->setEnabled(idle && hasStash);
}

#include "moc_GitStashTab.cpp"
