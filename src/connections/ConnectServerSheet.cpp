/*
 * Builds the connection dialog and keeps it in step with its model. User edits go straight from
 * the widgets to the model's setters, and the model's `changed` signal leads back to `refresh`,
 * which rewrites the form from the model's state. Questions from the model open as message boxes
 * over the sheet, and their outcome returns to the model as an answer. Closing is a round trip as
 * well: `reject` asks the model to cancel, and the model's `dismissRequested` then closes the
 * dialog, with `m_closing` telling a cancelled sheet from one that finished its work.
 */
#include "connections/ConnectServerSheet.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "connections/SavedServersList.h"
#include "remote/CorvalentHostKeyValidator.h"
#include "views/common/FileChooser.h"
#include "views/common/ModalSheet.h"
#include "views/common/WashPanel.h"
#include "views/panels/AlertBox.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

using Mode = ConnectServerSheetModel::AuthenticationMode;

// Makes a small, dimmed, wrapping label. Plain text format shows markup characters in `text` as
// they are.
QLabel *captionLabel(const QString &text, QWidget *parent, qreal smaller = 2)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    // The floor of 7 points keeps captions legible: a 10 point font gives 8, while an 8 point font
    // would give 6 and is held at 7. It also catches fonts sized in pixels, whose point size reads
    // as -1.
    font.setPointSizeF(qMax(7.0, font.pointSizeF() - smaller));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A caption with a symbol before it.
QWidget *symbolCaption(const QString &symbol, const QString &text, QWidget *parent, QLabel **labelOut = nullptr)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    ThemedTints::symbol(*icon, symbol, 12, QPalette::PlaceholderText);
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    QLabel *label = captionLabel(text, row);
    layout->addWidget(label, 1);
    // The caller gets the inner label, not the row. The row is that label's parent widget, which
    // is how `refresh` hides symbol and text together.
    if (labelOut)
        *labelOut = label;
    return row;
}

