/*
 * Drives the Git tools window end to end with real repositories in temporary folders, and compares
 * what the widgets show with what git itself reports. A typical test writes and commits files
 * through a repository fixture, opens a window harness on the root, waits until it is idle, then
 * clicks or types and waits again before it looks. The waiting is essential, because the window
 * runs git in the background and disables buttons while it works. State is checked on three sides:
 * the widgets, the model behind them, and git's own status, log or files. The last test opens the
 * tool from the main window instead, and one other checks only how a date is formatted.
 */
#include "GitWindowHarness.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ReadableColors.h"
#include "git/GitChangesTab.h"
#include "git/GitCloneSheet.h"
#include "git/GitIgnoreTab.h"
#include "git/GitNoRepositoryView.h"
#include "git/GitRepositoryHeader.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"
#include "git/GitViewParts.h"
#include "pane/PaneViewModel.h"
#include "platform/NativeNames.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"

#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "support/ToolTipText.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// Compared with the pane's whole text, so it must match the hint exactly. The pane shows it with
// no file selected and with several.
const QString selectOneFile = QStringLiteral("Select one changed file to view its diff.");

// How many pixels of a row's right half are close to `color`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &color)
{
    // `area` is in image pixels, not widget coordinates. QRect's bottom() and right() are the last
    // row and column inside the rectangle, hence the inclusive loops.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Text edges are blended with the background, so an exact match would miss most of a
            // word. Each channel may be off by up to 29: for a red of 100, values from 71 to 129
            // count.
            if (std::abs(pixel.red() - color.red()) < 30 && std::abs(pixel.green() - color.green()) < 30
                && std::abs(pixel.blue() - color.blue()) < 30)
                ++count;
        }
    }
    return count;
}

} // namespace

// Builds one file for each state that matters to the buttons: edited but not staged, staged with
// nothing further edited, and untracked. It first checks the buttons over a table of selections,
// then the pixels and texts of the rows, and last a real Stage.
TEST(GitChangesTab, TheButtonsFollowTheSelectedChangesAndAStagedRowSaysSo)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("kept.txt"), "one\n");
    repository.write(QStringLiteral("staged.txt"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("kept.txt"), "two\n");
    repository.write(QStringLiteral("staged.txt"), "two\n");
    // Staged after its second write, so index and work tree agree and nothing is left to stage or
    // discard in this file. The edit to kept.txt stays in the work tree.
    repository.git({ QStringLiteral("add"), QStringLiteral("staged.txt") });
    repository.write(QStringLiteral("new.txt"), "new\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    ASSERT_TRUE(harness.window->showsRepository());
    GitChangesTab &tab = harness.changes();
    EXPECT_EQ(tab.list()->model()->rowCount(), 3);

    // With no row selected there is nothing to act on, so the three buttons start disabled.
    EXPECT_FALSE(tab.stageButton()->isEnabled());
    EXPECT_FALSE(tab.unstageButton()->isEnabled());
    EXPECT_FALSE(tab.discardButton()->isEnabled());
    EXPECT_EQ(tab.diffView()->toPlainText(), selectOneFile);

    struct Case {
        QStringList rows;
        bool stage, unstage, discard;
    };
    // The last case mixes an unstaged and a staged file and expects all three buttons: one
    // selected file that a button can act on is enough to enable it. The order matters too, since
    // this case leaves two files selected for the check after the loop.
    const Case cases[] = {
        { { QStringLiteral("new.txt") }, true, false, true },
        { { QStringLiteral("staged.txt") }, false, true, false },
        { { QStringLiteral("kept.txt") }, true, false, true },
        { { QStringLiteral("kept.txt"), QStringLiteral("staged.txt") }, true, true, true },
    };
    for (const Case &row : cases) {
        harness.selectRows(row.rows);
        // Compared as sets, because the order in which rows were selected carries no meaning.
        EXPECT_EQ(harness.model().selection(), QSet<QString>(row.rows.begin(), row.rows.end()));
        EXPECT_EQ(tab.stageButton()->isEnabled(), row.stage) << row.rows.join(u',').toStdString();
        EXPECT_EQ(tab.unstageButton()->isEnabled(), row.unstage) << row.rows.join(u',').toStdString();
        EXPECT_EQ(tab.discardButton()->isEnabled(), row.discard) << row.rows.join(u',').toStdString();
    }
    // Two files: the hint, not a diff. One: its diff, as git writes it.
    EXPECT_EQ(tab.diffView()->toPlainText(), selectOneFile);
    harness.selectRows({ QStringLiteral("kept.txt") });
    // The diff arrives some time after the selection changes, so the text has to be waited for.
    // Once "+two" is there the whole diff is, and "-one" can be checked directly.
    ASSERT_TRUE(waitUntil([&] { return tab.diffView()->toPlainText().contains(QStringLiteral("+two")); }));
    EXPECT_TRUE(tab.diffView()->toPlainText().contains(QStringLiteral("-one")));

    // Only the staged row carries the green "Staged"; each row reads its badge's label and its path.
    QListView *list = tab.list();
    // On a high-density screen the grabbed image has more pixels than the widget has units, while
    // visualRect() answers in widget units. The ratio converts between the two.
    const QImage shot = list->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    auto rightHalf = [&](const QString &path) {
        // Finds the row by its display text, which is the path. The path must be in the list,
        // since first() needs a non-empty result.
        const QModelIndex index
            = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, path, 1, Qt::MatchExactly).first();
        const QRect row = list->visualRect(index);
        // Starts at the row's center and covers the right half, where "Staged" is drawn. For a row
        // 400 wide and 24 high at ratio 2 the area is 399 by 47 image pixels; the one taken off
        // keeps rounding from reaching past the row.
        return QRect(int(row.center().x() * ratio), int(row.top() * ratio), int(row.width() / 2 * ratio) - 1,
            int(row.height() * ratio) - 1);
    };
    // Derived from the list's own base color, in place of a fixed green, so that the color
    // searched for follows the palette the list is drawn with.
    const QColor staged = ReadableColors::on(ColorPalette::green, list->palette().color(QPalette::Base));
    // A handful of pixels is enough to tell drawn text from none, without tying the test to a
    // font. The unstaged row must have no such pixel at all.
    EXPECT_GT(pixelsNear(shot, rightHalf(QStringLiteral("staged.txt")), staged), 4);
    EXPECT_EQ(pixelsNear(shot, rightHalf(QStringLiteral("kept.txt")), staged), 0);
    // The texts come in the order badge label, "Staged" if the file is staged, path. An unstaged
    // row simply lacks the middle one.
    EXPECT_EQ(drawnTexts(list, QStringLiteral("staged.txt")),
        (QStringList { QStringLiteral("Modified"), QStringLiteral("Staged"), QStringLiteral("staged.txt") }));
    EXPECT_EQ(drawnTexts(list, QStringLiteral("kept.txt")),
        (QStringList { QStringLiteral("Modified"), QStringLiteral("kept.txt") }));

    // Stage from the button: the file is staged in git and its row says so.
    harness.selectRows({ QStringLiteral("new.txt") });
    tab.stageButton()->click();
    // Read right after the click, before the test waits: the window must already count as working,
    // with Stage disabled and the busy indicator shown, so that a second click cannot start the
    // same work again.
    EXPECT_FALSE(tab.stageButton()->isEnabled());
    EXPECT_TRUE(tab.busyIndicator()->isVisible());
    ASSERT_TRUE(harness.settled());
    EXPECT_FALSE(tab.busyIndicator()->isVisible());
    // Git's short status has two columns, the index and then the work tree. "A " means added to
    // the index with no further change in the work tree.
    EXPECT_EQ(repository.statusOf(QStringLiteral("new.txt")), QStringLiteral("A "));
    // The selection outlives the reload that follows the command, so the buttons turn over for the
    // same file: Unstage becomes available and Stage does not.
    EXPECT_EQ(harness.model().selection(), QSet<QString> { QStringLiteral("new.txt") });
    EXPECT_TRUE(tab.unstageButton()->isEnabled());
    EXPECT_FALSE(tab.stageButton()->isEnabled());
}

