/*
 * Tests the SSH terminal at three levels: the cleaning of output into lines, live shell sessions,
 * and the sheet's widgets. The transcript tests hand strings to a model without a manager and read
 * its lines back. The session tests run commands in real shells and check them both through the
 * transcript and through this machine's process list, so the server has to run on the same host.
 * The sheet tests compare what the widgets show with the lines of the sheet's model.
 */
#include "connections/SFTPRemoteTerminalSheet.h"
#include "connections/SFTPTerminalViewModel.h"
#include "platform/NativeNames.h"
#include "remote/RemoteTestSupport.h"
#include "support/ThemeSwitch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Turns each '^' into the escape character, which keeps the control sequences in the cases
// readable. A literal caret therefore cannot be written through it.
QString esc(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('^'), QChar(0x1B));
}

QStringList texts(const SFTPTerminalViewModel &model)
{
    QStringList lines;
    for (const TerminalLine &line : model.lines())
        lines << line.text;
    return lines;
}

// Feeds `drains` one drain each and gives the transcript.
QStringList afterDrains(const QStringList &drains)
{
    // Each piece is drained before the next is queued, so the boundary between two pieces is part
    // of what a case tests.
    SFTPTerminalViewModel model;
    for (const QString &drain : drains) {
        model.enqueueOutput(drain);
        model.drainInbox();
    }
    return texts(model);
}

QString transcriptText(const SFTPTerminalViewModel &model)
{
    return texts(model).join(QLatin1Char('\n'));
}

// The state letter of a process ("Z" for a zombie), empty when it is gone.
QString processState(const QString &pid)
{
    // The process name sits in parentheses and may itself contain one, so the search is for the
    // last ')'. In "42 (sh) S 1" that is index 6, and two further on is the state, "S". A zombie
    // still gives "Z", so waiting for an empty result also waits until the process has been
    // reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2, 1));
}

// The "args=" format prints bare command lines without a header. A whole line has to match, so a
// shell that merely mentions the command in its own arguments does not count.
bool userRuns(const QString &user, const QString &commandLine)
{
    QProcess ps;
    ps.start(QStringLiteral("/bin/ps"), { QStringLiteral("-u"), user, QStringLiteral("-o"), QStringLiteral("args=") });
    ps.waitForFinished(5000);
    return QString::fromUtf8(ps.readAllStandardOutput()).split(QLatin1Char('\n')).contains(commandLine);
}

} // namespace

TEST(TerminalTranscriptTest, OutputIsCleanedAsALineTranscript)
{
    // In "abc\b \b" the first backspace deletes the c and the second deletes the space just added,
    // leaving "ab". A backspace can also delete a newline of its own drain, as in "x\n\by", but
    // does not reach into an earlier drain, as "keep" shows. Likewise an escape sequence split
    // over two drains is not recognised and stays in the text, while a split "\r\n" still makes
    // one line break.
    const struct {
        QStringList drains;
        QStringList lines;
    } cases[] = {
        { { "abc", "def\n" }, { "abcdef", "" } },
        { { "a\r\nb" }, { "a", "b" } },
        { { "a\r", "\nb" }, { "a", "b" } },
        { { "10%\r20%" }, { "10%20%" } },
        { { "abc\b \b" }, { "ab" } },
        { { QStringLiteral("abc") + QChar(0x7F) }, { "ab" } },
        { { "x\n\by" }, { "xy" } },
        { { "keep", "\bnew" }, { "keepnew" } },
        { { esc("^[31mred^[0m") }, { "red" } },
        { { esc("^]0;title\x07") + "after" }, { "after" } },
        { { esc("^]2;title^\\") + "after" }, { "after" } },
        { { esc("^(B") }, { esc("^(B") } },
        { { esc("^["), "31mtext" }, { esc("^[31mtext") } },
        // A character made of two code points counts, and is deleted, as one.
        { { QStringLiteral("e\u0301\b!") }, { "!" } },
    };
    for (const auto &each : cases)
        EXPECT_EQ(afterDrains(each.drains), each.lines) << each.drains.join("|").toStdString();

    SFTPTerminalViewModel model;
    model.enqueueOutput(esc("^[0m"));
    model.drainInbox();
    EXPECT_TRUE(model.lines().isEmpty());
    EXPECT_EQ(model.revision(), 0) << "a drain that cleans to nothing changes nothing";
}

