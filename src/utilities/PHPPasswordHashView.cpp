/*
 * Builds a modal sheet around a password-hash model and keeps its widgets in step with it. The
 * constructor builds the widgets once; edits and clicks go to the model, and the model's change
 * signal runs refresh(), which rewrites the state-dependent widgets from the model's values. The
 * sections have to be built before the first refresh(), which uses the pointers they fill in.
 * Copying puts text on the clipboard and then tells the model what was copied, so that feedback
 * takes the same route back. Closing the dialog clears the model's passwords.
 */
#include "utilities/PHPPasswordHashView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "utilities/PHPPasswordHashModel.h"
#include "utilities/UtilitySheetParts.h"
#include "views/common/ModalSheet.h"
#include "views/common/ProminentButton.h"
#include "views/common/WashPanel.h"
#include "views/window/ContentView.h"
#include "views/window/SheetParts.h"
#include "views/window/WindowSheets.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor systemOrange(255, 149, 0);

QLabel *symbolLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The fixed size equals the 16 that setSymbol() draws at, so swapping one symbol for another
    // never shifts the text beside it.
    label->setFixedSize(16, 16);
    return label;
}

void setSymbol(QLabel *label, const QString &symbol, const ThemedTints::SymbolColor &color)
{
    ThemedTints::symbol(*label, symbol, 16, color);
}

QLabel *codeLabel(QWidget *parent, QFont font)
{
    auto *label = new QLabel(parent);
    // Without this QLabel guesses the format, and a command or hash that looked like markup would
    // be rendered instead of shown character by character.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(10, 10, 10, 10);
    // A QLabel paints its Window colour only with this on. The colour set below is black at alpha
    // 41 of 255, about 16 percent, so it darkens what lies beneath instead of hiding it.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 41));
    label->setPalette(palette);
    return label;
}

} // namespace

// The new model has no parent at this point; the constructor it delegates to adopts it.
PHPPasswordHashView::PHPPasswordHashView(const QUrl &location, QWidget *parent)
    : PHPPasswordHashView(new PHPPasswordHashModel(location), parent)
{
}

PHPPasswordHashView::PHPPasswordHashView(PHPPasswordHashModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    // From here the sheet owns the model and deletes it with itself, so a caller that passed one
    // in must neither delete it nor use it after the sheet is gone.
    m_model->setParent(this);
    setObjectName(QStringLiteral("phpPasswordHash"));
    setWindowTitle(tr("PHP Password Hash"));
    setMinimumSize(670, 500);
    resize(720, 640);
    UtilitySheetParts::stackSections(
        this, makeHeader(), [this] { return makeBody(); }, [this] { return makeFooter(); });
    connect(m_model, &PHPPasswordHashModel::changed, this, &PHPPasswordHashView::refresh);
    // Called by hand because the builders leave several texts empty. It also shows whatever a
    // model passed in already holds.
    refresh();
    m_password->setFocus();
}

PHPPasswordHashView *PHPPasswordHashView::present(QWidget *window, const QUrl &location)
{
    auto *sheet = new PHPPasswordHashView(location, window);
    ModalSheet::open(*sheet);
    return sheet;
}

void PHPPasswordHashView::registerWithWindow()
{
    // The presenter only constructs the dialog and returns it; unlike present(), it does not open
    // it.
    WindowSheets::registerPresenter(
        WindowSheet::phpPasswordHash, [](ContentView &window, QWidget *parent) -> QDialog * {
            // Looked up each time the presenter runs, not at registration, so the sheet gets the
            // pane active at that moment. With no active pane it gets an empty URL.
            PaneViewModel *pane = window.tabsModel().activePane();
            return new PHPPasswordHashView(pane ? pane->currentURL() : QUrl(), parent);
        });
}

// QDialog sends accept() and reject() through here, so the Close button and the Escape key both
// reach it. The passwords go before the base class hides the dialog and emits finished(), so slots
// on that signal run after the clearing.
void PHPPasswordHashView::done(int result)
{
    m_model->forgetPasswords();
    QDialog::done(result);
}