// QLineEdit::setText moves the cursor to the end and drops the selection. Skipping equal text lets
// the user type in the middle of a field while refreshes run.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// The model is created first, as a child of the dialog, because the saved-servers column and the
// form both connect to it while they are built. It is destroyed together with the dialog.
ConnectServerSheet::ConnectServerSheet(std::optional<QUuid> initialProfileID, const QString &initialAddress,
    QWidget *parent, SavedSSHConnectionsStore *store, SFTPConnectionManager *manager,
    ConnectServerSheetModel::MountFunction mount)
    : QDialog(parent)
    , m_model(new ConnectServerSheetModel(initialProfileID, initialAddress, store, manager, std::move(mount), this))
{
    setWindowTitle(tr("Connect to Server"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sheet takes the height its shown fields ask for, never less than `minimumHeight`, and
    // follows them as the address, the mode or a check box shows and hides sections. A minimum
    // set on the dialog itself would replace the layout's and crush the fields that do not fit.
    layout->addStrut(minimumHeight);
    // This constraint also keeps the user from resizing the sheet by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new SavedServersList(m_model, this));
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    layout->addWidget(makeForm());

    connect(m_model, &ConnectServerSheetModel::changed, this, &ConnectServerSheet::refresh);
    connect(m_model, &ConnectServerSheetModel::connected, this, &ConnectServerSheet::connected);
    // The model asks for the sheet to close in two cases. After `reject` the flag is already set
    // and the dialog ends as rejected. Otherwise the request came from the model itself and the
    // dialog ends as accepted. The base-class call is spelled out because the override would be
    // the wrong one to enter here.
    connect(m_model, &ConnectServerSheetModel::dismissRequested, this, [this] {
        if (m_closing)
            return QDialog::reject();
        // Set before `accept`, so that a `reject` arriving from now on goes straight to the base
        // class instead of asking the model to cancel.
        m_closing = true;
        accept();
    });
    connect(m_model, &ConnectServerSheetModel::hostKeyPromptRequested, this, &ConnectServerSheet::askHostKey);
    connect(m_model, &ConnectServerSheetModel::mountQuestionAsked, this, &ConnectServerSheet::askMountQuestion);
    // Must come last: it touches the widgets made by `makeForm` and would meet null pointers
    // before that.
    refresh();
}

// Both callbacks are invoked without a check, so they must not be empty. They are tied to the
// sheet as context object and go away with it.
ConnectServerSheet *ConnectServerSheet::present(QWidget *window, std::optional<QUuid> initialProfileID,
    const QString &initialAddress, std::function<void(const QUrl &)> onConnected, std::function<void()> onClosed,
    SavedSSHConnectionsStore *store, SFTPConnectionManager *manager, ConnectServerSheetModel::MountFunction mount)
{
    auto *sheet = new ConnectServerSheet(initialProfileID, initialAddress, window, store, manager, std::move(mount));
    // Connected before the sheet opens, so nothing it emits while open is missed.
    connect(sheet, &ConnectServerSheet::connected, sheet, std::move(onConnected));
    // `finished` follows accepting as well as rejecting, so `onClosed` runs in both cases; the
    // result code is dropped.
    connect(sheet, &QDialog::finished, sheet, std::move(onClosed));
    ModalSheet::open(*sheet);
    return sheet;
}

// The texts are translated at the moment of this call, so translations have to be installed before
// it. The action captures nothing and works on the window it is handed.
void ConnectServerSheet::registerToolbarButton()
{
    MainWindowToolbar::registerTool({ tr("Connect to Server"), QStringLiteral("network"),
        tr("Connect to server (SFTP / SSH / SMB / FTP / WebDAV / NFS)"), {},
        [](ContentView &window) { window.connectToServer(); } });
}

// Builds the form's widgets without their state, which `refresh` fills in. Line edits are wired
// through `textEdited`, which fires for the user's typing but not for setText, so a refresh does
// not feed back into the model.
QWidget *ConnectServerSheet::makeForm()
{
    auto *form = new QWidget(this);
    // With a fixed width, long captions and error messages wrap and make the sheet taller rather
    // than wider.
    form->setFixedWidth(475);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    m_title = new QLabel(form);
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 4);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    header->addStretch();
    m_newButton = new QPushButton(tr("New"), form);
    m_newButton->setObjectName(QStringLiteral("newButton"));
    // Push buttons in a dialog are auto-default unless told otherwise and would take the Return
    // key when focused. Turning that off leaves Return to Connect.
    m_newButton->setAutoDefault(false);
    connect(m_newButton, &QPushButton::clicked, m_model, &ConnectServerSheetModel::startNewConnection);
    header->addWidget(m_newButton);
    layout->addLayout(header);

    m_address = new QLineEdit(form);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setPlaceholderText(QStringLiteral("sftp://server.example.com/home/user"));
    connect(m_address, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setAddress);
    layout->addWidget(m_address);

    m_username = new QLineEdit(form);
    m_username->setObjectName(QStringLiteral("username"));
    connect(m_username, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setUsername);
    layout->addWidget(m_username);

    // Both sections are created with the dialog as parent; adding them to this layout moves them
    // under the form.
    m_sftpSection = makeSFTPSection();
    layout->addWidget(m_sftpSection);
    m_mountSection = makeMountSection();
    layout->addWidget(m_mountSection);

    m_supported = captionLabel(QString(), form);
    m_supported->setObjectName(QStringLiteral("supportedSchemes"));
    layout->addWidget(m_supported);

    // Plain text, so that a message containing markup is shown literally, and selectable, so that
    // it can be copied.
    m_error = new QLabel(form);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ThemedTints::text(*m_error, ColorPalette::rose);
    layout->addWidget(m_error);
    // Takes up spare height when the fields need less than the sheet's minimum, which keeps the
    // buttons at the bottom.
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_saveButton = new QPushButton(tr("Save Profile"), form);
    m_saveButton->setObjectName(QStringLiteral("saveProfileButton"));
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, m_model, &ConnectServerSheetModel::saveProfile);
    buttons->addWidget(m_saveButton);
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    // Takes the same path as Escape, so the model gets to cancel before the dialog closes.
    connect(cancel, &QPushButton::clicked, this, &ConnectServerSheet::reject);
    buttons->addWidget(cancel);
    m_connectButton = new QPushButton(form);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    // Return in a line edit presses this button, as long as `refresh` has left it enabled.
    m_connectButton->setDefault(true);
    connect(m_connectButton, &QPushButton::clicked, m_model, [this] { m_model->connect(); });
    buttons->addWidget(m_connectButton);
    layout->addLayout(buttons);
    return form;
}