// The header counts the working changes in the number's own form: none, one, two.
TEST(GitRepositoryHeader, CountsTheChangesInSingularAndPlural)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitRepositoryHeader *header = harness.window->header();
    EXPECT_EQ(header->changesLabel()->text(), QStringLiteral("0 changes"));
    // The steps build on each other. Changing the tracked a.txt gives one change; the new b.txt
    // then adds a second while a.txt is still changed.
    for (const auto &[file, shown] : { std::pair { "a.txt", "1 change" }, std::pair { "b.txt", "2 changes" } }) {
        repository.write(QLatin1String(file), "changed\n");
        // The refresh button is disabled while the window works, and click() on a disabled button
        // does nothing. Waiting for idle first makes sure that the click counts.
        ASSERT_TRUE(harness.idle());
        header->refreshButton()->click();
        ASSERT_TRUE(waitUntil([&] { return header->changesLabel()->text() == QLatin1String(shown); }))
            << header->changesLabel()->text().toStdString();
    }
}

// Takes the Commit button through its two conditions one at a time, a staged change and a message
// that is not blank, then commits and checks git's log, the emptied field and list, and the
// model's history.
TEST(GitChangesTab, CommitNeedsAMessageAndAStagedChangeAndLandsInTheHistory)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("a.txt"), "b\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();

    // Typed, not set: the field writes the model.
    tab.commitMessageEdit()->setFocus();
    QTest::keyClicks(tab.commitMessageEdit(), QStringLiteral("Second"));
    EXPECT_EQ(harness.model().commitMessage(), QStringLiteral("Second"));
    EXPECT_FALSE(tab.commitButton()->isEnabled()); // nothing staged
    harness.selectRows({ QStringLiteral("a.txt") });
    tab.stageButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_TRUE(tab.commitButton()->isEnabled());
    // Spaces, tabs and line breaks alone do not count as a message, although the field is not
    // empty and a change is staged.
    tab.commitMessageEdit()->setPlainText(QStringLiteral("  \n \t"));
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    // A message with a body. Git takes the first paragraph as the subject, so both "%s" in the log
    // below and the model's subject must read "Second" without the body.
    tab.commitMessageEdit()->setPlainText(QStringLiteral("Second\n\nbody"));
    EXPECT_TRUE(tab.commitButton()->isEnabled());

    tab.commitButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }).trimmed(),
        QStringLiteral("Second"));
    EXPECT_EQ(tab.commitMessageEdit()->toPlainText(), QString());
    // The one change is committed and the work tree is clean again, so the list is empty and
    // Commit is disabled for want of both a message and a staged change.
    EXPECT_EQ(tab.list()->model()->rowCount(), 0);
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    // The model's history lists the newest commit first, and it was reloaded as part of the
    // commit.
    EXPECT_EQ(harness.model().commits().first().subject, QStringLiteral("Second"));
}

// An account git knows no name or email for: Commit says in plain words what git needs and how to
// give it, in place of git's own advice, and keeps the message; once given, the commit goes through.
TEST(GitChangesTab, ACommitWithoutAGitIdentitySaysWhatGitNeedsAndHowToGiveIt)
{
    // The fixture stages a file but makes no commit, so the repository has no history at all until
    // the window's own commit succeeds.
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("a.txt") });
    // Held by pointer so that it can be dropped in the middle of the test, before the second
    // attempt. It has to exist before the window runs its first git command.
    auto identity = std::make_unique<NoGitIdentity>();
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    tab.commitMessageEdit()->setFocus();
    QTest::keyClicks(tab.commitMessageEdit(), QStringLiteral("First"));

    tab.commitButton()->click();
    // There is no alert object until something fails, so the pointer is tested before its
    // visibility. The wait is for the alert itself, because the test has to answer it before going
    // on.
    ASSERT_TRUE(waitUntil([&] { return harness.window->alert() && harness.window->alert()->isVisible(); }));
    EXPECT_EQ(harness.window->alert()->informativeText(), noGitIdentityText());
    press(harness.window->alert(), QStringLiteral("OK"));
    ASSERT_TRUE(harness.settled());
    // Git log has nothing to start from in a repository without commits. Counting over all refs
    // gives a plain 0, which proves that the refused attempt left no commit behind.
    EXPECT_EQ(repository.git({ QStringLiteral("rev-list"), QStringLiteral("--all"), QStringLiteral("--count") }, true)
                  .trimmed(),
        QStringLiteral("0"));
    // The message and the staged file are both still there, so Commit stays enabled and the user
    // can try again without typing anything.
    EXPECT_EQ(tab.commitMessageEdit()->toPlainText(), QStringLiteral("First"));
    EXPECT_TRUE(tab.commitButton()->isEnabled());

    // From here git has a name and an email again. The second click commits the message kept from
    // the first attempt; nothing is typed in between.
    identity.reset();
    configureTestGitHome();
    tab.commitButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_EQ(repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }).trimmed(),
        QStringLiteral("First"));
    EXPECT_EQ(tab.commitMessageEdit()->toPlainText(), QString());
}

