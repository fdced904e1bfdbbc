/*
 * Builds the page for remotes: transfer buttons, the list, and a form that adds or edits one. The
 * model owns the remotes, the selection and the text of both fields. A click runs a model command,
 * the model signals what changed, and the page refreshes its rows, fields and button states from
 * that. The constructor makes its connections before the first fill, so what that fill changes in
 * the model already reaches the widgets.
 */
#include "git/GitSyncTab.h"

#include "git/GitListSelection.h"
#include "git/GitRecordRowDelegate.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int remoteRowInset = 12;
constexpr int remoteRowPadding = 5;
constexpr int remoteLineSpacing = 3;
constexpr int remoteNameFieldWidth = 130;

// Git keeps remote names unique within a repository, so the name can identify a row and serve as
// the selection.
QString remoteKey(const GitRemote &remote)
{
    return remote.name;
}

// The third line: only a push address that differs from the fetch address.
std::optional<QString> separatePushURL(const GitRemote &remote)
{
    // Two optionals are compared, so a push address without any fetch address counts as different
    // and is returned. Fetch X with push X gives none, fetch X with push Y gives Y.
    if (remote.pushURL && remote.pushURL != remote.fetchURL)
        return remote.pushURL;
    return std::nullopt;
}

// The name, the fetch address, and "Push: " with a separate push address.
class GitRemoteRowDelegate : public GitRecordRowDelegate<GitRemote> {
public:
    using GitRecordRowDelegate::GitRecordRowDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const GitRemote remote = record(index);
        // This sum must match the fonts and gaps paintRecord steps through, or the last line is
        // cut off. With font heights of 16, 13 and 11, two lines need 16 + 3 + 13 = 32, the third
        // adds 14, and the padding makes it 56.
        int height = QFontMetrics(TextStyles::font(TextStyle::headline, QFont::DemiBold)).height() + remoteLineSpacing
            + QFontMetrics(TextStyles::font(TextStyle::caption)).height();
        if (separatePushURL(remote))
            height += remoteLineSpacing + QFontMetrics(TextStyles::font(TextStyle::caption2)).height();
        return { 200, height + 2 * remoteRowPadding };
    }

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option, const GitRemote &remote,
        const Colors &colors) const override
    {
        // The bottom is not inset, because draw sets the height of each line itself.
        QRect line = option.rect.adjusted(remoteRowInset, remoteRowPadding, -remoteRowInset, 0);
        painter->save();
        // Draws one line and moves the rectangle below it, so the calls must run from top to
        // bottom. Eliding in the middle keeps both the host and the end of a long address visible.
        auto draw = [&](const QString &value, const QFont &font, const QColor &color) {
            const QFontMetrics metrics(font);
            painter->setFont(font);
            painter->setPen(color);
            line.setHeight(metrics.height());
            painter->drawText(
                line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(value, Qt::ElideMiddle, line.width()));
            line.translate(0, metrics.height() + remoteLineSpacing);
        };
        draw(remote.name, TextStyles::font(TextStyle::headline, QFont::DemiBold), colors.text);
        // The tab's own tr() keeps this text in the same translation context as the rest of the
        // page.
        draw(remote.fetchURL.value_or(GitSyncTab::tr("No fetch URL")), TextStyles::font(TextStyle::caption),
            colors.secondary);
        if (const std::optional<QString> push = separatePushURL(remote))
            draw(GitSyncTab::tr("Push: ") + *push, TextStyles::font(TextStyle::caption2), colors.secondary);
        painter->restore();
    }
};

} // namespace