// Makes the key fields and the password field together; `refresh` shows the ones that fit the
// authentication mode. What was typed in one mode is therefore not lost by destroying widgets on a
// switch.
QWidget *ConnectServerSheet::makeSFTPSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("sftpSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *picker = new QHBoxLayout;
    picker->addWidget(new QLabel(tr("Authentication"), section));
    // A button group is exclusive by default, so checking one mode unchecks the other.
    m_authentication = new QButtonGroup(section);
    for (const auto &[mode, title, name] : { std::tuple { Mode::password, tr("Password"), "passwordMode" },
             std::tuple { Mode::privateKey, tr("SSH Key"), "keyMode" } }) {
        auto *button = new QToolButton(section);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(title);
        button->setCheckable(true);
        // The mode's number serves as the button's ID. `refresh` looks the button up by it and
        // uses the result unchecked, so a mode added to the enum needs a button in this loop too.
        m_authentication->addButton(button, int(mode));
        picker->addWidget(button);
    }
    picker->addStretch();
    // `idClicked` reports clicks, not setChecked, so the check made by `refresh` does not return
    // here.
    connect(m_authentication, &QButtonGroup::idClicked, m_model,
        [this](int id) { m_model->setAuthenticationMode(Mode(id)); });
    layout->addLayout(picker);

    m_keySection = new QWidget(section);
    m_keySection->setObjectName(QStringLiteral("keySection"));
    auto *keyLayout = new QVBoxLayout(m_keySection);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    auto *keyRow = new WashPanel(QColor(127, 127, 127), 30 / 255.0, 8, m_keySection);
    keyRow->setObjectName(QStringLiteral("keyRow"));
    auto *keyRowLayout = new QHBoxLayout(keyRow);
    keyRowLayout->setContentsMargins(9, 9, 9, 9);
    keyRowLayout->setSpacing(8);
    auto *keyIcon = new QLabel(keyRow);
    ThemedTints::symbol(*keyIcon, QStringLiteral("key.fill"), 14, ColorPalette::amber);
    keyRowLayout->addWidget(keyIcon);
    m_keyPath = new QLabel(keyRow);
    m_keyPath->setObjectName(QStringLiteral("keyPath"));
    m_keyPath->setTextFormat(Qt::PlainText);
    // An explicit minimum replaces the label's own, which would be the width of its text, so a
    // long path cannot force the row wider.
    m_keyPath->setMinimumWidth(120);
    keyRowLayout->addWidget(m_keyPath, 1);
    auto *choose = new QPushButton(tr("Choose from ~/.ssh…"), keyRow);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &ConnectServerSheet::chooseKey);
    keyRowLayout->addWidget(choose);
    keyLayout->addWidget(keyRow);
    m_passphrase = new QLineEdit(m_keySection);
    m_passphrase->setObjectName(QStringLiteral("passphrase"));
    m_passphrase->setEchoMode(QLineEdit::Password);
    m_passphrase->setPlaceholderText(tr("Key passphrase (only if your key is encrypted)"));
    connect(m_passphrase, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setPrivateKeyPassphrase);
    keyLayout->addWidget(m_passphrase);
    keyLayout->addWidget(captionLabel(tr("OpenSSH Ed25519 and RSA private keys are supported. The key remains in its "
                                         "original location and its passphrase is never saved."),
        m_keySection));
    layout->addWidget(m_keySection);

    m_sftpPassword = new QLineEdit(section);
    m_sftpPassword->setObjectName(QStringLiteral("sftpPassword"));
    m_sftpPassword->setEchoMode(QLineEdit::Password);
    m_sftpPassword->setPlaceholderText(tr("SSH password"));
    connect(m_sftpPassword, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setPassword);
    layout->addWidget(m_sftpPassword);

    auto *saved = new QGroupBox(tr("Saved connection"), section);
    auto *savedLayout = new QVBoxLayout(saved);
    savedLayout->setSpacing(8);
    m_saveConnection = new QCheckBox(tr("Save connection profile"), saved);
    m_saveConnection->setObjectName(QStringLiteral("saveConnection"));
    // `clicked` carries the new state and fires for user clicks but not for setChecked, so
    // `refresh` can set the box without calling the setter. The other check boxes rely on the
    // same.
    connect(m_saveConnection, &QCheckBox::clicked, m_model, &ConnectServerSheetModel::setSaveConnection);
    savedLayout->addWidget(m_saveConnection);
    m_profileName = new QLineEdit(saved);
    m_profileName->setObjectName(QStringLiteral("profileName"));
    m_profileName->setPlaceholderText(tr("Connection name (e.g. Production Server)"));
    connect(m_profileName, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setProfileName);
    savedLayout->addWidget(m_profileName);
    m_connectsAutomatically = new QCheckBox(tr("Reconnect automatically when Corvalent starts"), saved);
    m_connectsAutomatically->setObjectName(QStringLiteral("connectsAutomatically"));
    connect(m_connectsAutomatically, &QCheckBox::clicked, m_model, &ConnectServerSheetModel::setConnectsAutomatically);
    savedLayout->addWidget(m_connectsAutomatically);
    // The note applies to key authentication, and `m_keyNote` is kept so that `refresh` can hide
    // its row in password mode.
    savedLayout->addWidget(symbolCaption(QStringLiteral("lock.fill"),
        tr("Only the key path is saved; its passphrase is never saved."), saved, &m_keyNote));
    m_rememberPassword = new QCheckBox(tr("Save password securely in the system keyring"), saved);
    m_rememberPassword->setObjectName(QStringLiteral("rememberPassword"));
    connect(m_rememberPassword, &QCheckBox::clicked, m_model, &ConnectServerSheetModel::setRememberPassword);
    savedLayout->addWidget(m_rememberPassword);
    layout->addWidget(saved);

    layout->addWidget(symbolCaption(QStringLiteral("lock.shield.fill"),
        tr("Only server metadata is stored in settings. Passwords remain in the system keyring, and the SSH host "
           "fingerprint is verified separately."),
        section));
    return section;
}