// Follows two files whose names hold a byte that is not valid UTF-8, one edited and one untracked,
// from the list through diff, Select All, Stage and Commit. The names must reach git with their
// original bytes at every step.
TEST(GitChangesTab, NamesThatAreNotUTF8ShowTheirDiffAndSelectAllStagesAndCommitsThem)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.writeNamedBytes("bad\xff.txt", "committed\n");
    repository.commitAll(QStringLiteral("first"));
    repository.writeNamedBytes("bad\xff.txt", "edited\n");
    repository.writeNamedBytes("new-\xfe.txt", "new\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    // The decoded string keeps the odd byte in a form that can be encoded back, so it serves as
    // the file's key in the model. What the user sees is a different string, with U+FFFD in that
    // place.
    const QString bad = NativeNames::decode("bad\xff.txt");
    const QString added = NativeNames::decode("new-\xfe.txt");
    ASSERT_EQ(tab.list()->model()->rowCount(), 2);
    // The user reads a replacement character where the byte is.
    EXPECT_EQ(
        drawnTexts(tab.list(), bad), (QStringList { QStringLiteral("Modified"), QStringLiteral("bad\uFFFD.txt") }));
    // Row 1 is the new file, as "bad" sorts before "new". The text given to screen readers must
    // show the replacement character just as the drawn text does.
    EXPECT_EQ(
        tab.list()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("new-\uFFFD.txt"));

    harness.selectRows({ bad });
    ASSERT_TRUE(waitUntil([&] { return tab.diffView()->toPlainText().contains(QStringLiteral("+edited")); }))
        << tab.diffView()->toPlainText().toStdString();

    tab.list()->setFocus();
    // Sent as a key press to the focused list, so the selection travels from the view to the model
    // as it would for a user.
    QTest::keySequence(tab.list(), QKeySequence::SelectAll);
    EXPECT_EQ(harness.model().selection(), (QSet<QString> { bad, added }));
    tab.stageButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    // The entries are separated by NUL bytes, so the length is given; without it the array would
    // end at the first NUL. It adds up as 3 + 8 + 1 for the edited file and 3 + 9 + 1 for the new
    // one, 25 in all.
    EXPECT_EQ(repository.rawStatus(), QByteArray("M  bad\xff.txt\0A  new-\xfe.txt\0", 25));
    EXPECT_EQ(drawnTexts(tab.list(), added),
        (QStringList { QStringLiteral("Added"), QStringLiteral("Staged"), QStringLiteral("new-\uFFFD.txt") }));

    tab.commitMessageEdit()->setFocus();
    QTest::keyClicks(tab.commitMessageEdit(), QStringLiteral("Odd names"));
    tab.commitButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    // An empty status means that both files went into the commit, with nothing left staged, edited
    // or untracked.
    EXPECT_EQ(repository.rawStatus(), QByteArray());
    EXPECT_EQ(tab.list()->model()->rowCount(), 0);
    EXPECT_EQ(harness.model().commits().first().subject, QStringLiteral("Odd names"));
}

// After Stage the diff pane shows the selected file's staged diff, or says why there is none, and
// after Unstage the work tree's side again: an edited file staged over an earlier staged edit, a new
// file and a new binary file.
TEST(GitChangesTab, StageAndUnstageShowTheSelectedFilesDiffOfItsNewSide)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("edited.txt"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("edited.txt"), "two\n");
    // Leaves three versions of edited.txt: "one" in the commit, "two" in the index and "three" in
    // the work tree. Without the middle one, the diff before staging and the diff after it would
    // read the same.
    repository.git({ QStringLiteral("add"), QStringLiteral("edited.txt") });
    repository.write(QStringLiteral("edited.txt"), "three\n");
    repository.write(QStringLiteral("new.txt"), "new\n");
    // The NUL byte inside makes git treat the file as binary. The length is given because the text
    // would otherwise stop at that byte, before the last two.
    repository.write(QStringLiteral("picture.bin"), QByteArray("\x89PNG\0\1\2", 7));
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    const QString noText = QStringLiteral("No textual diff is available for this item.");

    struct Case {
        QString row;
        QString before, staged, unstaged; // what the pane shows, or a part of it
        QString statusStaged, statusUnstaged;
    };
    // For edited.txt the pane first compares index and work tree, "-two +three". Staging puts
    // "three" in the index, so the staged diff is against the commit, "-one +three". Unstaging
    // sets the index back to "one", not "two", so the work tree's diff then reads "-one +three" as
    // well, and the status columns tell the two states apart.
    const Case cases[] = {
        { QStringLiteral("edited.txt"), QStringLiteral("-two\n+three\n"), QStringLiteral("-one\n+three\n"),
            QStringLiteral("-one\n+three\n"), QStringLiteral("M "), QStringLiteral(" M") },
        { QStringLiteral("new.txt"), noText, QStringLiteral("@@ -0,0 +1 @@\n+new\n"), noText, QStringLiteral("A "),
            QStringLiteral("??") },
        { QStringLiteral("picture.bin"), noText, QStringLiteral("Binary files /dev/null and b/picture.bin differ"),
            noText, QStringLiteral("A "), QStringLiteral("??") },
    };
    // Looks for a part of the text, because a diff also carries git's header lines, which the
    // table leaves out.
    const auto shows
        = [&](const QString &text) { return waitUntil([&] { return tab.diffView()->toPlainText().contains(text); }); };
    for (const Case &test : cases) {
        const std::string row = test.row.toStdString();
        // The cases share one repository and window. Each ends with its file unstaged again, so
        // the next one starts from a index without staged changes.
        harness.selectRows({ test.row });
        ASSERT_TRUE(shows(test.before)) << row << ": " << tab.diffView()->toPlainText().toStdString();

        tab.stageButton()->click();
        ASSERT_TRUE(harness.settled()) << row;
        EXPECT_EQ(repository.statusOf(test.row), test.statusStaged) << row;
        // The selection is not touched after the click. The pane must move to the staged side by
        // itself, once the reload finds the file staged.
        ASSERT_TRUE(shows(test.staged)) << row << ": " << tab.diffView()->toPlainText().toStdString();

        tab.unstageButton()->click();
        ASSERT_TRUE(harness.settled()) << row;
        EXPECT_EQ(repository.statusOf(test.row), test.statusUnstaged) << row;
        EXPECT_TRUE(shows(test.unstaged)) << row << ": " << tab.diffView()->toPlainText().toStdString();
        EXPECT_EQ(harness.model().errorMessage(), std::nullopt) << row;
    }
}

// A rename from a name that is not UTF-8, staged from the two rows git lists before: one row whose
// old name keeps its bytes, so that Unstage gives git back both names.
TEST(GitChangesTab, ARenameFromANameThatIsNotUTF8StagesAndUnstagesByItsBytes)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.writeNamedBytes("caf\xe9.txt", "a file long enough for git to see it renamed\n");
    repository.commitAll(QStringLiteral("first"));
    const QByteArray root = NativeNames::encode(repository.root());
    // Renamed by the system call with raw bytes, so that the name reaches the disk exactly as
    // written here and does not pass through a text conversion.
    ASSERT_EQ(::rename(root + "/caf\xe9.txt", root + "/menu\xe9.txt"), 0);
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    const QString oldName = NativeNames::decode("caf\xe9.txt");
    const QString newName = NativeNames::decode("menu\xe9.txt");
    // Until it is staged, git sees a deleted file and an unrelated untracked one, hence two rows.
    ASSERT_EQ(tab.list()->model()->rowCount(), 2);

    // Both rows are needed: git reports a rename only when the removal of the old name and the
    // addition of the new one are both in the index.
    harness.selectRows({ oldName, newName });
    tab.stageButton()->click();
    ASSERT_TRUE(harness.settled());
    ASSERT_EQ(harness.model().errorMessage(), std::nullopt);
    // With NUL separators git writes the new name first and the old one as a field of its own. The
    // length is 3 + 9 + 1 for the new name plus 8 + 1 for the old, 22 bytes.
    EXPECT_EQ(repository.rawStatus(), QByteArray("R  menu\xe9.txt\0caf\xe9.txt\0", 22));
    ASSERT_EQ(harness.model().changes().size(), 1);
    const GitFileChange renamed = harness.model().changes().first();
    // Encoding the model's paths must give back the original bytes. Comparing the shown text would
    // not prove this, as the odd byte reads as U+FFFD there whatever its value was.
    EXPECT_EQ(NativeNames::encode(renamed.path), QByteArray("menu\xe9.txt"));
    ASSERT_TRUE(renamed.originalPath.has_value());
    EXPECT_EQ(NativeNames::encode(*renamed.originalPath), QByteArray("caf\xe9.txt"));
    EXPECT_EQ(drawnTexts(tab.list(), newName),
        (QStringList { QStringLiteral("Renamed"), QStringLiteral("Staged"), QStringLiteral("menu\uFFFD.txt") }));

    // The old name no longer has a row of its own, so it drops out of the selection and the
    // renamed file alone stays selected.
    EXPECT_EQ(harness.model().selection(), QSet<QString> { newName });
    tab.unstageButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    // Unstage has to pass on both names. With the new name alone, the old one would stay staged as
    // deleted, "D " in place of " D". The length is 12 bytes for the first entry and 13 for the
    // second.
    EXPECT_EQ(repository.rawStatus(), QByteArray(" D caf\xe9.txt\0?? menu\xe9.txt\0", 25));
    EXPECT_EQ(tab.list()->model()->rowCount(), 2);
}

