/*
 * Builds the stash page of the git tools and paints its rows. The shared model holds the data:
 * clicks call its methods, and its change signals refill the row model and decide again which
 * buttons are enabled. The delegate measures and paints a row through one line-breaking helper, so
 * the height a row reserves and the text it draws follow the same rule. The constructor connects
 * first and then fills rows and buttons by hand, because the signals only report later changes.
 */
#include "git/GitStashTab.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "git/GitListSelection.h"
#include "git/GitRecordRowDelegate.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int stashRowInset = 12;
constexpr int stashRowPadding = 5;
constexpr int stashLineSpacing = 3;
constexpr int stashSubjectLines = 2;

// The reference is also what the list's selection reads and writes in the model, so key and
// selection are the same kind of value.
QString stashKey(const GitStash &stash)
{
    return stash.reference;
}

// The reference in cyan over the subject, which wraps to a second line and is cut there.
class GitStashRowDelegate : public GitRecordRowDelegate<GitStash> {
public:
    using GitRecordRowDelegate::GitRecordRowDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GitStash stash = record(index);
        const QFont caption = TextStyles::font(TextStyle::caption);
        // The floor of 200 covers an option without a usable width: 200 - 24 leaves 176 to wrap
        // in. A row 400 wide gives 376, the width paintRecord has left after its insets.
        const int width = std::max(option.rect.width(), 200) - 2 * stashRowInset;
        // Newlines plus one is the number of lines, so an empty subject still reserves one.
        const int lines = int(subjectLines(stash.subject, caption, width).count(QLatin1Char('\n'))) + 1;
        return { 200,
            QFontMetrics(GitViewParts::monospacedFont(TextStyle::caption)).height() + stashLineSpacing
                + lines * QFontMetrics(caption).lineSpacing() + 2 * stashRowPadding };
    }

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option, const GitStash &stash,
        const Colors &colors) const override
    {
        const QRect area = option.rect.adjusted(stashRowInset, stashRowPadding, -stashRowInset, -stashRowPadding);
        const QFont reference = GitViewParts::monospacedFont(TextStyle::caption);
        const QFont caption = TextStyles::font(TextStyle::caption);
        const int referenceHeight = QFontMetrics(reference).height();
        painter->save();
        painter->setFont(reference);
        painter->setPen(ReadableColors::on(ColorPalette::cyan, colors.background));
        painter->drawText(QRect(area.left(), area.top(), area.width(), referenceHeight),
            Qt::AlignLeft | Qt::AlignVCenter, stash.reference);
        painter->setFont(caption);
        painter->setPen(colors.text);
        const QRect subject(area.left(), area.top() + referenceHeight + stashLineSpacing, area.width(),
            stashSubjectLines * QFontMetrics(caption).lineSpacing());
        // The breaks are already in the string, hence no word-wrap flag here.
        painter->drawText(subject, Qt::AlignLeft | Qt::AlignTop, subjectLines(stash.subject, caption, area.width()));
        painter->restore();
    }

private:
    // At most two wrapped lines, the second elided.
    static QString subjectLines(const QString &subject, const QFont &font, int width)
    {
        QTextLayout layout(subject, font);
        layout.beginLayout();
        QStringList lines;
        int lastStart = 0;
        // Ends after two lines or when the text runs out, at which point createLine returns an
        // invalid line.
        while (lines.size() < stashSubjectLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            lastStart = line.textStart();
            lines.append(subject.mid(lastStart, line.textLength()).trimmed());
        }
        layout.endLayout();
        // The second line is rebuilt from its start to the end of the subject, then elided. If a
        // 90-character subject breaks at 30, characters 30 to 89 are cut to the width; a remainder
        // that fits stays whole.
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

    const GitViewParts::EntryRow messageRow
        = GitViewParts::entryRow(tr("Optional stash message"), m_model, &GitToolsModel::stashMessage,
            &GitToolsModel::setStashMessage, &GitToolsModel::stashMessageChanged, tr("Stash Changes"), this);
    m_message = messageRow.edit;
    m_stash = messageRow.button;
    connect(m_stash, &QPushButton::clicked, &m_model, &GitToolsModel::pushStash);
    stack->addLayout(messageRow.layout);

    // Subjects take one or two lines, so the rows differ in height.
    m_list = singleSelectionList<GitStashRowDelegate>(m_rows, GitRowHeights::varying, m_model,
        &GitToolsModel::selectedStashReference, &GitToolsModel::setSelectedStashReference,
        &GitToolsModel::selectedStashReferenceChanged, this);
    m_list->setWordWrap(true);
    stack->addWidget(m_list, 1);

    m_apply = GitViewParts::button(tr("Apply"), this);
    m_drop = GitViewParts::destructiveButton(tr("Drop"), this);
    connect(m_apply, &QPushButton::clicked, &m_model, &GitToolsModel::applySelectedStash);
    // Calls the given function, not the model as Apply does. It must hold a target, since an empty
    // std::function throws when called.
    connect(m_drop, &QPushButton::clicked, this, [confirmDrop] { confirmDrop(); });
    stack->addLayout(GitViewParts::actionsRow({ m_apply, m_drop }, 14));

    connect(&m_model, &GitToolsModel::stashesChanged, this, [this] { m_rows->setRecords(m_model.stashes()); });
    // Each of these signals announces a change to something updateControls reads; the snapshot
    // supplies the changes.
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::stashesChanged,
             &GitToolsModel::selectedStashReferenceChanged, &GitToolsModel::snapshotChanged })
        connect(&m_model, signal, this, &GitStashTab::updateControls);
    m_rows->setRecords(m_model.stashes());
    updateControls();
}

// Stashing needs a changed file, the other two a selection that still resolves to a listed stash.
// While the model works all three are off, so no second command starts from here.
void GitStashTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    m_stash->setEnabled(idle && !m_model.changes().isEmpty());
    const bool hasStash = m_model.selectedStash().has_value();
    m_apply->setEnabled(idle && hasStash);
    m_drop->setEnabled(idle && hasStash);
}

#include "moc_GitStashTab.cpp"