// Stands in for the SFTP section when the address is not an SFTP one. Its password field feeds the
// same model value as the SSH password field.
QWidget *ConnectServerSheet::makeMountSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("mountSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mountPassword = new QLineEdit(section);
    m_mountPassword->setObjectName(QStringLiteral("mountPassword"));
    m_mountPassword->setEchoMode(QLineEdit::Password);
    m_mountPassword->setPlaceholderText(tr("Password (optional)"));
    connect(m_mountPassword, &QLineEdit::textEdited, m_model, &ConnectServerSheetModel::setPassword);
    layout->addWidget(m_mountPassword);
    layout->addWidget(captionLabel(tr("Leave username/password empty for guest access."), section));
    return section;
}

// Rewrites the whole form from the model, whatever changed, so it can run at any time and any
// number of times. The widgets hold no state of their own that counts: a new field needs a line
// here as well as a signal to its setter.
void ConnectServerSheet::refresh()
{
    const bool sftp = m_model->isSFTPAddress();
    const bool keyMode = m_model->authenticationMode() == Mode::privateKey;
    m_title->setText(m_model->title());
    // Starting anew makes sense while a saved profile is selected; without one the form is already
    // a new connection.
    m_newButton->setVisible(m_model->selectedProfileID().has_value());
    setTextKeepingCursor(m_address, m_model->address());
    setTextKeepingCursor(m_username, m_model->username());
    m_username->setPlaceholderText(sftp ? tr("SSH username") : tr("Username (optional)"));
    // Exactly one of the two sections is visible. The key and password choice below is made even
    // while the SFTP section is hidden, and shows once the section does.
    m_sftpSection->setVisible(sftp);
    m_mountSection->setVisible(!sftp);
    m_authentication->button(int(m_model->authenticationMode()))->setChecked(true);
    m_keySection->setVisible(keyMode);
    m_sftpPassword->setVisible(!keyMode);
    setTextKeepingCursor(m_sftpPassword, m_model->password());
    // The model holds one password for both fields, so writing it to both lets the text carry over
    // when the address switches sections.
    setTextKeepingCursor(m_mountPassword, m_model->password());
    setTextKeepingCursor(m_passphrase, m_model->privateKeyPassphrase());
    const bool hasKey = !m_model->privateKeyPath().isEmpty();
    const QString keyText = hasKey ? m_model->privateKeyPath() : tr("No SSH key selected");
    // Elided in the middle, so the start of the path and the file name both stay readable. The
    // tooltip holds the full path.
    m_keyPath->setText(m_keyPath->fontMetrics().elidedText(keyText, Qt::ElideMiddle, m_keyPath->width()));
    m_keyPath->setToolTip(hasKey ? plainToolTip(keyText) : QString());
    m_keyPath->setForegroundRole(hasKey ? QPalette::WindowText : QPalette::PlaceholderText);
    m_saveConnection->setChecked(m_model->saveConnection());
    m_profileName->setVisible(m_model->saveConnection());
    m_connectsAutomatically->setVisible(m_model->saveConnection());
    setTextKeepingCursor(m_profileName, m_model->profileName());
    m_connectsAutomatically->setChecked(m_model->connectsAutomatically());
    // Hides the row rather than the label; otherwise the lock symbol would stay behind alone.
    m_keyNote->parentWidget()->setVisible(keyMode);
    m_rememberPassword->setVisible(!keyMode);
    m_rememberPassword->setChecked(m_model->rememberPassword());
    m_supported->setText(m_model->supportedSchemesText());
    m_error->setText(m_model->errorText());
    m_error->setVisible(!m_model->errorText().isEmpty());
    // A profile can be saved for SFTP addresses with the save box checked; for other addresses the
    // button disappears even if the box is still checked.
    m_saveButton->setVisible(sftp && m_model->saveConnection());
    m_saveButton->setEnabled(m_model->canSaveProfile());
    // Told on the disabled button, which takes no click that could say it.
    m_saveButton->setToolTip(m_model->isConnecting() ? QString() : m_model->profileInputProblem());
    m_connectButton->setText(m_model->isConnecting() ? tr("Connecting…") : tr("Connect"));
    m_connectButton->setEnabled(m_model->canConnect());

    // The profile stays pending while the user decides, and further refreshes can run meanwhile.
    // Looking for the open box by name keeps them from stacking a second one on top.
    if (m_model->pendingDeleteProfile() && !findChild<QMessageBox *>(QStringLiteral("removeProfileAlert")))
        confirmRemoval();
}