// The work tree's own folder is named by bytes that are not UTF-8: git's root keeps them, so the
// operation in progress is found and aborted, the changes stage and commit, and the .gitignore is
// read and saved; the header shows U+FFFD where the byte is.
TEST(GitToolsView, AWorkTreeWhoseFolderIsNotUTF8ListsStagesCommitsAndEditsItsGitIgnore)
{
    configureTestGitHome();
    GitRepositoryFixture repository(NativeNames::decode("repo-\xff"));
    repository.prepareConflict();
    repository.write(QStringLiteral(".gitignore"), "*.o\n");
    repository.commitAll(QStringLiteral("ignore objects"));
    // The merge stops at a conflict in shared.txt and git exits with an error, which is expected
    // here; the other calls that are meant to succeed leave out the second argument.
    repository.git({ QStringLiteral("merge"), QStringLiteral("other") }, true);
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    ASSERT_TRUE(harness.window->showsRepository());
    GitRepositoryHeader *header = harness.window->header();
    // The expected path is built with U+FFFD itself, so label and tooltip are compared with what a
    // user reads and not with the decoded name that the window was opened on.
    const QString shownRoot = repository.tree().path(QStringLiteral("repo-\uFFFD"));
    EXPECT_EQ(header->pathLabel()->fullText(), shownRoot);
    EXPECT_EQ(toolTipAsRead(header->pathLabel()->toolTip()), shownRoot);
    EXPECT_TRUE(header->operationButton()->isVisible());
    EXPECT_EQ(header->operationButton()->text(), QStringLiteral("Merge in progress"));
    // The single row is the conflicted shared.txt. The .gitignore was committed before the merge,
    // so it does not appear.
    EXPECT_EQ(harness.changes().list()->model()->rowCount(), 1);

    header->operationButton()->click();
    press(visibleBox(QStringLiteral("Abort the current Git operation?")), QStringLiteral("Abort Operation"));
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_FALSE(header->operationButton()->isVisible());
    // Aborting puts the file back as it was on main before the merge, without conflict markers.
    EXPECT_EQ(repository.readNamedBytes("shared.txt"), QByteArray("main\n"));

    repository.write(QStringLiteral("shared.txt"), "edited\n");
    repository.write(QStringLiteral("added.txt"), "added\n");
    // Both files were written behind the window's back, so the refresh brings them into the list
    // before the rows are counted and selected.
    header->refreshButton()->click();
    ASSERT_TRUE(harness.settled());
    GitChangesTab &tab = harness.changes();
    ASSERT_EQ(tab.list()->model()->rowCount(), 2);
    tab.list()->setFocus();
    QTest::keySequence(tab.list(), QKeySequence::SelectAll);
    tab.stageButton()->click();
    ASSERT_TRUE(harness.settled());
    ASSERT_EQ(harness.model().errorMessage(), std::nullopt);
    // Sorted by path, with each entry ended by a NUL: 3 + 9 + 1 for added.txt and 3 + 10 + 1 for
    // shared.txt make 27 bytes.
    EXPECT_EQ(repository.rawStatus(), QByteArray("A  added.txt\0M  shared.txt\0", 27));
    tab.commitMessageEdit()->setFocus();
    QTest::keyClicks(tab.commitMessageEdit(), QStringLiteral("Odd root"));
    tab.commitButton()->click();
    ASSERT_TRUE(harness.settled());
    ASSERT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_EQ(repository.rawStatus(), QByteArray());
    ASSERT_FALSE(harness.model().commits().isEmpty());
    EXPECT_EQ(harness.model().commits().first().subject, QStringLiteral("Odd root"));

    harness.window->setSelectedTab(GitToolTab::ignore);
    QPlainTextEdit *ignore = harness.window->ignoreTab()->editor();
    EXPECT_EQ(ignore->toPlainText(), QStringLiteral("*.o\n"));
    ignore->setFocus();
    // The loaded text leaves the cursor at the start, so without this step "build" would be typed
    // in front of "*.o".
    ignore->moveCursor(QTextCursor::End);
    QTest::keyClicks(ignore, QStringLiteral("build"));
    harness.window->ignoreTab()->saveButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    // Saved exactly as it stands in the editor: the existing line is kept, and no line break is
    // added after the last one.
    EXPECT_EQ(repository.readNamedBytes(".gitignore"), QByteArray("*.o\nbuild"));
}

// Outside a repository too the path reads U+FFFD where the byte is; Initialize makes the
// repository in that very folder.
TEST(GitToolsView, AFolderWhoseNameIsNotUTF8ShowsItsPathAndInitializesThere)
{
    TempTree tree;
    const QString folder = tree.path(NativeNames::decode("plain-\xfe"));
    // Created by the system call from the encoded name, so the folder on disk really has the odd
    // byte. The stat() further down looks for .git under the same bytes, which shows that no
    // second folder with a cleaned-up name was made.
    ASSERT_EQ(::mkdir(NativeNames::encode(folder).constData(), 0755), 0);
    GitWindowHarness harness(folder);
    ASSERT_TRUE(harness.idle());
    GitNoRepositoryView *empty = harness.window->noRepositoryView();
    const QString shown = tree.path(QStringLiteral("plain-\uFFFD"));
    EXPECT_EQ(empty->pathLabel()->text(), shown);
    EXPECT_EQ(toolTipAsRead(empty->pathLabel()->toolTip()), shown);

    empty->initializeButton()->click();
    press(visibleBox(QStringLiteral("Initialize a Git repository here?")), QStringLiteral("Initialize Repository"));
    // Two waits, as two things happen: the window changes over from the empty view to the
    // repository, and then the rest of its loading has to end before the header is read.
    ASSERT_TRUE(waitUntil([&] { return harness.window->showsRepository(); }));
    ASSERT_TRUE(harness.idle());
    struct stat gitFolder { };
    ASSERT_EQ(::stat(NativeNames::encode(folder + QStringLiteral("/.git")).constData(), &gitFolder), 0);
    EXPECT_TRUE(S_ISDIR(gitFolder.st_mode));
    EXPECT_EQ(harness.window->header()->pathLabel()->fullText(), shown);
}

