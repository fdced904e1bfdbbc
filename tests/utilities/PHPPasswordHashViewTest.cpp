/*
 * Operates the password hash sheet as a user would, typing into its fields and clicking its
 * buttons, and reads the result from labels, the clipboard and the model. The first test goes from
 * an empty form to a copied hash with the local php. The second covers a local folder without php
 * and a remote folder whose server is not connected. Generation is asynchronous, so its end is
 * awaited before the form is examined.
 */
#include "utilities/PHPPasswordHashView.h"
#include "core/SFTPConnectionActivity.h"
#include "remote/SFTPConnectionManager.h"
#include "support/TestSupport.h"
#include "utilities/PHPPasswordHash.h"
#include "utilities/PHPPasswordHashModel.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Looks for both the type and the object name, and gives null when no descendant fits the two.
template<typename T> T *child(QWidget &sheet, const char *name)
{
    return sheet.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

TEST(PHPPasswordHashView, TypingGeneratingAndCopyingLocally)
{
    TempTree tree;
    SFTPConnectionActivity activity;
    SFTPConnectionManager connections(&activity);
    PHPPasswordHashView sheet(
        new PHPPasswordHashModel(QUrl::fromLocalFile(tree.path()), connections, PHPPasswordHash::localPHPPaths()));
    sheet.show();
    auto *password = child<QLineEdit>(sheet, "password");
    auto *confirmation = child<QLineEdit>(sheet, "confirmation");
    auto *generate = child<QPushButton>(sheet, "generate");
    auto *copyCommand = child<QPushButton>(sheet, "copyCommand");
    auto *hint = child<QLabel>(sheet, "hint");
    auto *command = child<QLabel>(sheet, "command");
    // The window system grants focus some time after show(), so this needs the event loop to run.
    EXPECT_TRUE(waitUntil([&] { return password->hasFocus(); }));
    EXPECT_EQ(hint->text(), QStringLiteral("The password stays in memory only while this sheet is open."));
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_EQ(copyCommand->text(), QStringLiteral("Copy PHP Template"));
    // isHidden() reports the box's own flag, independent of whether its parents are on screen,
    // which isVisible() would mix in.
    EXPECT_TRUE(child<QGroupBox>(sheet, "hashBox")->isHidden());

    // With empty fields the button copies the template, which contains no password. Once something
    // is typed, the same button copies the actual command.
    copyCommand->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), PHPPasswordHash::templateCommand());
    EXPECT_EQ(child<QLabel>(sheet, "copied")->text(), QStringLiteral("Copied template"));

    QTest::keyClicks(password, QStringLiteral("pa'ss"));
    EXPECT_EQ(hint->text(), QStringLiteral("Enter the same password twice."));
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_EQ(command->text(),
        QStringLiteral("php -r 'echo password_hash(base64_decode(\"••••••••\"), PASSWORD_DEFAULT), PHP_EOL;'"))
        << "masked like the fields";
    // The label shows bullets, but the clipboard gets the command with the real encoded password,
    // as a masked one would be useless when pasted.
    copyCommand->click();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), PHPPasswordHash::commandText(QStringLiteral("pa'ss")));
    // Clipboard managers that know this KDE format leave such an entry out of their history.
    EXPECT_EQ(copied->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_EQ(child<QLabel>(sheet, "copied")->text(), QStringLiteral("Copied command"));

    // One eye acts for the whole sheet: both fields, the command label and the tooltip of the
    // other eye change together.
    child<QToolButton>(sheet, "passwordEye")->click();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(command->text().contains(QStringLiteral("cGEnc3M=")));
    EXPECT_EQ(child<QToolButton>(sheet, "confirmationEye")->toolTip(), QStringLiteral("Hide passwords"));

    QTest::keyClicks(confirmation, QStringLiteral("pa'ss"));
    EXPECT_EQ(hint->text(), QStringLiteral("Passwords match."));
    ASSERT_TRUE(generate->isEnabled());
    // The caption and the vanished "copied" note are checked before the event loop runs again, so
    // they must change within the click itself.
    generate->click();
    EXPECT_EQ(generate->text(), QStringLiteral("Generating…"));
    EXPECT_FALSE(child<QLabel>(sheet, "copied")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !sheet.model().isGenerating(); }, 30000));
    // Success clears both fields, and with no password left the command falls back to the
    // template.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(confirmation->text().isEmpty());
    EXPECT_EQ(command->text(), PHPPasswordHash::templateCommand());
    EXPECT_FALSE(child<QGroupBox>(sheet, "hashBox")->isHidden());
    const QString hash = child<QLabel>(sheet, "hash")->text();
    EXPECT_TRUE(hash.startsWith(QLatin1Char('$')));
    child<QPushButton>(sheet, "copyHash")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hash);
    EXPECT_EQ(child<QLabel>(sheet, "copied")->text(), QStringLiteral("Copied hash"));
}

TEST(PHPPasswordHashView, WithoutLocalPHPALocalFolderCannotGenerateAndAFailureShowsAnAlert)
{
    TempTree tree;
    SFTPConnectionActivity activity;
    SFTPConnectionManager connections(&activity);
    // The list names a php that does not exist, so the outcome does not depend on what is
    // installed on the machine.
    PHPPasswordHashView local(new PHPPasswordHashModel(
        QUrl::fromLocalFile(tree.path()), connections, { tree.path(QStringLiteral("none/php")) }));
    local.show();
    QTest::keyClicks(child<QLineEdit>(local, "password"), QStringLiteral("pw"));
    QTest::keyClicks(child<QLineEdit>(local, "confirmation"), QStringLiteral("pw"));
    EXPECT_FALSE(child<QPushButton>(local, "generate")->isEnabled());
    EXPECT_TRUE(child<QLabel>(local, "noticeText")->text().startsWith(QStringLiteral("PHP is not installed")));

    // A server nobody connected to: the generation fails with the connection's own text.
    PHPPasswordHashView remote(new PHPPasswordHashModel(
        QUrl(QStringLiteral("sftp://nobody@127.0.0.1:9/srv")), connections, { tree.path(QStringLiteral("none/php")) }));
    remote.show();
    EXPECT_EQ(child<QLabel>(remote, "footerText")->text(),
        QStringLiteral("Corvalent does not save passwords or hashes. Generation uses the authenticated SFTP server "
                       "connection."));
    QTest::keyClicks(child<QLineEdit>(remote, "password"), QStringLiteral("pw"));
    QTest::keyClicks(child<QLineEdit>(remote, "confirmation"), QStringLiteral("pw"));
    // Being remote is enough to enable the button. Whether the connection works shows itself only
    // after the click, in the alert.
    ASSERT_TRUE(child<QPushButton>(remote, "generate")->isEnabled()) << "a server needs no local php";
    child<QPushButton>(remote, "generate")->click();
    QMessageBox *alert = nullptr;
    // The assignment inside the condition is intended: it keeps the pointer and ends the wait once
    // the alert exists as a child of the sheet.
    ASSERT_TRUE(waitUntil([&] { return (alert = remote.findChild<QMessageBox *>(QStringLiteral("phpHashAlert"))); }));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("PHP Password Hash"));
    EXPECT_FALSE(alert->text().isEmpty());
    alert->button(QMessageBox::Ok)->click();
    // Closing the alert clears the error in the model. Unlike after a success, the passwords stay,
    // so the user can try again without retyping.
    EXPECT_FALSE(remote.model().errorMessage());
    EXPECT_EQ(child<QLineEdit>(remote, "password")->text(), QStringLiteral("pw")) << "the fields keep the passwords";
}