// Cancel, Escape and the window's close button all arrive here. The first call hands the decision
// to the model, which may have an attempt to stop, and returns with the dialog still in the
// model's hands.
void ConnectServerSheet::reject()
{
    if (!m_closing) {
        // Must be set before `cancel`: the model may emit `dismissRequested` during that call, and
        // with the flag still false the sheet would end as accepted.
        m_closing = true;
        m_model->cancel(); // asks to close again, through dismissRequested
        return;
    }
    // Reached when a second request comes while the first is under way, for instance Escape
    // pressed twice; the dialog then closes without waiting for the model.
    QDialog::reject();
}

// Starts in the user's key folder, e.g. /home/user/.ssh for the home folder /home/user. The choice
// goes to the model as a path, and the key row shows it at the next refresh.
void ConnectServerSheet::chooseKey()
{
    // Hidden entries shown: keys live in ~/.ssh, itself hidden in the home folder.
    FileChooser::open(this,
        { .pick = FileChooser::Pick::file,
            .title = tr("Choose SSH Private Key"),
            .acceptLabel = tr("Choose Key"),
            .start = QDir::homePath() + QStringLiteral("/.ssh"),
            .showHidden = true },
        [model = m_model](const FileChooser::Choice &choice) { model->choosePrivateKey(choice.path()); });
}

