#include "ConnectionsTestSupport.h"

#include "connections/ConnectServerSheet.h"
#include "pane/PaneViewModel.h"

#include "support/FileDialogDriver.h"
#include "support/ThemeSwitch.h"
#include "support/ToolTipText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

template<typename T> T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

QList<QWidget *> rows(QWidget &sheet)
{
    // In list order: rows are made in that order, and old ones are deleted at once.
    return sheet.findChildren<QWidget *>(QStringLiteral("savedServerRow"));
}

void typeInto(QWidget &sheet, const char *field, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(sheet, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks the button of the open message box whose text is `button`.
QMessageBox *visibleMessageBox(const QString &name)
{
    QMessageBox *box = nullptr;
    waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = top->findChild<QMessageBox *>(name); found && found->isVisible())
                box = found;
        return box != nullptr;
    });
    return box;
}

// The title as the button shows it: "&&" is an ampersand, a lone "&" marks the next letter as
// the shortcut and is not shown.
QString shownTitle(const QAbstractButton *button)
{
    const QString text = button->text();
    QString shown;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == QLatin1Char('&') && index + 1 < text.size())
            ++index;
        shown += text[index];
    }
    return shown;
}

// Clicks the button that shows `button` in the message box named `name`.
bool answerMessageBox(const QString &name, const QString &button)
{
    QMessageBox *box = visibleMessageBox(name);
    if (!box)
        return false;
    for (QAbstractButton *candidate : box->buttons())
        if (shownTitle(candidate) == button) {
            candidate->click();
            return true;
        }
    return false;
}

struct SheetTest : ServerTest {
    std::unique_ptr<ConnectServerSheet> makeSheet(
        std::optional<QUuid> initialProfileID = std::nullopt, const QString &address = {})
    {
        auto sheet = std::make_unique<ConnectServerSheet>(initialProfileID, address, nullptr, store.get(), &manager);
        sheet->show();
        return sheet;
    }
};

} // namespace

TEST_F(SheetModelTest, TheFormShowsTheSectionsOfTheAddressAndMode)
{
    ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
    sheet.show();
    EXPECT_EQ(child<QLineEdit>(sheet, "address")->text(), QStringLiteral("sftp://"));
    EXPECT_EQ(child<QLabel>(sheet, "title")->text(), QStringLiteral("Connect to Server"));
    EXPECT_FALSE(child<QPushButton>(sheet, "newButton")->isVisible());
    EXPECT_TRUE(child<QWidget>(sheet, "sftpSection")->isVisible());
    EXPECT_TRUE(child<QPushButton>(sheet, "connectButton")->isEnabled());
    EXPECT_TRUE(
        child<QLabel>(sheet, "supportedSchemes")->text().startsWith(QStringLiteral("Supported: sftp://  ssh://")));

    QTest::mouseClick(child<QToolButton>(sheet, "keyMode"), Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>(sheet, "keySection")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(sheet, "sftpPassword")->isVisible());
    EXPECT_EQ(child<QLabel>(sheet, "keyPath")->text(), QStringLiteral("No SSH key selected"));
    EXPECT_FALSE(child<QCheckBox>(sheet, "rememberPassword")->isVisible());

    child<QCheckBox>(sheet, "saveConnection")->click();
    EXPECT_FALSE(child<QLineEdit>(sheet, "profileName")->isVisible());
    EXPECT_FALSE(child<QPushButton>(sheet, "saveProfileButton")->isVisible());
    child<QCheckBox>(sheet, "saveConnection")->click();

    typeInto(sheet, "address", QStringLiteral("smb://nas/share"));
    EXPECT_FALSE(child<QWidget>(sheet, "sftpSection")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(sheet, "mountPassword")->isVisible());
    EXPECT_FALSE(child<QPushButton>(sheet, "saveProfileButton")->isVisible());
    EXPECT_EQ(child<QLineEdit>(sheet, "username")->placeholderText(), QStringLiteral("Username (optional)"));

    typeInto(sheet, "address", QStringLiteral("   "));
    EXPECT_FALSE(child<QPushButton>(sheet, "connectButton")->isEnabled());
}