QWidget *PHPPasswordHashView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(14);
    row->addWidget(UtilitySheetParts::iconTile(QStringLiteral("key.viewfinder"), ColorPalette::indigo, 48, 14, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(SheetParts::label(tr("PHP Password Hash"), TextStyle::title3, QFont::DemiBold, false, header));
    QLabel *subtitle
        = SheetParts::label(tr("Generate a password_hash(..., PASSWORD_DEFAULT) value without opening a terminal."),
            TextStyle::callout, QFont::Normal, true, header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *close = new QPushButton(tr("Close"), header);
    close->setObjectName(QStringLiteral("close"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one takes
    // over the Return key. Turning it off here and on the copy buttons leaves Return to the
    // generate button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *PHPPasswordHashView::makeBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    auto *passwords = new QGroupBox(tr("New password"), body);
    auto *passwordColumn = new QVBoxLayout(passwords);
    passwordColumn->setSpacing(12);
    // Builds one field with its eye button. The field is a reference to the member pointer, so the
    // call itself fills in m_password or m_confirmation, and the index picks the slot in m_eyes.
    // The name "password" also gives its button the name "passwordEye".
    const auto entryRow = [&](QLineEdit *&field, int eye, const QString &name, const QString &placeholder) {
        auto *row = new QHBoxLayout;
        row->setSpacing(7);
        field = new QLineEdit(passwords);
        field->setObjectName(name);
        field->setPlaceholderText(placeholder);
        field->setEchoMode(QLineEdit::Password);
        row->addWidget(field, 1);
        m_eyes[eye] = new QToolButton(passwords);
        m_eyes[eye]->setObjectName(name + QStringLiteral("Eye"));
        m_eyes[eye]->setAutoRaise(true);
        // Both eyes flip the same flag in the model, so the two fields are revealed or hidden
        // together; refresh() applies the new echo mode. This inner lambda outlives the function
        // and therefore captures only the sheet.
        connect(
            m_eyes[eye], &QToolButton::clicked, this, [this] { m_model->setShowsPassword(!m_model->showsPassword()); });
        row->addWidget(m_eyes[eye]);
        passwordColumn->addLayout(row);
    };
    entryRow(m_password, 0, QStringLiteral("password"), tr("Enter a new password"));
    entryRow(m_confirmation, 1, QStringLiteral("confirmation"), tr("Confirm the new password"));
    // textEdited fires for the user's edits but not for setText(), so refresh() can write into the
    // fields without sending the text back to the model.
    connect(m_password, &QLineEdit::textEdited, m_model, &PHPPasswordHashModel::setPassword);
    connect(m_confirmation, &QLineEdit::textEdited, m_model, &PHPPasswordHashModel::setConfirmation);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    m_hintSymbol = symbolLabel(passwords);
    hintRow->addWidget(m_hintSymbol);
    m_hint = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, passwords);
    m_hint->setObjectName(QStringLiteral("hint"));
    hintRow->addWidget(m_hint, 1);
    passwordColumn->addLayout(hintRow);
    column->addWidget(passwords);

    m_noticeBox = new WashPanel(ColorPalette::indigo, 0.1, 10, body);
    m_noticeBox->setObjectName(QStringLiteral("notice"));
    auto *noticeRow = new QHBoxLayout(m_noticeBox);
    noticeRow->setContentsMargins(12, 12, 12, 12);
    noticeRow->setSpacing(10);
    m_noticeSymbol = symbolLabel(m_noticeBox);
    // Top alignment keeps the symbol beside the first line when the notice wraps.
    noticeRow->addWidget(m_noticeSymbol, 0, Qt::AlignTop);
    m_notice = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, m_noticeBox);
    m_notice->setObjectName(QStringLiteral("noticeText"));
    m_notice->setWordWrap(true);
    noticeRow->addWidget(m_notice, 1);
    column->addWidget(m_noticeBox);

    auto *actions = new QHBoxLayout;
    // The caption stays empty here because refresh() switches it between the idle and the
    // generating text.
    m_generate = new ProminentButton(QString(), QColor(), body);
    m_generate->setObjectName(QStringLiteral("generate"));
    m_generate->setSymbol(QStringLiteral("key.fill"));
    m_generate->setDefault(true);
    connect(m_generate, &QPushButton::clicked, m_model, &PHPPasswordHashModel::generate);
    actions->addWidget(m_generate);
    m_copyCommand = new QPushButton(body);
    m_copyCommand->setObjectName(QStringLiteral("copyCommand"));
    ThemedTints::symbol(*m_copyCommand, QStringLiteral("doc.on.doc"), QPalette::ButtonText);
    m_copyCommand->setAutoDefault(false);
    connect(m_copyCommand, &QPushButton::clicked, this, [this] {
        // Whether the password is empty decides the kind of copy, not whether the two entries
        // match. With "abc" typed and no confirmation, the copy is named "command" and marked
        // secret; with nothing typed it is named "template" and is not.
        const bool withPassword = !m_model->password().isEmpty();
        copy(m_model->commandText(), withPassword ? QStringLiteral("command") : QStringLiteral("template"),
            withPassword);
    });
    actions->addWidget(m_copyCommand);
    m_copied = new QLabel(body);
    m_copied->setObjectName(QStringLiteral("copied"));
    m_copied->setFont(TextStyles::font(TextStyle::caption));
    ThemedTints::text(*m_copied, ColorPalette::green);
    actions->addWidget(m_copied);
    actions->addStretch(1);
    column->addLayout(actions);

    auto *commandBox = new QGroupBox(tr("PHP command"), body);
    auto *commandColumn = new QVBoxLayout(commandBox);
    commandColumn->setSpacing(8);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Keeps the fixed-width family but takes the caption's size; the hash label further down stays
    // at the system font's own size.
    mono.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    m_command = codeLabel(commandBox, mono);
    m_command->setObjectName(QStringLiteral("command"));
    commandColumn->addWidget(m_command);
    m_commandNote = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, commandBox);
    m_commandNote->setWordWrap(true);
    commandColumn->addWidget(m_commandNote);
    column->addWidget(commandBox);

    m_hashBox = new QGroupBox(tr("Generated hash"), body);
    m_hashBox->setObjectName(QStringLiteral("hashBox"));
    auto *hashColumn = new QVBoxLayout(m_hashBox);
    hashColumn->setSpacing(10);
    m_hash = codeLabel(m_hashBox, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_hash->setObjectName(QStringLiteral("hash"));
    hashColumn->addWidget(m_hash);
    auto *copyHash = new QPushButton(tr("Copy Hash"), m_hashBox);
    ThemedTints::symbol(*copyHash, QStringLiteral("doc.on.doc"), QPalette::ButtonText);
    copyHash->setObjectName(QStringLiteral("copyHash"));
    copyHash->setAutoDefault(false);
    // The hash is read at the click, so the button copies the one the model holds then. It is
    // passed as not secret and gets no clipboard hint.
    connect(copyHash, &QPushButton::clicked, this,
        [this] { copy(m_model->generatedHash(), QStringLiteral("hash"), false); });
    hashColumn->addWidget(copyHash, 0, Qt::AlignLeft);
    column->addWidget(m_hashBox);
    // Takes the spare height, so the groups stay together at the top while the hash box is hidden.
    column->addStretch(1);
    return body;
}

QWidget *PHPPasswordHashView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 13, 20, 13);
    row->setSpacing(8);
    QLabel *shield = symbolLabel(footer);
    setSymbol(shield, QStringLiteral("lock.shield.fill"), ColorPalette::indigo);
    row->addWidget(shield);
    // Chosen once, while the sheet is built; refresh() never touches it. It therefore fits only as
    // long as isRemote() keeps the value it had then.
    QLabel *text = SheetParts::label(m_model->isRemote()
            ? tr("Corvalent does not save passwords or hashes. Generation uses the authenticated SFTP server "
                 "connection.")
            : tr("Corvalent does not save passwords or hashes. Without local PHP, connect to an SFTP server to "
                 "generate a hash there."),
        TextStyle::caption, QFont::Normal, true, footer);
    text->setObjectName(QStringLiteral("footerText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return footer;
}

// Rewrites everything from the model instead of tracking what changed, so it can run any number of
// times and in any state. New state-dependent widgets belong here and not in the builders.
void PHPPasswordHashView::refresh()
{
    PHPPasswordHashModel &model = *m_model;
    // setText() moves the cursor to the end and drops the undo history. While the user types, the
    // model already holds the same text, so the comparison keeps an edit in the middle of a word
    // from losing its place.
    if (m_password->text() != model.password())
        m_password->setText(model.password());
    if (m_confirmation->text() != model.confirmation())
        m_confirmation->setText(model.confirmation());
    const QLineEdit::EchoMode echo = model.showsPassword() ? QLineEdit::Normal : QLineEdit::Password;
    m_password->setEchoMode(echo);
    m_confirmation->setEchoMode(echo);
    for (QToolButton *eye : m_eyes) {
        ThemedTints::symbol(*eye, model.showsPassword() ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
            QPalette::PlaceholderText);
        eye->setToolTip(model.showsPassword() ? tr("Hide passwords") : tr("Show passwords"));
        // The buttons show only a symbol, so screen readers need the name spelled out.
        eye->setAccessibleName(eye->toolTip());
    }

    // The empty case comes first, so two empty fields never read "Passwords match." whatever
    // passwordsMatch() returns for them.
    if (model.password().isEmpty()) {
        setSymbol(m_hintSymbol, QStringLiteral("lock.fill"), QPalette::PlaceholderText);
        m_hint->setText(tr("The password stays in memory only while this sheet is open."));
    } else if (model.passwordsMatch()) {
        setSymbol(m_hintSymbol, QStringLiteral("checkmark.circle.fill"), ColorPalette::green);
        m_hint->setText(tr("Passwords match."));
    } else {
        setSymbol(m_hintSymbol, QStringLiteral("lock.fill"), QPalette::PlaceholderText);
        m_hint->setText(tr("Enter the same password twice."));
    }

    // A remote location counts as able to generate even without local PHP, and its symbol wins
    // over the local one. A local location with PHP gets the display symbol in indigo; one without
    // gets the orange triangle.
    const bool canAsk = model.isRemote() || model.isLocalPHPAvailable();
    const QColor tint = canAsk ? ColorPalette::indigo : systemOrange;
    setSymbol(m_noticeSymbol,
        model.isRemote() ? QStringLiteral("server.rack")
            : canAsk     ? QStringLiteral("display")
                         : QStringLiteral("exclamationmark.triangle.fill"),
        tint);
    m_noticeBox->setColor(tint);
    m_notice->setText(model.availabilityMessage());

    m_generate->setText(model.isGenerating() ? tr("Generating…") : tr("Generate PHP Hash"));
    m_generate->setEnabled(model.canGenerate());
    m_copyCommand->setText(model.password().isEmpty() ? tr("Copy PHP Template") : tr("Copy PHP Command"));
    // Copying does not depend on canGenerate(), so the command can be taken elsewhere when PHP is
    // not available here.
    m_copyCommand->setEnabled(!model.isGenerating());
    m_copied->setVisible(!model.copiedItem().isEmpty());
    m_copied->setText(tr("Copied %1").arg(model.copiedItem()));
    // The label asks for commandText(true) while the copy button uses the default argument, so the
    // text on screen need not equal the text on the clipboard.
    m_command->setText(model.commandText(true));
    m_commandNote->setText(model.password().isEmpty()
            ? tr("The template uses the exact PHP form. Enter a password to create a command that uses Base64 "
                 "rather than placing the password in clear text.")
            : tr("Base64 avoids exposing the password as a literal shell argument, but it is reversible. Treat the "
                 "copied command as sensitive and run it promptly."));
    m_hashBox->setVisible(!model.generatedHash().isEmpty());
    m_hash->setText(model.generatedHash());

    // The error stays in the model until the alert is dismissed, and each change in between runs
    // this again. The flag keeps those runs from stacking further alerts.
    if (model.errorMessage() && !m_alertShown) {
        m_alertShown = true;
        auto *alert = new QMessageBox(
            QMessageBox::Warning, tr("PHP Password Hash"), *model.errorMessage(), QMessageBox::Ok, this);
        alert->setObjectName(QStringLiteral("phpHashAlert"));
        // Shows markup characters in an error message as they are.
        alert->setTextFormat(Qt::PlainText);
        connect(alert, &QMessageBox::finished, this, [this] {
            // The flag drops before the message is cleared, so a refresh() set off by the clearing
            // can already open an alert for a new error.
            m_alertShown = false;
            m_model->clearErrorMessage();
        });
        ModalSheet::open(*alert);
    }
}

void PHPPasswordHashView::copy(const QString &text, const QString &word, bool secret)
{
    auto *data = new QMimeData;
    data->setText(text);
    // The command carries the password, reversibly: clipboard managers are asked not to keep it.
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of the data, so it is filled in beforehand and not deleted
    // here.
    QGuiApplication::clipboard()->setMimeData(data);
    // Comes last, so the "Copied" label follows the clipboard change; refresh() shows it for as
    // long as the model keeps the word.
    m_model->setCopiedItem(word);
}

#include "moc_PHPPasswordHashView.cpp"