// Asks whether to trust a server's host key and reports the outcome under the prompt's ID. Any end
// other than a click on the trusting button counts as a refusal.
void ConnectServerSheet::askHostKey(const HostKeyTrustPrompt &prompt)
{
    auto *box = new QMessageBox(prompt.keyChanged ? QMessageBox::Critical : QMessageBox::Warning, prompt.message(),
        prompt.message(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("hostKeyPrompt"));
    box->setInformativeText(prompt.informativeText());
    AlertBox::makeReadable(box);
    QPushButton *first = AlertBox::addButton(box, prompt.firstButton(), QMessageBox::AcceptRole);
    QPushButton *second = AlertBox::addButton(box, prompt.secondButton(), QMessageBox::RejectRole);
    // Which button trusts depends on the prompt, not on its role. If `secondButtonTrusts` is true,
    // the second button trusts although it has the reject role, and the first one refuses. The
    // code below therefore goes by these pointers and not by roles or result codes.
    QPushButton *trusting = prompt.secondButtonTrusts() ? second : first;
    QPushButton *refusing = trusting == first ? second : first;
    // Return refuses too, so trusting a key takes a deliberate choice.
    box->setDefaultButton(refusing);
    // Escape and closing the box press the escape button, which the roles alone would make the
    // changed-key prompt's Trust New Key.
    box->setEscapeButton(refusing);
    // Copied because `prompt` is a reference and may be gone by the time the user answers; the box
    // is opened without waiting for its result.
    const quint64 id = prompt.id;
    connect(box, &QMessageBox::finished, m_model,
        [model = m_model, box, trusting, id] { model->answerHostKeyPrompt(id, box->clickedButton() == trusting); });
    ModalSheet::open(*box);
}

// Offers the choices as buttons and answers with the position of the one clicked. The buttons
// share a role, so the role could not tell them apart.
void ConnectServerSheet::askMountQuestion(const QString &message, const QStringList &choices)
{
    auto *box = new QMessageBox(QMessageBox::Question, tr("Connect to Server"), message, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("mountQuestion"));
    AlertBox::makeReadable(box);
    // Kept in the order of `choices`, since the platform may lay the buttons out differently on
    // screen.
    QList<QPushButton *> buttons;
    for (const QString &choice : choices)
        buttons << AlertBox::addButton(box, choice, QMessageBox::AcceptRole);
    connect(box, &QMessageBox::finished, m_model, [model = m_model, box, buttons] {
        // The cast pointer is compared but not dereferenced. With two choices, clicking the second
        // gives 1; a box that ends without a clicked button gives null, hence -1, and the model
        // receives no choice.
        const qsizetype index = buttons.indexOf(static_cast<QPushButton *>(box->clickedButton()));
        model->answerMountQuestion(index >= 0 ? std::optional<int>(int(index)) : std::nullopt);
    });
    ModalSheet::open(*box);
}

// Called from `refresh` while the model has a profile pending removal. The box just collects the
// decision; the model does the removing.
void ConnectServerSheet::confirmRemoval()
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Remove Saved Connection?"), tr("Remove Saved Connection?"),
        QMessageBox::NoButton, this);
    // `refresh` searches for this exact name to see whether the question is already open, so the
    // two strings must stay equal.
    box->setObjectName(QStringLiteral("removeProfileAlert"));
    box->setInformativeText(tr("The saved profile and its password in the system keyring will be removed. The trusted "
                               "host fingerprint is retained for security."));
    AlertBox::makeReadable(box);
    QPushButton *remove = AlertBox::addButton(box, tr("Remove Profile & Password"), QMessageBox::DestructiveRole);
    AlertBox::addButton(box, tr("Cancel"), QMessageBox::RejectRole);
    // Both outcomes must reach the model. If closing the box went unreported, the profile would
    // stay pending and a later refresh would ask again. Escape presses Cancel, the one button with
    // the reject role, and so ends in `cancelRemoval`.
    connect(box, &QMessageBox::finished, m_model, [model = m_model, box, remove] {
        if (box->clickedButton() == remove)
            model->confirmRemoval();
        else
            model->cancelRemoval();
    });
    ModalSheet::open(*box);
}

#include "moc_ConnectServerSheet.cpp"