namespace {

// The sheet's layout has settled on its fields as they show now: every shown field at least as high
// as it asks to be (with wrapped text: as high as its lines take at its width) and inside the box that
// holds it. Each field found short or out of its box is named.
QStringList crushedFields(QWidget &sheet)
{
    QStringList crushed;
    for (QWidget *field : sheet.findChildren<QWidget *>()) {
        if (!field->isVisible()
            || !(qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractButton *>(field)
                || qobject_cast<QLabel *>(field) || qobject_cast<QGroupBox *>(field)))
            continue;
        const int wanted
            = field->hasHeightForWidth() ? field->heightForWidth(field->width()) : field->sizeHint().height();
        const QWidget *box = field->parentWidget();
        const QRect inside = qobject_cast<const QGroupBox *>(box) ? box->contentsRect() : box->rect();
        if (field->height() < wanted || !inside.contains(field->geometry()))
            crushed << QStringLiteral("%1 \"%2\" %3 px high, asks %4, at %5,%6 in %7x%8")
                           .arg(QString::fromLatin1(field->metaObject()->className()),
                               field->objectName().isEmpty() ? field->property("text").toString() : field->objectName())
                           .arg(field->height())
                           .arg(wanted)
                           .arg(field->y())
                           .arg(field->x())
                           .arg(inside.width())
                           .arg(inside.height());
    }
    return crushed;
}

} // namespace