// Runs the same question twice. Cancel must leave file, selection and diff untouched; accepting,
// with a tracked and an untracked file selected, must restore the one and delete the other.
TEST(GitChangesTab, DiscardAsksFirstAndCancelKeepsEverything)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("tracked.txt"), "kept\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("tracked.txt"), "edited\n");
    repository.write(QStringLiteral("scratch.txt"), "scratch\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    harness.selectRows({ QStringLiteral("tracked.txt") });
    ASSERT_TRUE(waitUntil([&] { return tab.diffView()->toPlainText().contains(QStringLiteral("+edited")); }));
    // The whole diff is kept, to show after Cancel that the pane was not even reloaded into
    // something else.
    const QString diff = tab.diffView()->toPlainText();

    tab.discardButton()->click();
    QMessageBox *box = visibleBox(QStringLiteral("Discard selected working changes?"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(),
        QStringLiteral("Tracked working-tree edits are restored from the index. Selected untracked files are removed "
                       "permanently. Staged changes are kept."));
    press(box, QStringLiteral("Cancel"));
    // Checked without waiting: Cancel starts no git command at all, so there is nothing to wait
    // for.
    EXPECT_FALSE(harness.model().isWorking());
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("tracked.txt"))), QByteArray("edited\n"));
    EXPECT_EQ(harness.model().selection(), QSet<QString> { QStringLiteral("tracked.txt") });
    EXPECT_EQ(tab.diffView()->toPlainText(), diff);

    harness.selectRows({ QStringLiteral("tracked.txt"), QStringLiteral("scratch.txt") });
    tab.discardButton()->click();
    press(visibleBox(QStringLiteral("Discard selected working changes?")), QStringLiteral("Discard Changes"));
    ASSERT_TRUE(harness.settled());
    // Nothing was staged, so the index still holds the committed text, and restoring from it gives
    // "kept". The untracked file has no such copy and is removed from disk.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("tracked.txt"))), QByteArray("kept\n"));
    EXPECT_FALSE(QFile::exists(repository.path(QStringLiteral("scratch.txt"))));
    EXPECT_EQ(tab.list()->model()->rowCount(), 0);
    EXPECT_EQ(tab.diffView()->toPlainText(), selectOneFile);
}

TEST(GitChangesTab, AReloadKeepsTheRowsInPlaceWithTheSelectionAndTheScroll)
{
    GitRepositoryFixture repository;
    // The numbers are padded to three digits, so sorting by name gives the numeric order and
    // file-150 lies well down the list, with rows on both sides of it.
    for (int index = 0; index < 200; ++index)
        repository.write(QStringLiteral("file-%1.txt").arg(index, 3, 10, QLatin1Char('0')), "x\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitChangesTab &tab = harness.changes();
    QListView *list = tab.list();
    ASSERT_EQ(list->model()->rowCount(), 200);
    // Scrolled down but not to the end: the work tree's watcher may publish a state between the
    // two file changes below, and a list a row shorter would rightly pull a view at its end up.
    harness.selectRows({ QStringLiteral("file-150.txt") });
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // One step short of the end is still too close, since a list that is briefly a row shorter
    // lowers the maximum by that much.
    ASSERT_LT(scrolled, list->verticalScrollBar()->maximum() - 1);

    // A model reset would clear the selection and the scroll position of the view. The spies tell
    // a reload that edits the rows in place from one that rebuilds the list.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(list->model(), &QAbstractItemModel::rowsRemoved);
    // One name is added after file-199.txt and the first one is removed, so the count stays at 200
    // while each row in between moves up by one: file-150.txt goes from row 150 to row 149.
    repository.write(QStringLiteral("file-199b.txt"), "x\n");
    QFile::remove(repository.path(QStringLiteral("file-000.txt")));
    harness.model().refresh();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(resets.count(), 0);
    // One signal for the one file that is gone. Taking rows out and putting them back for files
    // that did not change would raise this count.
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(list->model()->rowCount(), 200);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // Checked by name and not by row number, because the selected file has changed its row.
    EXPECT_EQ(selected.first().data().toString(), QStringLiteral("file-150.txt"));
    EXPECT_EQ(harness.model().selection(), QSet<QString> { QStringLiteral("file-150.txt") });
}

TEST(GitToolsView, OutsideARepositoryWorkingThenTheEmptyStateAndInitializeShowsTheTabs)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("plain"));
    GitWindowHarness harness(folder);
    GitNoRepositoryView *empty = harness.window->noRepositoryView();
    // Read before any waiting, while the window is still finding out whether the folder is a
    // repository. Initialize and Clone stay disabled until that is known.
    EXPECT_FALSE(harness.window->showsRepository());
    EXPECT_TRUE(empty->workingRow()->isVisible());
    EXPECT_FALSE(empty->initializeButton()->isEnabled());
    EXPECT_FALSE(empty->cloneButton()->isEnabled());
    ASSERT_TRUE(harness.idle());
    EXPECT_FALSE(empty->workingRow()->isVisible());
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("No Git repository at this location"));
    EXPECT_EQ(empty->pathLabel()->text(), folder);
    EXPECT_TRUE(empty->initializeButton()->isEnabled());
    EXPECT_TRUE(empty->cloneButton()->isEnabled());
    // The Close button sits in the top right corner of the state.
    QPushButton *close = harness.window->closeButton();
    EXPECT_TRUE(close->isVisible());
    // Maps the button's top right corner into the window's coordinates and allows 40 pixels of
    // margin on both sides, so the check does not depend on exact spacing.
    const QPoint corner = close->mapTo(harness.window.data(), QPoint(close->width(), 0));
    EXPECT_GT(corner.x(), harness.window->width() - 40);
    EXPECT_LT(corner.y(), 40);

    empty->initializeButton()->click();
    QMessageBox *box = visibleBox(QStringLiteral("Initialize a Git repository here?"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(),
        QStringLiteral(
            "This creates a .git folder in the current location. Existing files are not changed or committed."));
    press(box, QStringLiteral("Initialize Repository"));
    ASSERT_TRUE(waitUntil([&] { return harness.window->showsRepository(); }));
    ASSERT_TRUE(harness.idle());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.git")).isDir());
    EXPECT_EQ(harness.window->header()->changesLabel()->text(), QStringLiteral("0 changes"));
    // The button is asked for again after the change of view: now it has to be visible inside the
    // repository header, no longer in the corner of the empty state.
    EXPECT_TRUE(harness.window->closeButton()->isVisible());
    EXPECT_EQ(harness.window->closeButton()->parentWidget(), harness.window->header());
}