TEST(TerminalTranscriptTest, TheTranscriptAndHistoryStayBounded)
{
    SFTPTerminalViewModel model;
    QString many;
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    model.appendOutput(many);
    ASSERT_EQ(model.lines().size(), 2000);
    EXPECT_EQ(model.lines().first().text, QStringLiteral("line 1"));
    const int firstID = model.lines().first().id;
    // "more" fills the empty open line and its newline opens another, which pushes out one line
    // from the front. Hence "more" is at 1998, just before the open line, and the first id moves
    // on by one.
    model.appendOutput(QStringLiteral("more\n"));
    EXPECT_EQ(model.lines().size(), 2000);
    EXPECT_EQ(model.lines().first().id, firstID + 1);
    EXPECT_EQ(model.lines().at(1998).text, QStringLiteral("more"));

    // The open line holds at most 4000 characters: the added "b" costs it one "a" at the start,
    // not the new text at the end.
    model.appendOutput(QString(4000, QLatin1Char('a')));
    EXPECT_EQ(model.lines().last().text.size(), 4000);
    model.appendOutput(QStringLiteral("b"));
    EXPECT_EQ(model.lines().last().text, QString(3999, QLatin1Char('a')) + QLatin1Char('b'));

    // Ids go on rising after a clear, so an id from before it cannot come to mean a new line.
    const int lastID = model.lines().last().id;
    model.clear();
    EXPECT_TRUE(model.lines().isEmpty());
    model.appendOutput(QStringLiteral("again"));
    EXPECT_GT(model.lines().last().id, lastID);

    // Commands are only recorded while connected; the history keeps 30 different ones.
    SFTPTerminalViewModel idle;
    // Without a session the command also stays in the input, so the user's typing is not lost.
    idle.setInput(QStringLiteral("ls"));
    idle.runCommand();
    EXPECT_EQ(idle.input(), QStringLiteral("ls"));
    EXPECT_TRUE(idle.history().isEmpty());
}

class TerminalSessionTest : public RemoteFolderTest {
protected:
    void run(SFTPTerminalViewModel &model, const QString &command)
    {
        model.setInput(command);
        model.runCommand();
    }
    // Searches the whole transcript, so text that has already appeared satisfies a later wait at
    // once. A leading newline in the awaited text ties it to the start of a line, which keeps a
    // command such as "echo ready" from passing for its output.
    bool waitForText(SFTPTerminalViewModel &model, const QString &text, int timeout = 10'000)
    {
        return waitUntil([&] { return transcriptText(model).contains(text); }, timeout);
    }
};

TEST_F(TerminalSessionTest, AShellStartsInItsFolderAndEndsWithExit)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "it's" }, {});
    SFTPTerminalViewModel model(manager.get());
    model.start(at("it's"));
    EXPECT_TRUE(model.isConnected());
    EXPECT_EQ(model.lines().first().text, QStringLiteral("Connecting to %1@127.0.0.1…").arg(f.passwordUser));
    // Starting again while connected must not open a second session, which would add another
    // "Connecting to" line.
    model.start(at("it's"));
    EXPECT_EQ(transcriptText(model).count(QStringLiteral("Connecting to")), 1);

    run(model, QStringLiteral("pwd"));
    EXPECT_TRUE(waitForText(model, QLatin1Char('\n') + root + QStringLiteral("/it's")));
    run(model, QStringLiteral("sleep 4241"));
    // The command must be seen running before the interrupt; otherwise its absence afterwards
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return userRuns(f.passwordUser, QStringLiteral("sleep 4241")); }));
    model.sendInterrupt();
    EXPECT_TRUE(waitUntil([&] { return !userRuns(f.passwordUser, QStringLiteral("sleep 4241")); }));
    // The remote printf turns \033 into the escape character, so colour codes really travel
    // through the session. A line that is exactly "red" shows they were removed.
    run(model, QStringLiteral("printf '\\033[31mred\\033[0m\\n'"));
    EXPECT_TRUE(waitUntil([&] { return texts(model).contains(QStringLiteral("red")); }));
    EXPECT_EQ(model.history().first(), QStringLiteral("printf '\\033[31mred\\033[0m\\n'"));

    // Three commands came before, so these 31 make 34 different ones and the oldest four fall out,
    // leaving "true 2" to "true 31". Repeating "true 31" adds no entry; if it did, "true 2" would
    // be pushed out.
    for (int i = 1; i <= 31; ++i)
        run(model, QStringLiteral("true %1").arg(i));
    run(model, QStringLiteral("true 31"));
    EXPECT_EQ(model.history().size(), 30);
    EXPECT_EQ(model.history().first(), QStringLiteral("true 31"));
    EXPECT_EQ(model.history().last(), QStringLiteral("true 2"));
    // The setting covers one command and switches itself off once that command has run.
    model.setOmitsInputFromHistory(true);
    run(model, QStringLiteral("echo unrecorded"));
    EXPECT_TRUE(waitForText(model, QStringLiteral("\nunrecorded")));
    EXPECT_FALSE(model.history().contains(QStringLiteral("echo unrecorded")));
    EXPECT_FALSE(model.omitsInputFromHistory());

    run(model, QStringLiteral("exit"));
    EXPECT_TRUE(waitForText(model, QStringLiteral("\n[SSH session ended]\n")));
    EXPECT_FALSE(model.isConnected());
}