// The sheet is as high as its shown fields ask, never less than its 455 pixels, and follows them as
// the mode, the address and the saved-connection box change what shows.
TEST_F(SheetModelTest, EveryShownFieldHasItsHeightInEachModeAndTheSheetFollowsThem)
{
    ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
    sheet.show();
    const auto settledHeight = [&](const char *mode) {
        SCOPED_TRACE(mode);
        // The layouts that the change asked for, as the event loop runs them: each box laid out
        // asks for the one around it, up to the sheet, a level per round.
        for (int level = 0; level < 10; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(crushedFields(sheet).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_GE(sheet.height(), ConnectServerSheet::minimumHeight);
        return sheet.height();
    };
    QCheckBox *saveConnection = child<QCheckBox>(sheet, "saveConnection");
    ASSERT_TRUE(saveConnection->isChecked());
    ASSERT_TRUE(child<QLineEdit>(sheet, "profileName")->isVisible());

    const int password = settledHeight("password");
    QTest::mouseClick(child<QToolButton>(sheet, "keyMode"), Qt::LeftButton);
    const int key = settledHeight("SSH key");
    EXPECT_GT(key, password);
    saveConnection->click();
    ASSERT_FALSE(child<QLineEdit>(sheet, "profileName")->isVisible());
    EXPECT_LT(settledHeight("SSH key, not saved"), key);
    saveConnection->click();
    EXPECT_EQ(settledHeight("SSH key, saved again"), key);
    QTest::mouseClick(child<QToolButton>(sheet, "passwordMode"), Qt::LeftButton);
    EXPECT_EQ(settledHeight("password again"), password);

    // An error line under the form takes its room too: "sftp://" names no server.
    QTest::mouseClick(child<QPushButton>(sheet, "connectButton"), Qt::LeftButton);
    ASSERT_TRUE(child<QLabel>(sheet, "errorText")->isVisible());
    const int passwordWithError = settledHeight("password with an error");
    EXPECT_GT(passwordWithError, password);

    typeInto(sheet, "address", QStringLiteral("smb://nas/share"));
    ASSERT_TRUE(child<QLineEdit>(sheet, "mountPassword")->isVisible());
    EXPECT_LT(settledHeight("a mount"), passwordWithError);
}

// "sftp://alice@" names no server: saved, it would be a connection that can never connect. Save is
// refused for it, with the reason on the button, and nothing reaches the store or its settings,
// whether the server is left out or left blank, the user in the address or in its own field.
TEST_F(SheetModelTest, SaveRefusesAnAddressWithoutAServerAndStoresNothing)
{
    const SavedSSHConnection kept = store->upsert(std::nullopt, QStringLiteral("Files"),
        QStringLiteral("files.example"), 22, QStringLiteral("bob"), QStringLiteral("/srv"), {}, false, false);
    Settings::open().sync();
    const auto settingsFile = [] {
        QFile file(Settings::open().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    const std::string fileBefore = settingsFile().toStdString();
    const auto stored
        = [] { return Settings::open().value(SavedSSHConnectionsStore::defaultsKey).toString().toStdString(); };
    const std::string storedBefore = stored();
    ASSERT_NE(storedBefore.find("files.example"), std::string::npos);

    ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
    sheet.show();
    QPushButton *save = child<QPushButton>(sheet, "saveProfileButton");
    const struct {
        const char *address;
        const char *username;
    } cases[] = {
        { "sftp://alice@", "" },
        { "sftp://alice@ \t ", "" },
        { " sftp://alice@:2222/srv", "" },
        { "sftp://", "alice" },
        { "SSH://   ", "alice" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " as " + c.username);
        typeInto(sheet, "address", QString::fromUtf8(c.address));
        QLineEdit *username = child<QLineEdit>(sheet, "username");
        username->clear();
        QTest::keyClicks(username, QString::fromUtf8(c.username));
        ASSERT_TRUE(save->isVisible());
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(save->toolTip().toStdString(), "Enter a valid SFTP host and SSH username before saving.");
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(store->profiles().size(), 1);
        EXPECT_EQ(stored(), storedBefore);
    }
    Settings::open().sync();
    EXPECT_EQ(settingsFile().toStdString(), fileBefore);
    SavedSSHConnectionsStore reloaded;
    ASSERT_EQ(reloaded.profiles().size(), 1);
    EXPECT_EQ(reloaded.profiles()[0].id, kept.id);

    // With a server the same form saves, and the button says nothing.
    typeInto(sheet, "address", QStringLiteral("sftp://alice@files2.example"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->toolTip().toStdString(), "");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(store->profiles().size(), 2);
}

// The key chooser opens in ~/.ssh and lists hidden entries, so that ~/.ssh is found from the home too.
TEST_F(SheetModelTest, ChooseKeyTakesTheFilePickedInTheDialog)
{
    using namespace FileDialogDriver;
    const QString ssh = QDir::homePath() + QStringLiteral("/.ssh");
    ASSERT_TRUE(QDir().mkpath(ssh));
    for (const QString &name : { QStringLiteral("id_ed25519"), QStringLiteral("id_rsa") }) {
        QFile key(ssh + QLatin1Char('/') + name);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    }
    ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
    sheet.resize(700, sheet.sizeHint().height());
    sheet.show();
    QTest::mouseClick(child<QToolButton>(sheet, "keyMode"), Qt::LeftButton);
    QPushButton *choose = nullptr;
    for (QPushButton *button : sheet.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Choose from ~/.ssh…"))
            choose = button;
    ASSERT_TRUE(choose);
    const auto shownKey = [&] { return toolTipAsRead(child<QLabel>(sheet, "keyPath")->toolTip()); };

    choose->click();
    QFileDialog *dialog = waitForDialog(&sheet);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose SSH Private Key"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Choose Key"));
    EXPECT_EQ(dialog->directory().absolutePath(), ssh);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("id_rsa")));
    cancelButton(*dialog)->click();
    EXPECT_EQ(child<QLabel>(sheet, "keyPath")->text(), QStringLiteral("No SSH key selected"));

    choose->click();
    dialog = waitForDialog(&sheet);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("id_rsa")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(shownKey(), ssh + QStringLiteral("/id_rsa"));
    EXPECT_EQ(sheet.model().privateKeyPath(), ssh + QStringLiteral("/id_rsa"));

    choose->click();
    dialog = waitForDialog(&sheet);
    ASSERT_TRUE(dialog);
    goUp(*dialog);
    EXPECT_TRUE(waitUntil([&] { return listedNames(*dialog).contains(QStringLiteral(".ssh")); }));
    typeAndReturn(*dialog, ssh + QStringLiteral("/id_ed25519"));
    EXPECT_EQ(shownKey(), ssh + QStringLiteral("/id_ed25519"));
}

TEST_F(SheetModelTest, TheSavedListShowsProfilesTheirSymbolsAndTheSelection)
{
    ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
    sheet.show();
    EXPECT_TRUE(child<QWidget>(sheet, "noSavedServers")->isVisible());

    const SavedSSHConnection automatic = store->upsert(
        std::nullopt, QStringLiteral("Auto"), QStringLiteral("a"), 2222, QStringLiteral("u"), {}, {}, true, true);
    store->upsert(
        std::nullopt, QStringLiteral("Plain"), QStringLiteral("b"), 22, QStringLiteral("u"), {}, {}, false, false);
    QList<QWidget *> shown = rows(sheet);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(child<QWidget>(sheet, "noSavedServers")->isVisible());
    EXPECT_EQ(child<QLabel>(*shown[0], "profileAddress")->text(), QStringLiteral("u@a:2222"));
    EXPECT_EQ(child<QLabel>(*shown[1], "profileAddress")->text(), QStringLiteral("u@b"));
    EXPECT_EQ(child<QLabel>(*shown[0], "profileSymbol")->property("symbol").toString(),
        QStringLiteral("bolt.horizontal.circle.fill"));
    EXPECT_EQ(child<QLabel>(*shown[1], "profileSymbol")->property("symbol").toString(),
        QStringLiteral("network.badge.shield.half.filled"));

    // A click on a row loads it for editing; the plus button clears the form and the highlight.
    child<QPushButton>(*shown[1], "loadProfileButton")->click();
    EXPECT_EQ(child<QLabel>(sheet, "title")->text(), QStringLiteral("Edit SSH Connection"));
    EXPECT_EQ(child<QLineEdit>(sheet, "address")->text(), QStringLiteral("sftp://u@b"));
    shown = rows(sheet);
    EXPECT_TRUE(shown[1]->property("selected").toBool());
    EXPECT_FALSE(shown[0]->property("selected").toBool());
    child<QToolButton>(sheet, "newConnectionButton")->click();
    EXPECT_EQ(child<QLineEdit>(sheet, "address")->text(), QStringLiteral("sftp://"));
    for (QWidget *row : rows(sheet))
        EXPECT_FALSE(row->property("selected").toBool());

    // Removal asks first; cancelling keeps the profile.
    sheet.model().requestRemoval(automatic);
    ASSERT_TRUE(answerMessageBox(QStringLiteral("removeProfileAlert"), QStringLiteral("Cancel")));
    EXPECT_EQ(rows(sheet).size(), 2);
    sheet.model().requestRemoval(automatic);
    ASSERT_TRUE(answerMessageBox(QStringLiteral("removeProfileAlert"), QStringLiteral("Remove Profile & Password")));
    EXPECT_EQ(rows(sheet).size(), 1);
}

TEST_F(SheetTest, FillTheFormConnectListTheHomeThenReconnectAfterARestart)
{
    PaneViewModel pane(std::nullopt, nullptr, &manager);
    ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > 0; }));
    const qint64 listedBefore = pane.contentsRevision();
    {
        auto sheet = makeSheet();
        QObject::connect(sheet.get(), &ConnectServerSheet::connected, &pane, &PaneViewModel::navigate);
        typeInto(*sheet, "address", address());
        typeInto(*sheet, "username", fixtures->passwordUser);
        typeInto(*sheet, "sftpPassword", fixtures->password);
        typeInto(*sheet, "profileName", QStringLiteral("Loopback"));
        QTest::mouseClick(child<QPushButton>(*sheet, "connectButton"), Qt::LeftButton);
        EXPECT_EQ(child<QPushButton>(*sheet, "connectButton")->text(), QStringLiteral("Connecting…"));
        // The sheet asks about the unknown host key; trusting it lets the sign-in go on. Host and
        // fingerprint are plain text.
        QMessageBox *hostKey = visibleMessageBox(QStringLiteral("hostKeyPrompt"));
        ASSERT_TRUE(hostKey);
        const auto *details = hostKey->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(details);
        EXPECT_EQ(details->textFormat(), Qt::PlainText);
        EXPECT_TRUE(details->text().contains(server->hostKeyFingerprint())) << details->text().toStdString();
        ASSERT_TRUE(answerMessageBox(QStringLiteral("hostKeyPrompt"), QStringLiteral("Trust & Connect")));
        ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }, 30000)) << sheet->model().errorText().toStdString();
        EXPECT_EQ(pane.currentURL().path(), fixtures->passwordUserHome);
        ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > listedBefore; }, 30000));
        EXPECT_FALSE(pane.errorMessage());
        EXPECT_TRUE(pane.isRemoteLocation());
    }

    // A new process: the store reads the settings again and a new manager has no session.
    SFTPConnectionActivity newActivity;
    SFTPConnectionManager newManager(&newActivity);
    SavedSSHConnectionsStore reloaded;
    ConnectServerSheet sheet(std::nullopt, {}, nullptr, &reloaded, &newManager);
    sheet.show();
    QSignalSpy connected(&sheet, &ConnectServerSheet::connected);
    const QList<QWidget *> shown = rows(sheet);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(child<QLabel>(*shown[0], "profileName")->text(), QStringLiteral("Loopback"));
    QTest::mouseClick(child<QToolButton>(*shown[0], "reconnectButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty() || !sheet.model().errorText().isEmpty(); }, 30000));
    ASSERT_EQ(connected.size(), 1) << sheet.model().errorText().toStdString();
    EXPECT_EQ(connected.first().first().toUrl().path(), fixtures->passwordUserHome);
}

// Every answer to the sheet's two host-key prompts, against a server met for the first time and
// then again with a new key: only the trusting button stores the key and connects; the other
// button, Return (the default button), Escape and closing the prompt store nothing and connect
// nothing.
TEST_F(SheetTest, OnlyTheTrustingAnswerOfEachHostKeyPromptStoresTheKeyAndConnects)
{
    // One attempt through a new sheet, its prompt answered by `answer`: "<the prompt's title>:
    // connected" or ": not connected".
    const auto attempt = [&](const std::function<void(QMessageBox &)> &answer) -> std::string {
        auto sheet = makeSheet();
        QSignalSpy connected(sheet.get(), &ConnectServerSheet::connected);
        typeInto(*sheet, "address", address());
        typeInto(*sheet, "username", fixtures->passwordUser);
        typeInto(*sheet, "sftpPassword", fixtures->password);
        QTest::mouseClick(child<QPushButton>(*sheet, "connectButton"), Qt::LeftButton);
        QMessageBox *prompt = visibleMessageBox(QStringLiteral("hostKeyPrompt"));
        if (!prompt)
            return "<no prompt>";
        const QString title = prompt->text();
        answer(*prompt);
        EXPECT_TRUE(waitUntil([&] { return !sheet->model().isConnecting(); }, 30000));
        return (title + (connected.isEmpty() ? QStringLiteral(": not connected") : QStringLiteral(": connected")))
            .toStdString();
    };
    const auto press = [](const QString &button) {
        return [button](QMessageBox &prompt) {
            for (QAbstractButton *candidate : prompt.buttons())
                if (shownTitle(candidate) == button)
                    return candidate->click();
            ADD_FAILURE() << "no button " << button.toStdString();
        };
    };
    // Return goes where a user's would: to the widget the prompt gave the focus.
    const auto enter = [](QMessageBox &prompt) {
        QWidget *focused = prompt.focusWidget();
        QTest::keyClick(focused ? focused : &prompt, Qt::Key_Return);
    };
    const auto escape = [](QMessageBox &prompt) { QTest::keyClick(&prompt, Qt::Key_Escape); };
    const auto close = [](QMessageBox &prompt) { prompt.close(); };
    const auto stored = [&] {
        const std::optional<QString> key = CorvalentHostKeyValidator::trustedHostKey(passwordKey());
        return key ? hostKeyFingerprint(*key).toStdString() : std::string("<none>");
    };
    const std::string firstKey = server->hostKeyFingerprint().toStdString();

    struct Refusal {
        const char *way;
        std::function<void(QMessageBox &)> answer;
    };
    const QList<Refusal> firstContactRefusals = { { "Cancel", press(QStringLiteral("Cancel")) }, { "Return", enter },
        { "Escape", escape }, { "closing", close } };
    for (const Refusal &refusal : firstContactRefusals) {
        SCOPED_TRACE(refusal.way);
        EXPECT_EQ(attempt(refusal.answer), "Trust SSH Host?: not connected");
        EXPECT_EQ(stored(), "<none>");
        EXPECT_FALSE(activity.onlineIdentifiers().contains(passwordKey()));
    }
    EXPECT_EQ(attempt(press(QStringLiteral("Trust & Connect"))), "Trust SSH Host?: connected");
    EXPECT_EQ(stored(), firstKey);
    EXPECT_TRUE(activity.onlineIdentifiers().contains(passwordKey()));

    // The server comes back on its port with another key.
    awaitTask(manager.disconnect(passwordKey()));
    server->replaceHostKey();
    ASSERT_TRUE(server->start(server->port())) << server->log().toStdString();
    const std::string newKey = server->hostKeyFingerprint().toStdString();
    ASSERT_NE(newKey, firstKey);
    const QList<Refusal> changedKeyRefusals = { { "Cancel Connection", press(QStringLiteral("Cancel Connection")) },
        { "Return", enter }, { "Escape", escape }, { "closing", close } };
    for (const Refusal &refusal : changedKeyRefusals) {
        SCOPED_TRACE(refusal.way);
        EXPECT_EQ(attempt(refusal.answer), "SSH Host Identity Changed: not connected");
        EXPECT_EQ(stored(), firstKey);
        EXPECT_FALSE(activity.onlineIdentifiers().contains(passwordKey()));
    }
    EXPECT_EQ(attempt(press(QStringLiteral("Trust New Key"))), "SSH Host Identity Changed: connected");
    EXPECT_EQ(stored(), newKey);
    EXPECT_TRUE(activity.onlineIdentifiers().contains(passwordKey()));
}

TEST_F(SheetModelTest, APresentedSheetHandsOnTheMountAndReportsItsClosingOnce)
{
    QWidget window;
    window.show();
    QList<QUrl> opened;
    int closed = 0;
    const auto mountAtOnce
        = [](QUrl, QString, QString, NetworkMount::QuestionHandler) -> QCoro::Task<NetworkMount::Result> {
        co_return NetworkMount::Result { QStringLiteral("/run/mounts/share"), 0 };
    };
    QPointer<ConnectServerSheet> sheet = ConnectServerSheet::present(
        &window, std::nullopt, QStringLiteral("smb://nas/share"), [&opened](const QUrl &url) { opened << url; },
        [&closed] { ++closed; }, store.get(), &manager, mountAtOnce);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::mouseClick(child<QPushButton>(*sheet, "connectButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(opened, QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/run/mounts/share")) });
    EXPECT_EQ(closed, 1);

    // Cancel closes without a location.
    sheet = ConnectServerSheet::present(
        &window, std::nullopt, {}, [&opened](const QUrl &url) { opened << url; }, [&closed] { ++closed; }, store.get(),
        &manager);
    QTest::mouseClick(child<QPushButton>(*sheet, "cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(opened.size(), 1);
}

// The form with a selected profile, the key section and an error, in the theme the sheet opens in
// and after a live switch to the other one and back: every text reads on what is behind it and every
// symbol at 3:1.
TEST_F(SheetModelTest, TheSheetReadsInBothThemes)
{
    const SavedSSHConnection automatic = store->upsert(
        std::nullopt, QStringLiteral("Auto"), QStringLiteral("a"), 2222, QStringLiteral("u"), {}, {}, true, true);
    store->upsert(
        std::nullopt, QStringLiteral("Plain"), QStringLiteral("b"), 22, QStringLiteral("u"), {}, {}, false, false);
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        ConnectServerSheet sheet(std::nullopt, {}, nullptr, store.get(), &manager);
        sheet.show();
        child<QPushButton>(*rows(sheet)[1], "loadProfileButton")->click();
        QTest::mouseClick(child<QToolButton>(sheet, "keyMode"), Qt::LeftButton);
        typeInto(sheet, "address", QStringLiteral("sftp://"));
        child<QPushButton>(sheet, "connectButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !sheet.model().errorText().isEmpty(); }));
        const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(sheet);
        EXPECT_TRUE(shortfalls.isEmpty()) << AppThemes::rawValue(theme).toStdString() << describe(shortfalls);
    }
}