// Return, in the window or in its question, never makes a repository: only a click on
// "Initialize Repository" in the question does.
TEST(GitToolsView, ReturnOnAFolderWithoutARepositoryCreatesNothing)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("plain"));
    GitWindowHarness harness(folder);
    ASSERT_TRUE(harness.idle());
    GitNoRepositoryView *empty = harness.window->noRepositoryView();
    harness.window->activateWindow();
    // Return goes to whatever has the focus, as a real key press would, and to the window itself
    // if nothing has. The lines after it try again with the focus set on the Initialize button.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : harness.window.data(), Qt::Key_Return);
    empty->initializeButton()->setFocus();
    QTest::keyClick(empty->initializeButton(), Qt::Key_Return);
    // Return may ask; else the button does.
    if (!visibleBox(QStringLiteral("Initialize a Git repository here?")))
        empty->initializeButton()->click();
    // Guarded, because the box may be deleted when it closes; the wait below tests for that before
    // it asks whether the box is visible.
    QPointer<QMessageBox> box = visibleBox(QStringLiteral("Initialize a Git repository here?"));
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->defaultButton());
    // Cancel as the default button is what makes Return harmless here: pressing it in the question
    // answers no.
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.data(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return box.isNull() || !box->isVisible(); }));
    ASSERT_TRUE(harness.idle());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.git")));
    EXPECT_FALSE(harness.window->showsRepository());
    // Hidden entries are included, because .git starts with a dot and would otherwise be left out
    // of the listing.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(GitCloneSheet, DefaultsToANewFolderHereAndAClonesThereOrIntoARelativeFolder)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("projects"));
    const QString bare = tree.path(QStringLiteral("origin.git"));
    makeBareRepository(bare);
    GitWindowHarness harness(folder);
    ASSERT_TRUE(harness.idle());

    harness.window->noRepositoryView()->cloneButton()->click();
    GitCloneSheet *sheet = harness.window->cloneSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->sourceField()->text(), QString());
    EXPECT_EQ(sheet->destinationField()->text(), folder + QStringLiteral("/cloned-repository"));
    EXPECT_FALSE(sheet->cloneButton()->isEnabled());
    // A source of spaces alone counts as empty. Spaces around a real path are accepted on the next
    // lines, and the clone still has to find the repository, so they are trimmed off before git
    // gets it.
    sheet->sourceField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet->cloneButton()->isEnabled());
    sheet->sourceField()->setText(QStringLiteral(" ") + bare + QStringLiteral(" "));
    EXPECT_TRUE(sheet->cloneButton()->isEnabled());
    // Both fields are needed: an empty destination disables Clone even with a good source.
    sheet->destinationField()->clear();
    EXPECT_FALSE(sheet->cloneButton()->isEnabled());
    sheet->destinationField()->setText(folder + QStringLiteral("/cloned-repository"));
    sheet->cloneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !harness.window->cloneSheet(); }));
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/cloned-repository/.git")).isDir());
    // The clone went into a subfolder, so the window's own folder is still no repository and the
    // empty view with its Clone button stays. The rest of the test relies on that button.
    EXPECT_FALSE(harness.window->showsRepository());

    // A relative destination lands inside the window's folder, not the program's.
    harness.window->noRepositoryView()->cloneButton()->click();
    sheet = harness.window->cloneSheet();
    ASSERT_TRUE(sheet);
    // A newly opened sheet proposes the same name again, even though that folder now exists from
    // the first clone.
    EXPECT_EQ(sheet->destinationField()->text(), folder + QStringLiteral("/cloned-repository"));
    sheet->sourceField()->setText(bare);
    sheet->destinationField()->setText(QStringLiteral("sub/x"));
    sheet->cloneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !harness.window->cloneSheet(); }));
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/sub/x/.git")).isDir());
    // The same relative path under the test process's current folder must not exist, or the clone
    // was resolved against the wrong place.
    EXPECT_FALSE(QFileInfo(QDir::current().filePath(QStringLiteral("sub/x"))).exists());

    // Cancel closes the sheet and clones nothing.
    harness.window->noRepositoryView()->cloneButton()->click();
    harness.window->cloneSheet()->sourceField()->setText(bare);
    harness.window->cloneSheet()->cancelButton()->click();
    // The sheet goes away after the click and not necessarily during it, hence the wait. The model
    // must be idle afterwards, as no clone was started.
    ASSERT_TRUE(waitUntil([&] { return !harness.window->cloneSheet(); }));
    EXPECT_FALSE(harness.model().isWorking());
}

// The folder picked becomes the destination itself; cancelling keeps the text.
TEST(GitCloneSheet, ChooseTakesTheFolderPickedInTheDialogAsTheDestination)
{
    using namespace FileDialogDriver;
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("projects"));
    const QString empty = tree.makeFolder(QStringLiteral("projects/empty"));
    const QString elsewhere = tree.makeFolder(QStringLiteral("elsewhere"));
    GitWindowHarness harness(folder);
    ASSERT_TRUE(harness.idle());
    harness.window->noRepositoryView()->cloneButton()->click();
    GitCloneSheet *sheet = harness.window->cloneSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->chooseButton()->text(), QStringLiteral("Choose…"));

    sheet->chooseButton()->click();
    QFileDialog *dialog = waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Destination Folder"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The proposed destination does not exist yet, so the dialog opens on its parent, which is the
    // window's folder.
    EXPECT_EQ(dialog->directory().absolutePath(), folder) << "the folder of the proposed destination";
    // Nothing is typed in for the folder that does not exist yet: Choose takes the folder shown.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QString());
    EXPECT_TRUE(waitUntil([&] { return acceptButton(*dialog)->isEnabled(); }));
    // Picks an entry and then cancels, to show that a choice made in the dialog reaches the field
    // only when it is accepted.
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("empty")));
    cancelButton(*dialog)->click();
    EXPECT_EQ(sheet->destinationField()->text(), folder + QStringLiteral("/cloned-repository"));

    // A destination deeper down, or relative to the window's folder, opens on the nearest folder
    // that exists; Choose then takes it as it is.
    for (const QString &typed :
        { folder + QStringLiteral("/empty/new/deeper"), QStringLiteral("empty/new"), QStringLiteral("new/deeper") }) {
        // The first two paths resolve to projects/empty, where "new" is missing, so that folder is
        // opened. For "new/deeper" nothing exists below projects, so the dialog falls back to
        // projects itself.
        sheet->destinationField()->setText(typed);
        sheet->chooseButton()->click();
        dialog = waitForDialog(sheet);
        ASSERT_TRUE(dialog);
        // Only the third path begins with "new"; the first is absolute and the second begins with
        // "empty".
        const QString expected = typed.startsWith(QLatin1String("new")) ? folder : empty;
        EXPECT_EQ(dialog->directory().absolutePath(), expected) << typed.toStdString();
        ASSERT_TRUE(waitUntil([&] { return acceptButton(*dialog)->isEnabled(); })) << typed.toStdString();
        acceptButton(*dialog)->click();
        EXPECT_EQ(sheet->destinationField()->text(), expected) << typed.toStdString();
    }
    // The loop leaves an existing folder in the field. Putting the first proposal back makes the
    // dialog open on projects again, where the entry "empty" can be clicked.
    sheet->destinationField()->setText(folder + QStringLiteral("/cloned-repository"));

    sheet->chooseButton()->click();
    dialog = waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("empty")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(sheet->destinationField()->text(), empty);

    sheet->chooseButton()->click();
    dialog = waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    // The destination now exists, so the dialog opens inside it and not on its parent.
    EXPECT_EQ(dialog->directory().absolutePath(), empty);
    // A full path typed into the dialog is taken as well, here one outside the window's folder.
    typeAndReturn(*dialog, elsewhere);
    EXPECT_EQ(sheet->destinationField()->text(), elsewhere);
    EXPECT_TRUE(sheet->isVisible());
    sheet->cancelButton()->click();
}