// The folder's name reaches the shell as one word, whatever it holds: nothing in it runs.
TEST_F(TerminalSessionTest, AFolderNameIsNeverRunByTheShell)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Starts like an option and holds both forms of command substitution, quotes and a semicolon.
    // Any part that ran would create a file.
    const QString name = QStringLiteral("-n $(touch ran1) `touch ran2` \"q\" ;touch ran3");
    layOut({ name }, {});
    SFTPTerminalViewModel model(manager.get());
    model.start(at(name));
    run(model, QStringLiteral("pwd"));
    EXPECT_TRUE(waitForText(model, QLatin1Char('\n') + root + QLatin1Char('/') + name));
    run(model, QStringLiteral("exit"));
    EXPECT_TRUE(waitForText(model, QStringLiteral("\n[SSH session ended]\n")));
    // The shell has ended by now, so the listings are final: the parent holds just the folder, and
    // the folder is empty.
    EXPECT_EQ(entryNames(root), QStringList { name });
    EXPECT_EQ(entryNames(root + QLatin1Char('/') + name), QStringList());
}

TEST_F(TerminalSessionTest, AShellStartsInAFolderWhoseNameIsNotUTF8)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // The byte 0xFE cannot occur in UTF-8, so the folder is made from raw bytes and addressed
    // through the decoded form of its name.
    layOutRaw("dossier \xfe", {}, true);
    SFTPTerminalViewModel model(manager.get());
    model.start(at(NativeNames::decode("dossier \xfe")));
    run(model, QStringLiteral("pwd"));
    // The shell's answer shows the byte that is not UTF-8 as U+FFFD.
    EXPECT_TRUE(waitForText(model, QLatin1Char('\n') + root + QStringLiteral("/dossier \uFFFD\n")))
        << transcriptText(model).toStdString();
}

TEST_F(TerminalSessionTest, StoppingHangsTheShellUp)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Held by pointer so that the test can destroy the model while a session is still open.
    auto model = std::make_unique<SFTPTerminalViewModel>(manager.get());
    model->start(at(""));
    run(*model, QStringLiteral("echo shell=$$"));
    ASSERT_TRUE(waitForText(*model, QStringLiteral("\nshell=")));
    // "$$" is the shell's process id. The pattern accepts a line with nothing but digits after
    // "shell=", which passes over the command's own text, and mid(6) cuts that prefix: "shell=512"
    // gives "512".
    const QString shell = texts(*model).filter(QRegularExpression(QStringLiteral("^shell=\\d+$"))).value(0).mid(6);
    ASSERT_FALSE(shell.isEmpty());
    run(*model, QStringLiteral("sleep 4242"));
    ASSERT_TRUE(waitUntil([&] { return userRuns(f.passwordUser, QStringLiteral("sleep 4242")); }));

    model->stop();
    EXPECT_FALSE(model->isConnected());
    // A restarted model keeps its new session when the old one's end arrives.
    model->start(at(""));
    // This end belongs to the stopped session, while the connected state checked next belongs to
    // the new one.
    EXPECT_TRUE(waitForText(*model, QStringLiteral("[SSH session ended]")));
    EXPECT_TRUE(model->isConnected());
    // Destroying the model closes the second session; the shell and the sleep waited for below
    // were started in the first.
    model.reset();
    EXPECT_TRUE(waitUntil(
        [&] { return !userRuns(f.passwordUser, QStringLiteral("sleep 4242")) && processState(shell).isEmpty(); }));
}

