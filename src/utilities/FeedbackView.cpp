/*
 * Builds the form once and then keeps it in step with its model. User input calls setters and
 * actions on the model, whose changed signal runs refresh; that rewrites the counter, summary,
 * status panel and footer from the model's current values. Message, e-mail and kind are not
 * written back to their controls, whereas the system-information switch is. The three make
 * functions must have set the member pointers before the first refresh, which uses them without a
 * null check.
 */
#include "utilities/FeedbackView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "utilities/FeedbackSubmissionModel.h"
#include "utilities/UtilitySheetParts.h"
#include "views/common/WashPanel.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A box tinted with `color` at `opacity`, its contents in `layout`.
WashPanel *tintedBox(const QColor &color, qreal opacity, QLayout *layout, QWidget *parent)
{
    // The widgets in `layout` may still have another parent here, such as the form. setLayout
    // makes the box their parent, so hiding or deleting the box takes them along.
    auto *box = new WashPanel(color, opacity, 0, parent);
    box->setLayout(layout);
    return box;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return SheetParts::label(text, TextStyle::callout, QFont::DemiBold, false, parent);
}

} // namespace

// Takes ownership of `model`, which must not be null, and keeps `onClose` for the close, Cancel
// and Done buttons. It is called without a check, so an empty function would throw
// std::bad_function_call on the first click.
FeedbackView::FeedbackView(FeedbackSubmissionModel *model, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_onClose(std::move(onClose))
{
    m_model->setParent(this);
    setObjectName(QStringLiteral("feedbackView"));
    // The header is built right here as an argument, while the form and footer are handed over as
    // builders. The returned scroll area is kept so that refresh can bring the status panel into
    // view.
    m_scroll = UtilitySheetParts::stackSections(
        this, makeHeader(), [this] { return makeForm(); }, [this] { return makeFooter(); });
    // Connected only after the sections exist, because refresh reaches widgets in all three. The
    // direct call that follows sets the first state, which no signal has announced.
    connect(m_model, &FeedbackSubmissionModel::changed, this, &FeedbackView::refresh);
    refresh();
}

QWidget *FeedbackView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 24, 18);
    row->setSpacing(13);
    row->addWidget(
        UtilitySheetParts::iconTile(QStringLiteral("character.bubble.fill"), ColorPalette::blue, 42, 12, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(SheetParts::label(tr("Send Feedback"), TextStyle::title2, QFont::Bold, false, header));
    titles->addWidget(SheetParts::label(
        tr("Help make Corvalent clearer, safer and faster."), TextStyle::caption, QFont::Normal, true, header));
    row->addLayout(titles);
    row->addStretch(1);
    m_close = UtilitySheetParts::closeButton(header);
    connect(m_close, &QToolButton::clicked, this, [this] { m_onClose(); });
    row->addWidget(m_close);
    return header;
}

QWidget *FeedbackView::makeForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto *hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(14, 14, 14, 14);
    auto *bulb = new QLabel(form);
    ThemedTints::symbol(*bulb, QStringLiteral("sparkles"), 16, ColorPalette::amber);
    hintRow->addWidget(bulb, 0, Qt::AlignTop);
    QLabel *hint
        = SheetParts::label(tr("Describe what happened, what you expected, and the steps we can use to reproduce it."),
            TextStyle::callout, QFont::Normal, true, form);
    hint->setWordWrap(true);
    hintRow->addWidget(hint, 1);
    column->addWidget(tintedBox(ColorPalette::amber, 0.10, hintRow, form));

    auto *kindColumn = new QVBoxLayout;
    kindColumn->setSpacing(8);
    kindColumn->addWidget(sectionTitle(tr("Feedback type"), form));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_kinds = new QButtonGroup(this);
    const std::pair<QString, QString> kinds[] = { { tr("Bug"), QStringLiteral("exclamationmark.triangle") },
        { tr("Idea"), QStringLiteral("sparkles") }, { tr("General"), QStringLiteral("character.bubble.fill") } };
    // The loop index is the button id and also the value cast to FeedbackKind below, so `kinds`
    // has to follow the enum's order: 0 is bug, 1 idea, 2 general. Clicking Idea yields id 1 and
    // so FeedbackKind::idea. A new kind needs an entry here and a higher loop bound.
    for (int i = 0; i < 3; ++i) {
        auto *segment = new QToolButton(form);
        segment->setObjectName(QStringLiteral("kind%1").arg(i));
        segment->setText(kinds[i].first);
        ThemedTints::symbol(*segment, kinds[i].second, QPalette::ButtonText);
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_kinds->addButton(segment, i);
        segments->addWidget(segment);
    }
    // Matches the model's initial kind, FeedbackKind::bug. refresh does not read the kind, so the
    // two defaults have to agree. setChecked does not emit idClicked, so this line tells the model
    // nothing.
    m_kinds->button(0)->setChecked(true);
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { m_model->setKind(FeedbackKind(id)); });
    kindColumn->addLayout(segments);
    column->addLayout(kindColumn);

    auto *messageColumn = new QVBoxLayout;
    messageColumn->setSpacing(8);
    auto *messageTitle = new QHBoxLayout;
    messageTitle->addWidget(sectionTitle(tr("Your feedback"), form));
    messageTitle->addStretch(1);
    m_counter = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, form);
    m_counter->setObjectName(QStringLiteral("counter"));
    messageTitle->addWidget(m_counter);
    messageColumn->addLayout(messageTitle);
    m_message = new QPlainTextEdit(form);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setPlaceholderText(tr("Tell us what you were doing and what would make it better…"));
    m_message->setMinimumHeight(150);
    m_message->setTabChangesFocus(true);
    // Runs on every edit and can lead back into refresh through the model's signal. refresh leaves
    // this editor's text alone, so cursor, selection and undo history survive while the user
    // types.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_model->setMessage(m_message->toPlainText()); });
    messageColumn->addWidget(m_message);
    messageColumn->addWidget(SheetParts::label(
        tr("At least 10 characters. Do not include passwords, licence keys or private file contents."),
        TextStyle::caption, QFont::Normal, true, form));
    column->addLayout(messageColumn);

    auto *emailColumn = new QVBoxLayout;
    emailColumn->setSpacing(8);
    emailColumn->addWidget(sectionTitle(tr("Email for follow-up (optional)"), form));
    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(QStringLiteral("name@example.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // textEdited reports typing by the user but not setText, so filling the field from code would
    // leave the model's address unchanged.
    connect(m_email, &QLineEdit::textEdited, m_model, &FeedbackSubmissionModel::setEmail);
    emailColumn->addWidget(m_email);
    column->addLayout(emailColumn);

    auto *systemColumn = new QVBoxLayout;
    systemColumn->setContentsMargins(14, 14, 14, 14);
    systemColumn->setSpacing(10);
    m_includeSystemInfo = new QCheckBox(tr("Include app and system information"), form);
    m_includeSystemInfo->setObjectName(QStringLiteral("includeSystemInfo"));
    m_includeSystemInfo->setFont(TextStyles::font(TextStyle::callout, QFont::DemiBold));
    // refresh also sets this switch. setChecked emits toggled only when the value differs, which
    // ends the round trip from click to model to refresh after one pass.
    connect(m_includeSystemInfo, &QCheckBox::toggled, m_model, &FeedbackSubmissionModel::setIncludeSystemInfo);
    systemColumn->addWidget(m_includeSystemInfo);
    m_summary = new QLabel(form);
    m_summary->setObjectName(QStringLiteral("systemSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    m_summary->setFont(mono);
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setWordWrap(true);
    m_summary->setContentsMargins(10, 10, 10, 10);
    systemColumn->addWidget(m_summary);
    systemColumn->addWidget(
        SheetParts::label(tr("No files, folder paths, passwords or licence keys are collected by this form."),
            TextStyle::caption, QFont::Normal, true, form));
    column->addWidget(tintedBox(ColorPalette::teal, 0.08, systemColumn, form));

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(13, 13, 13, 13);
    m_statusSymbol = new QLabel(form);
    statusRow->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    m_statusText = new QLabel(form);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    // The failure text comes from the model; plain format keeps anything in it that looks like
    // markup from being interpreted.
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setWordWrap(true);
    m_statusText->setFont(TextStyles::font(TextStyle::callout, QFont::DemiBold));
    statusRow->addWidget(m_statusText, 1);
    m_status = tintedBox(ColorPalette::green, 0.10, statusRow, form);
    column->addWidget(m_status);
    column->addStretch(1);
    return form;
}

// Creates the buttons for all states at once, in the order they stand from left to right; refresh
// then shows the ones that fit. Hidden buttons take no room in the row.
QWidget *FeedbackView::makeFooter()
{
    auto *footer = new QWidget(this);
    footer->setFixedHeight(58);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 0, 24, 0);
    m_footerSymbol = new QLabel(footer);
    row->addWidget(m_footerSymbol);
    m_footerText = new QLabel(footer);
    m_footerText->setObjectName(QStringLiteral("footerText"));
    m_footerText->setFont(TextStyles::font(TextStyle::callout, QFont::DemiBold));
    row->addWidget(m_footerText);
    row->addStretch(1);
    const auto button = [&](const QString &name, const QString &title) {
        auto *pushButton = new QPushButton(title, footer);
        pushButton->setObjectName(name);
        // In a dialog, an auto-default button becomes the default when it has the focus. Turning
        // that off leaves the choice to refresh.
        pushButton->setAutoDefault(false);
        row->addWidget(pushButton);
        return pushButton;
    };
    m_cancel = button(QStringLiteral("cancel"), tr("Cancel"));
    m_sendAnother = button(QStringLiteral("sendAnother"), tr("Send Another"));
    m_send = button(QStringLiteral("send"), tr("Send Feedback"));
    m_tryAgain = button(QStringLiteral("tryAgain"), tr("Try Again"));
    m_done = button(QStringLiteral("done"), tr("Done"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_onClose(); });
    connect(m_done, &QPushButton::clicked, this, [this] { m_onClose(); });
    connect(m_send, &QPushButton::clicked, m_model, &FeedbackSubmissionModel::submit);
    connect(m_tryAgain, &QPushButton::clicked, m_model, &FeedbackSubmissionModel::submit);
    connect(m_sendAnother, &QPushButton::clicked, m_model, &FeedbackSubmissionModel::edit);
    return footer;
}

// Recomputes what depends on the model without remembering the previous state, except for the
// status panel's earlier visibility. Editing shows Cancel and Send Feedback; sending shows the
// same two, disabled; sent shows Send Another and Done; failed shows Cancel and Try Again.
void FeedbackView::refresh()
{
    using State = FeedbackSubmissionModel::State;
    const FeedbackSubmissionModel &model = *m_model;
    const State state = model.state();
    m_close->setEnabled(state != State::sending);
    const int typed = FeedbackSubmissionModel::characterCount(model.message());
    m_counter->setText(tr("%1 / 6000").arg(typed));
    // The limit itself is still allowed: 6000 keeps the muted look, 6001 turns rose.
    if (typed > FeedbackSubmissionModel::maximumCharacters)
        ThemedTints::text(*m_counter, ColorPalette::rose);
    else
        ThemedTints::plainText(*m_counter);
    m_counter->setForegroundRole(
        typed > FeedbackSubmissionModel::maximumCharacters ? QPalette::WindowText : QPalette::PlaceholderText);
    m_includeSystemInfo->setChecked(model.includeSystemInfo());
    m_summary->setVisible(model.includeSystemInfo());
    m_summary->setText(model.systemSummary());

    // isHidden tells whether the panel itself was hidden, even while the window is not on screen;
    // isVisible would be false then. Comparing before and after makes the scroll happen only when
    // the panel appears, not on every later refresh in the same state.
    const bool hadStatus = !m_status->isHidden();
    m_status->setVisible(state == State::sent || state == State::failed);
    // The outcome below the form scrolls into view once laid out.
    if (!hadStatus && !m_status->isHidden())
        QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_status); });
    // Rose is also picked while editing or sending, without effect on screen: the panel and the
    // footer's outcome are hidden then.
    const QColor statusColor = state == State::sent ? ColorPalette::green : ColorPalette::rose;
    m_status->setColor(statusColor);
    ThemedTints::symbol(*m_statusSymbol,
        state == State::sent ? QStringLiteral("checkmark.circle.fill")
                             : QStringLiteral("exclamationmark.triangle.fill"),
        16, statusColor);
    m_statusText->setText(
        state == State::sent ? tr("Feedback sent. Thank you for helping improve Corvalent.") : model.failureMessage());
    ThemedTints::text(*m_statusText, statusColor);

    // Sending counts as editing here, so the footer keeps the send button, relabelled, and shows
    // an outcome only for sent and failed.
    const bool editing = state == State::editing || state == State::sending;
    m_footerSymbol->setVisible(!editing);
    m_footerText->setVisible(!editing);
    if (!editing) {
        ThemedTints::symbol(*m_footerSymbol,
            state == State::sent ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), 16,
            statusColor);
        m_footerText->setText(state == State::sent ? tr("Feedback sent successfully") : tr("Feedback was not sent"));
        ThemedTints::text(*m_footerText, statusColor);
    }
    m_cancel->setVisible(state != State::sent);
    m_cancel->setEnabled(state != State::sending);
    m_send->setVisible(editing);
    m_send->setText(state == State::sending ? tr("Sending…") : tr("Send Feedback"));
    m_send->setEnabled(model.canSend());
    m_sendAnother->setVisible(state == State::sent);
    m_done->setVisible(state == State::sent);
    m_tryAgain->setVisible(state == State::failed);
    m_tryAgain->setEnabled(model.canSend());
    // The default action key: Send Feedback, Done or Try Again, as the state shows them.
    QPushButton *defaultButton = state == State::sent ? m_done : state == State::failed ? m_tryAgain : m_send;
    // Runs over all three so that a button hidden by a state change gives up the default, and
    // Return reaches the one on screen.
    for (QPushButton *button : { m_send, m_done, m_tryAgain })
        button->setDefault(button == defaultButton);
}

#include "moc_FeedbackView.cpp"