GitSyncTab::GitSyncTab(GitToolsModel &model, std::function<void()> confirmRemove, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new GitRecordListModel<GitRemote>(remoteKey, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    m_fetch = GitViewParts::button(tr("Fetch"), this);
    m_pull = GitViewParts::button(tr("Pull (Fast-forward)"), this);
    m_push = GitViewParts::prominentButton(tr("Push"), this);
    connect(m_fetch, &QPushButton::clicked, &m_model, &GitToolsModel::fetchSelectedRemote);
    // Pull takes no remote: it depends on the branch's upstream, while the other two act on the
    // selected row.
    connect(m_pull, &QPushButton::clicked, &m_model, &GitToolsModel::pull);
    connect(m_push, &QPushButton::clicked, &m_model, &GitToolsModel::pushToSelectedRemote);
    stack->addLayout(GitViewParts::titleRow(tr("Remotes"), QMargins(14, 14, 14, 0), { m_fetch, m_pull, m_push }, this));

    m_list = singleSelectionList<GitRemoteRowDelegate>(m_rows, GitRowHeights::varying, m_model,
        &GitToolsModel::selectedRemoteName, &GitToolsModel::setSelectedRemoteName,
        &GitToolsModel::selectedRemoteNameChanged, this);
    stack->addWidget(m_list, 1);

    auto *form = new QHBoxLayout;
    form->setContentsMargins(14, 14, 14, 14);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(tr("Remote name"));
    m_name->setFixedWidth(remoteNameFieldWidth);
    // Getter, setter and signal tie the field to the model, so text the model fills in shows up
    // here as well.
    GitViewParts::bindText(m_name, m_model, &GitToolsModel::newRemoteName, &GitToolsModel::setNewRemoteName,
        &GitToolsModel::newRemoteNameChanged);
    m_url = new QLineEdit(this);
    m_url->setPlaceholderText(tr("Repository URL"));
    GitViewParts::bindText(m_url, m_model, &GitToolsModel::newRemoteURL, &GitToolsModel::setNewRemoteURL,
        &GitToolsModel::newRemoteURLChanged);
    m_add = GitViewParts::button(tr("Add Remote"), this);
    m_update = GitViewParts::button(tr("Update URL"), this);
    m_remove = GitViewParts::destructiveButton(tr("Remove"), this);
    connect(m_add, &QPushButton::clicked, &m_model, &GitToolsModel::addRemote);
    connect(m_update, &QPushButton::clicked, &m_model, &GitToolsModel::updateSelectedRemoteURL);
    // Removal goes to the given function, which must not be empty; the two buttons before it call
    // the model directly.
    connect(m_remove, &QPushButton::clicked, this, [confirmRemove] { confirmRemove(); });
    form->addWidget(m_name);
    form->addWidget(m_url, 1);
    form->addWidget(m_add);
    form->addWidget(m_update);
    form->addWidget(m_remove);
    stack->addLayout(form);

    connect(&m_model, &GitToolsModel::remotesChanged, this, [this] { m_rows->setRecords(m_model.remotes()); });
    // Each new selection, by a click or a reload, overwrites both fields.
    connect(&m_model, &GitToolsModel::selectedRemoteNameChanged, &m_model, &GitToolsModel::fillRemoteFields);
    // The two text signals are included because Add and Update depend on what is typed.
    for (auto signal : { &GitToolsModel::isWorkingChanged, &GitToolsModel::remotesChanged,
             &GitToolsModel::selectedRemoteNameChanged, &GitToolsModel::newRemoteNameChanged,
             &GitToolsModel::newRemoteURLChanged, &GitToolsModel::snapshotChanged })
        connect(&m_model, signal, this, &GitSyncTab::updateControls);
    // The remotes may have been loaded before this tab existed, and no signal will repeat them.
    m_rows->setRecords(m_model.remotes());
    // The tab is made on its first showing, after a reload may already have selected a remote.
    m_model.fillRemoteFields();
    updateControls();
}

// Add needs both texts but no selection. Update needs a selection and an address and ignores the
// name field. A field with only blanks counts as empty.
void GitSyncTab::updateControls()
{
    const bool idle = !m_model.isWorking();
    const bool hasRemote = m_model.selectedRemote().has_value();
    const bool hasURL = !m_model.newRemoteURL().trimmed().isEmpty();
    m_fetch->setEnabled(idle && hasRemote);
    // The snapshot is an optional and must be tested before it is dereferenced; && stops at an
    // empty one.
    m_pull->setEnabled(idle && m_model.snapshot() && m_model.snapshot()->upstream());
    m_push->setEnabled(idle && hasRemote);
    m_add->setEnabled(idle && hasURL && !m_model.newRemoteName().trimmed().isEmpty());
    m_update->setEnabled(idle && hasRemote && hasURL);
    m_remove->setEnabled(idle && hasRemote);
}

#include "moc_GitSyncTab.cpp"