TEST(GitToolsView, TheHeaderShowsAheadCountsAndAMergeThatCanBeAborted)
{
    configureTestGitHome();
    TempTree tree;
    const QString bare = tree.path(QStringLiteral("origin.git"));
    makeBareRepository(bare);
    GitRepositoryFixture repository;
    repository.prepareConflict();
    repository.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare });
    // Pushing with -u makes origin/main the upstream of main at this point. The two commits that
    // follow are not pushed, which gives the 2 ahead and none behind expected below.
    repository.git({ QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"),
        QStringLiteral("main") });
    repository.write(QStringLiteral("one.txt"), "1\n");
    repository.commitAll(QStringLiteral("ahead one"));
    repository.write(QStringLiteral("two.txt"), "2\n");
    repository.commitAll(QStringLiteral("ahead two"));

    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitRepositoryHeader *header = harness.window->header();
    EXPECT_EQ(header->branchLabel()->text(), QStringLiteral("main"));
    EXPECT_EQ(header->upstreamLabel()->text(), QStringLiteral("origin/main"));
    EXPECT_TRUE(header->aheadLabel()->isVisible());
    EXPECT_EQ(header->aheadLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(header->aheadLabel()->color(), ColorPalette::green);
    EXPECT_FALSE(header->behindLabel()->isVisible());
    EXPECT_FALSE(header->operationButton()->isVisible());
    EXPECT_FALSE(header->conflictsLabel()->isVisible());
    EXPECT_EQ(header->changesLabel()->text(), QStringLiteral("0 changes"));

    // The merge is run outside the window, so the header learns of it through the refresh. Git
    // stops at the conflict with an error, as intended.
    repository.git({ QStringLiteral("merge"), QStringLiteral("other") }, true);
    header->refreshButton()->click();
    // Checked while the refresh is still running: a second refresh is blocked, but the window can
    // be closed at any time.
    EXPECT_FALSE(header->refreshButton()->isEnabled());
    EXPECT_TRUE(harness.window->closeButton()->isEnabled());
    ASSERT_TRUE(harness.idle());
    EXPECT_TRUE(header->operationButton()->isVisible());
    EXPECT_EQ(header->operationButton()->text(), QStringLiteral("Merge in progress"));
    // There is a conflict in shared.txt, yet no conflict count is shown, because the button for
    // the operation in progress stands for it.
    EXPECT_FALSE(header->conflictsLabel()->isVisible());

    header->operationButton()->click();
    press(visibleBox(QStringLiteral("Abort the current Git operation?")), QStringLiteral("Cancel"));
    // Git keeps MERGE_HEAD for as long as a merge is unfinished. The file still being there after
    // Cancel shows that nothing was aborted, and its absence further down that the abort went
    // through.
    EXPECT_TRUE(QFile::exists(repository.path(QStringLiteral(".git/MERGE_HEAD"))));
    header->operationButton()->click();
    press(visibleBox(QStringLiteral("Abort the current Git operation?")), QStringLiteral("Abort Operation"));
    ASSERT_TRUE(harness.settled());
    EXPECT_FALSE(QFile::exists(repository.path(QStringLiteral(".git/MERGE_HEAD"))));
    EXPECT_FALSE(header->operationButton()->isVisible());
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("shared.txt"))), QByteArray("main\n"));
}

TEST(GitToolsView, TheHeaderCountsEveryCommitAheadAndBehind)
{
    configureTestGitHome();
    // What a count shows: nothing when hidden, else its text.
    const auto shown = [](const GitSymbolLabel *label) { return label->isVisible() ? label->text() : QString(); };
    struct Case {
        int ahead, behind;
        const char *aheadText, *behindText;
    };
    // The pairs 1/2 and 2/1 would show the two counts being swapped, which equal numbers could
    // not. A count of zero hides its label, so it is expected as an empty text.
    const Case cases[]
        = { { 0, 0, "", "" }, { 1, 0, "1", "" }, { 0, 1, "", "1" }, { 1, 2, "1", "2" }, { 2, 1, "2", "1" } };
    for (const Case &test : cases) {
        GitRepositoryFixture repository;
        repository.write(QStringLiteral("base.txt"), "base\n");
        repository.commitAll(QStringLiteral("base"));
        // The branch "up" starts at the base commit and serves as upstream, so no remote is
        // needed. Commits made on main put it ahead, and commits made on "up" put main behind.
        repository.git({ QStringLiteral("branch"), QStringLiteral("up") });
        for (int i = 0; i < test.ahead; ++i) {
            repository.write(QStringLiteral("ahead%1.txt").arg(i), "a\n");
            repository.commitAll(QStringLiteral("ahead"));
        }
        // Commits on "up" use file names of their own, so the two sides differ only in their
        // commits. The test then returns to main, whose counts the header shows.
        repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("up") });
        for (int i = 0; i < test.behind; ++i) {
            repository.write(QStringLiteral("behind%1.txt").arg(i), "b\n");
            repository.commitAll(QStringLiteral("behind"));
        }
        repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
        repository.git({ QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("up") });

        GitWindowHarness harness(repository.root());
        ASSERT_TRUE(harness.idle());
        GitRepositoryHeader *header = harness.window->header();
        EXPECT_EQ(header->upstreamLabel()->text(), QStringLiteral("up"));
        EXPECT_EQ(shown(header->aheadLabel()), QLatin1String(test.aheadText)) << test.ahead << " ahead";
        EXPECT_EQ(shown(header->behindLabel()), QLatin1String(test.behindText)) << test.behind << " behind";
    }
}

TEST(GitToolsView, ConflictsWithoutAnOperationAreCountedInRed)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.prepareConflict();
    repository.git({ QStringLiteral("merge"), QStringLiteral("other") }, true);
    // Removes the files by which git knows that a merge is under way. The conflict itself is
    // recorded in the index and stays, which gives a conflict without an operation.
    for (const char *marker : { "MERGE_HEAD", "MERGE_MSG", "MERGE_MODE" })
        QFile::remove(repository.path(QStringLiteral(".git/") + QLatin1String(marker)));
    repository.write(QStringLiteral("new one.txt"), "1\n");
    repository.write(QStringLiteral("new two.txt"), "2\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    GitRepositoryHeader *header = harness.window->header();
    EXPECT_FALSE(header->operationButton()->isVisible());
    EXPECT_TRUE(header->conflictsLabel()->isVisible());
    EXPECT_EQ(header->conflictsLabel()->text(), QStringLiteral("1 conflict"));
    EXPECT_EQ(header->conflictsLabel()->color(), ColorPalette::rose);
    // The conflicted file counts as a change too: shared.txt and the two untracked files make
    // three.
    EXPECT_EQ(header->changesLabel()->text(), QStringLiteral("3 changes"));
}

