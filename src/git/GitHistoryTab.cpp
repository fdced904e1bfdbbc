/*
 * Shows the model's commits as a two-line list with a placeholder laid over it. When the model
 * reports new commits they are handed to the row model, and the delegate fetches each record back
 * from there at paint time. The placeholder depends on both the commits and the working state, so
 * either signal brings it up to date.
 */
#include "git/GitHistoryTab.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "git/GitListSelection.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"
#include "views/window/SheetParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int commitLineSpacing = 4;
constexpr int commitRowPadding = 3;
constexpr int commitFieldSpacing = 7;
constexpr int commitRowInset = 12;
constexpr int historyEmptySymbolSize = 36;

QString commitKey(const GitCommit &commit)
{
    return commit.hash;
}

// Subject on the first line; short hash, author and date on the second.
class GitCommitRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint() is not called, so selection, hover and focus leave no mark on a row. Each
    // text gets its own elision, and nothing is drawn outside the inset area.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto commit = index.data(GitRecordListModel<GitCommit>::recordRole).value<GitCommit>();
        const QRect area = option.rect.adjusted(commitRowInset, commitRowPadding, -commitRowInset, -commitRowPadding);
        const QFont body = option.font;
        const QFont caption = TextStyles::font(TextStyle::caption);
        const QFont hashFont = GitViewParts::monospacedFont(TextStyle::caption);
        const int firstHeight = QFontMetrics(body).height();
        // The second line mixes two fonts, so the taller one sets its height; sizeHint() must take
        // the same maximum or the line would not fit.
        const int secondHeight = std::max(QFontMetrics(caption).height(), QFontMetrics(hashFont).height());

        painter->save();
        painter->setFont(body);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(area.left(), area.top(), area.width(), firstHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(body).elidedText(commit.subject, Qt::ElideRight, area.width()));

        QRect second(area.left(), area.top() + firstHeight + commitLineSpacing, area.width(), secondHeight);
        const QColor secondary = option.palette.color(QPalette::PlaceholderText);
        // Draws one field in what is left of the second line, then moves the left edge past it. A
        // hash 50 pixels wide that starts at 12 puts the author at 12 + 50 + 7 = 69. Once the
        // fields have used up the line its width turns negative, hence the clamp to 0. The order
        // of the calls is the order on screen.
        auto field = [&](const QString &text, const QFont &font, const QColor &color) {
            painter->setFont(font);
            painter->setPen(color);
            const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(second.width(), 0));
            painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter, shown);
            second.setLeft(second.left() + QFontMetrics(font).horizontalAdvance(shown) + commitFieldSpacing);
        };
        field(commit.shortHash, hashFont, ReadableColors::on(ColorPalette::cyan, option.palette.color(QPalette::Base)));
        field(commit.author, caption, secondary);
        if (commit.date)
            field(GitViewParts::commitDateText(*commit.date, QLocale()), caption, secondary);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int second = std::max(QFontMetrics(TextStyles::font(TextStyle::caption)).height(),
            QFontMetrics(GitViewParts::monospacedFont(TextStyle::caption)).height());
        // With a body height of 16 and a second line of 13 this gives 16 + 4 + 13 + 6 + 4 = 43.
        // The index is ignored because the list is built with uniform heights: a height that
        // varied by commit would be wrong for the other rows.
        return { 200, option.fontMetrics.height() + commitLineSpacing + second + 2 * commitRowPadding + 4 };
    }
};

} // namespace

// The list is built from m_rows, so m_rows has to stay declared before m_list in the class.
GitHistoryTab::GitHistoryTab(GitToolsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new GitRecordListModel<GitCommit>(commitKey, this))
    , m_list(recordList<GitCommitRowDelegate>(m_rows, GitRowHeights::uniform, this))
    , m_empty(new QWidget(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list, 0, 0);

    auto *empty = new QVBoxLayout(m_empty);
    empty->addWidget(GitViewParts::symbol(QStringLiteral("clock.arrow.circlepath"), historyEmptySymbolSize,
                         QPalette::PlaceholderText, m_empty),
        0, Qt::AlignHCenter);
    empty->addWidget(SheetParts::label(tr("No commits yet"), TextStyle::title3, QFont::DemiBold, false, m_empty), 0,
        Qt::AlignHCenter);
    // The placeholder shares the list's grid cell and, created later, lies above it; mouse events
    // must pass through to what is beneath.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_empty, 0, 0, Qt::AlignCenter);

    connect(&m_model, &GitToolsModel::commitsChanged, this, &GitHistoryTab::showCommits);
    connect(&m_model, &GitToolsModel::isWorkingChanged, this, &GitHistoryTab::showPlaceholder);
    // The signals tell only of later changes, so what the model already holds is shown here.
    showCommits();
}

// Refreshes the placeholder too, since the commits can change while the working state stays the
// same.
void GitHistoryTab::showCommits()
{
    m_rows->setRecords(m_model.commits());
    showPlaceholder();
}

// Not while a reload runs: the list may yet fill.
void GitHistoryTab::showPlaceholder()
{
    m_empty->setVisible(m_model.commits().isEmpty() && !m_model.isWorking());
}

#include "moc_GitHistoryTab.cpp"