TEST_F(TerminalSessionTest, ClosingTheSheetEndsTheShellAndWhatRunsInIt)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    auto *sheet = new SFTPRemoteTerminalSheet(at(""), nullptr, manager.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    SFTPTerminalViewModel &model = sheet->terminal();
    run(model, QStringLiteral("echo shell=$$"));
    ASSERT_TRUE(waitForText(model, QStringLiteral("\nshell=")));
    const QString shell = texts(model).filter(QRegularExpression(QStringLiteral("^shell=\\d+$"))).value(0).mid(6);
    ASSERT_FALSE(shell.isEmpty());
    run(model, QStringLiteral("sleep 4243"));
    ASSERT_TRUE(waitUntil([&] { return userRuns(f.passwordUser, QStringLiteral("sleep 4243")); }));

    // Becomes null once the sheet is deleted. With WA_DeleteOnClose that happens later, from the
    // event loop, so the buttons in the list stay valid for the rest of the loop. `model` must not
    // be used from here on.
    QPointer<SFTPRemoteTerminalSheet> closing(sheet);
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Close"))
            button->click();
    EXPECT_TRUE(waitUntil([&] { return closing.isNull(); }));
    EXPECT_TRUE(waitUntil(
        [&] { return !userRuns(f.passwordUser, QStringLiteral("sleep 4243")) && processState(shell).isEmpty(); }));
}

TEST_F(TerminalSessionTest, ADroppedServerEndsWithAnError)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // Its connections are about to be cut, which must not touch the fixture server that other
    // tests share.
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    makeManager();
    const QUrl home = awaitTask(manager->connect(passwordRequest(f, server.port())));
    SFTPRemoteTerminalSheet sheet(home, nullptr, manager.get());
    sheet.show();
    SFTPTerminalViewModel &model = sheet.terminal();
    run(model, QStringLiteral("echo ready"));
    ASSERT_TRUE(waitForText(model, QStringLiteral("\nready")));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("terminalState"))->text(), QStringLiteral("Connected"));

    server.killConnections();
    // A lost connection is reported as an error line, unlike the "[SSH session ended]" that
    // follows an exit. The model, the state label and the transcript widget must all reflect it.
    EXPECT_TRUE(waitForText(model, QStringLiteral("\n[SSH error: ")));
    EXPECT_FALSE(model.isConnected());
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("terminalState"))->text(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(sheet.findChild<QPlainTextEdit *>(QStringLiteral("terminalTranscript"))
                    ->toPlainText()
                    .contains(QStringLiteral("[SSH error: ")));
}

TEST(TerminalSheetTest, TheTargetShowsAPortOnlyWhenTheLocationNamesOne)
{
    // The path is shown decoded, so %27 appears as an apostrophe. Port 22 is shown too when the
    // location spells it out, and "user" stands in for a missing user name.
    EXPECT_EQ(SFTPRemoteTerminalSheet::targetText(QUrl(QStringLiteral("sftp://ann@example.org/srv/it%27s"))),
        QStringLiteral("ann@example.org  /srv/it's"));
    EXPECT_EQ(SFTPRemoteTerminalSheet::targetText(QUrl(QStringLiteral("sftp://ann@example.org:2222/"))),
        QStringLiteral("ann@example.org:2222  /"));
    EXPECT_EQ(SFTPRemoteTerminalSheet::targetText(QUrl(QStringLiteral("sftp://example.org:22/x"))),
        QStringLiteral("user@example.org:22  /x"));
}