TEST(GitToolsView, AFailureShowsTheGitAlertAndOkClearsIt)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("a.txt") });
    QFile hook(repository.path(QStringLiteral(".git/hooks/pre-commit")));
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    // Git runs this script before it commits; the exit code 1 makes it refuse, and the line on
    // stderr is what should reach the alert. The tags are there to show whether the message is
    // treated as markup.
    hook.write("#!/bin/sh\necho 'refused <b>by</b> the hook' >&2\nexit 1\n");
    hook.close();
    // Git skips a hook that is not executable, and the commit would then go through.
    hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());

    harness.model().setCommitMessage(QStringLiteral("blocked"));
    harness.changes().commitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return harness.window->alert() && harness.window->alert()->isVisible(); }));
    QMessageBox *alert = harness.window->alert();
    EXPECT_EQ(alert->text(), QStringLiteral("Git"));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("refused <b>by</b> the hook")))
        << alert->informativeText().toStdString();
    // With automatic detection, a message box could take the tags for rich text and show a bold
    // word in place of what the hook wrote.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    press(alert, QStringLiteral("OK"));
    // The error is cleared by the click itself, so it is checked before waiting. The message typed
    // for the failed commit must survive, as the last line of the test checks.
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    ASSERT_TRUE(harness.settled());
    EXPECT_FALSE(harness.window->alert());
    EXPECT_EQ(harness.model().commitMessage(), QStringLiteral("blocked"));
}

TEST(GitToolsView, EscapeClosesItAndTheCallbackRunsOnce)
{
    GitRepositoryFixture repository;
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.window->activateWindow();
    QTest::keyClick(harness.window.data(), Qt::Key_Escape);
    // The window deletes itself when it is closed, which the guarded pointer shows by turning
    // null. The harness counts the callback's runs, so a second run during deletion would show as
    // 2.
    ASSERT_TRUE(waitUntil([&] { return harness.window.isNull(); }));
    EXPECT_EQ(harness.closings, 1);
}

TEST(GitViewParts, ACommitDateHasAShortMonthAndNoSecondsOrWeekday)
{
    // A Monday, with 59 seconds, a number that occurs nowhere else in the date or time. Finding
    // either in the text gives the unwanted part away.
    const QDateTime date(QDate(2026, 3, 9), QTime(14, 5, 59));
    // The locale is passed in, so the result does not depend on the language of the machine that
    // runs the test.
    const QString english = GitViewParts::commitDateText(date, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(english.contains(QStringLiteral("Mar"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("March"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("Monday"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("2026"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("59"))) << english.toStdString();
    // A second language, to show that the weekday is left out by format and not by cutting out
    // English words. "Isnin" is Malay for Monday.
    const QString malay = GitViewParts::commitDateText(date, QLocale(QLocale::Malay, QLocale::Malaysia));
    EXPECT_FALSE(malay.contains(QStringLiteral("Isnin"))) << malay.toStdString();
    EXPECT_TRUE(malay.contains(QStringLiteral("2026"))) << malay.toStdString();
    EXPECT_FALSE(malay.contains(QStringLiteral(":59"))) << malay.toStdString();
}

namespace {

// The real main window with its panes, the test in a new tab of its own.
struct GitMainWindowShell : MainWindowShell {
    // Dereferences the pane's command bar, so a pane has to be shown before this is called.
    PaneCommandBar &commandBar() const { return *paneView().commandBar(); }
    // Null once the window has been closed; the test below waits for exactly that.
    GitToolsView *tool() const { return lastOpened<GitToolsView>(); }
};

} // namespace

// Walks one pane through a plain folder, a repository, This PC and a server folder, and checks the
// Git button at each stop. Then it opens the tool from the button, closes it and looks for the
// pane's reload.
TEST(GitCommand, TheButtonNamesTheBranchHidesOffLocalFoldersAndTheWindowReloadsThePane)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    // A branch name that git accepts and that looks like markup, so the tooltip has to show the
    // tags as text.
    repository.git(
        { QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature/<b>x</b>") });
    // Made beside the repository and not inside it, so git finds no repository there and the
    // button offers to initialize or clone.
    const QString plain = repository.tree().makeFolder(QStringLiteral("plain"));
    GitMainWindowShell shell;

    shell.pane().navigate(QUrl::fromLocalFile(plain));
    ASSERT_TRUE(waitUntil([&] { return shell.pane().currentURL() == QUrl::fromLocalFile(plain); }));
    CommandButton *git = shell.commandBar().gitButton();
    ASSERT_TRUE(git);
    EXPECT_TRUE(git->isVisible());
    EXPECT_EQ(git->text(), QStringLiteral("Git"));
    EXPECT_EQ(git->toolTip(), plainToolTip(QStringLiteral("Git Tools — initialize or clone a repository")));

    shell.pane().navigate(QUrl::fromLocalFile(repository.root()));
    // The branch is read in the background after the navigation, so the tooltip is checked only
    // once the pane has a snapshot.
    ASSERT_TRUE(waitUntil([&] { return shell.pane().gitSnapshot().has_value(); }));
    EXPECT_EQ(shell.commandBar().gitButton()->toolTip(), plainToolTip(QStringLiteral("Git Tools — feature/<b>x</b>")));

    shell.pane().showThisPC();
    ASSERT_TRUE(waitUntil([&] { return shell.pane().showingThisPC(); }));
    EXPECT_FALSE(shell.commandBar().gitButton()->isVisible());
    // A closed loopback port: a server folder without a server.
    shell.pane().navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    ASSERT_TRUE(waitUntil([&] { return shell.pane().isRemoteLocation(); }));
    EXPECT_FALSE(shell.commandBar().gitButton()->isVisible());

    shell.pane().navigate(QUrl::fromLocalFile(repository.root()));
    // Waits for the complete listing before opening the tool, so that the first load is over and
    // the file found at the end comes from a later one.
    ASSERT_TRUE(waitUntil([&] { return itemNames(shell.pane().items()) == QStringList { QStringLiteral("a.txt") }; }));
    ASSERT_TRUE(shell.commandBar().gitButton()->isVisible());
    shell.commandBar().gitButton()->click();
    ASSERT_TRUE(shell.tool());
    EXPECT_EQ(shell.tool()->model().location(), QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(waitUntil([&] { return shell.tool()->showsRepository() && !shell.tool()->model().isWorking(); }));
    // The tool blocks its main window while it is open, so the pane cannot be moved to another
    // folder underneath it.
    EXPECT_TRUE(shell.tool()->isModal());

    // Closing reloads the pane: a file made meanwhile is listed.
    repository.write(QStringLiteral("made-while-open.txt"), "x\n");
    QTest::keyClick(shell.tool(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shell.tool(); }));
    EXPECT_TRUE(
        waitUntil([&] { return itemNames(shell.pane().items()).contains(QStringLiteral("made-while-open.txt")); }));
}