TEST(TerminalSheetTest, ClickingItsButtonsLeavesTheTypingInTheCommandField)
{
    // Nothing listens there: the session ends with its error line, and the sheet stays usable.
    SFTPRemoteTerminalSheet sheet(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/srv")));
    sheet.show();
    sheet.activateWindow();
    // A widget has focus only in an active window, so the focus checks mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto *command = sheet.findChild<QLineEdit *>(QStringLiteral("terminalCommand"));
    ASSERT_TRUE(command->hasFocus());
    for (QPushButton *button : sheet.findChildren<QPushButton *>()) {
        // Close would end the sheet under test, and a disabled button does not react to a click.
        if (button->text() == QStringLiteral("Close") || !button->isEnabled())
            continue;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(command->hasFocus()) << button->text().toStdString();
    }
    QTest::keyClicks(command, QStringLiteral("ls"));
    EXPECT_EQ(sheet.terminal().input(), QStringLiteral("ls"));
}

TEST(TerminalSheetTest, OutputIsAddedToTheTranscriptWithoutRedrawingWhatIsThere)
{
    // Not shown, so no shell starts: the output is handed to the sheet's model directly.
    SFTPRemoteTerminalSheet sheet(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/srv")));
    SFTPTerminalViewModel &terminal = sheet.terminal();
    auto *transcript = sheet.findChild<QPlainTextEdit *>(QStringLiteral("terminalTranscript"));
    ASSERT_TRUE(transcript);
    // Evaluated at each call, so it follows the model's lines as they change.
    const auto expected = [&] { return texts(terminal).join(QLatin1Char('\n')); };
    terminal.appendOutput(QStringLiteral("first line\nsecond"));
    EXPECT_EQ(transcript->toPlainText(), QStringLiteral("first line\nsecond"));

    // The user selects a word; each batch leaves the lines before the open one untouched.
    QTextCursor selection = transcript->textCursor();
    // Selects positions 0 to 5, the word "first". The selection would be lost if that line were
    // replaced.
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    transcript->setTextCursor(selection);
    QList<int> changedFrom;
    // Records where each edit of the document begins, which tells an append from a rewrite even
    // when the resulting text is the same.
    QObject::connect(transcript->document(), &QTextDocument::contentsChange, transcript,
        [&](int position, int, int) { changedFrom << position; });
    // "fourth" and these 3990 characters make 3996, still within 4000. The 20 b's of the next
    // batch bring the line to 4016, so its first 16 characters go: "fourth" and ten a's.
    const QString longLine = QString(3990, QLatin1Char('a'));
    const QString batches[] = {
        QStringLiteral(" half\nthird\n"), // the open line grows, then new lines
        QStringLiteral("fourth"),
        longLine, // the open line passes its limit and loses its start
        QString(20, QLatin1Char('b')) + QStringLiteral("\nlast"),
    };
    for (const QString &batch : batches) {
        const qsizetype linesBefore = terminal.lines().size();
        // The last block is the open line. An edit that begins before its start would have touched
        // finished lines.
        const int openLineStart = transcript->document()->lastBlock().position();
        changedFrom.clear();
        terminal.appendOutput(batch);
        EXPECT_EQ(transcript->toPlainText(), expected()) << linesBefore;
        ASSERT_FALSE(changedFrom.isEmpty()) << linesBefore;
        EXPECT_GE(*std::min_element(changedFrom.cbegin(), changedFrom.cend()), openLineStart) << linesBefore;
        EXPECT_EQ(transcript->textCursor().selectedText(), QStringLiteral("first")) << linesBefore;
    }

    // Past the line limit the oldest lines leave from the front; Clear starts over.
    QString many;
    for (int line = 0; line < 2100; ++line)
        many += QStringLiteral("\nline %1").arg(line);
    terminal.appendOutput(many);
    ASSERT_EQ(terminal.lines().size(), 2000);
    EXPECT_EQ(transcript->toPlainText(), expected());
    terminal.appendOutput(QStringLiteral(" more\nand more"));
    EXPECT_EQ(transcript->toPlainText(), expected());
    terminal.clear();
    // An empty transcript shows this notice as ordinary text, so the next output has to replace it
    // rather than follow it.
    EXPECT_EQ(transcript->toPlainText(), QStringLiteral("Starting shell…"));
    terminal.appendOutput(QStringLiteral("again"));
    EXPECT_EQ(transcript->toPlainText(), QStringLiteral("again"));
}

// Disconnected, with a line in its transcript: its texts read on what is behind them and its symbols
// (the state's dot included) at 3:1, in either theme and across a live switch.
TEST(TerminalSheetTest, TheSheetReadsInBothThemes)
{
    // The sheet is built anew under each theme, so the live switch is tested from either starting
    // point.
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        SFTPRemoteTerminalSheet sheet(QUrl(QStringLiteral("sftp://ann@127.0.0.1:1/srv")));
        sheet.resize(820, 560);
        sheet.show();
        const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(sheet);
        EXPECT_TRUE(shortfalls.isEmpty()) << AppThemes::rawValue(theme).toStdString() << describe(shortfalls);
    }
}
