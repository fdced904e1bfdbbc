/*
 * Clicks and types in the tabs of the git window and compares what the widgets show with the model
 * and with what git reports. GitWindowHarness opens the window on a folder, which starts a first
 * reload. A test waits for that, works a tab's list, fields and buttons, waits again for the
 * operation and its reload, and then reads the result. The tabs share one model, and changes made
 * to the repository behind the window's back show up only after a reload; the parameterized stash
 * test is built on that gap.
 */
#include "GitWindowHarness.h"

#include "git/GitBranchesTab.h"
#include "git/GitHistoryTab.h"
#include "git/GitIgnoreTab.h"
#include "git/GitStashTab.h"
#include "git/GitSyncTab.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Reads the display role, the key that clickRow() and drawnTexts() search for. What the delegate
// paints on a row can be more than this.
QStringList rowKeys(const QListView *list)
{
    QStringList keys;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        keys << list->model()->index(row, 0).data().toString();
    return keys;
}

// An empty string stands for no selection, so comparing with QString() checks that nothing is
// selected.
QString selectedKey(const QListView *list)
{
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

// Types into a field as a user does: select all, then the keys.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // With everything selected, the first key replaces the old text. An empty `text` would send no
    // key at all, hence the Backspace, which deletes the selection.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

} // namespace

// An empty list can mean “not read yet” or “no commits”. The placeholder may appear only in the
// second case, so it is checked during and after each reload.
TEST(GitHistoryTab, NoCommitsYetOnlyOnceTheReloadEndedThenTheCommitsNewestFirst)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    GitWindowHarness harness(repository.root());
    harness.window->setSelectedTab(GitToolTab::history);
    GitHistoryTab *history = harness.window->historyTab();
    EXPECT_TRUE(harness.model().isWorking());
    // isVisibleTo() asks whether the placeholder would show if its tab were shown, so a false
    // result cannot come merely from a hidden tab or window.
    EXPECT_FALSE(history->emptyPlaceholder()->isVisibleTo(history));
    ASSERT_TRUE(harness.idle());
    EXPECT_TRUE(history->emptyPlaceholder()->isVisible());

    repository.write(QStringLiteral("a.txt"), "a\n");
    // The subject contains markup to show that it reaches the model unchanged, with its tags as
    // ordinary characters.
    repository.commitAll(QStringLiteral("first <b>subject</b>"));
    repository.write(QStringLiteral("a.txt"), "b\n");
    repository.commitAll(QStringLiteral("second"));
    harness.model().refresh();
    // The last finished read found no commits, yet the placeholder has to go as soon as a new one
    // starts, because its answer may be out of date.
    EXPECT_FALSE(history->emptyPlaceholder()->isVisibleTo(history));
    ASSERT_TRUE(harness.idle());
    EXPECT_FALSE(history->emptyPlaceholder()->isVisibleTo(history));
    ASSERT_EQ(history->list()->model()->rowCount(), 2);
    EXPECT_EQ(harness.model().commits().at(0).subject, QStringLiteral("second"));
    EXPECT_EQ(harness.model().commits().at(1).subject, QStringLiteral("first <b>subject</b>"));
    // The history is only for reading: no operation acts on a commit, so its rows cannot be
    // selected.
    EXPECT_EQ(history->list()->selectionMode(), QAbstractItemView::NoSelection);
    // Two lines a row: taller than one line of the list's font.
    EXPECT_GT(history->list()->visualRect(history->list()->model()->index(0, 0)).height(),
        2 * history->list()->fontMetrics().height());
}

// Covers how the buttons follow the selected row, how a refusal by git reaches the user, and how a
// typed branch name is cleaned up.
TEST(GitBranchesTab, TheCurrentBranchIsSelectedAndAnUnmergedDeleteShowsGitsRefusal)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    // topic gets a commit that main lacks. Seen from main it is unmerged, and git then refuses the
    // plain delete tried below.
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("topic") });
    repository.write(QStringLiteral("b.txt"), "b\n");
    repository.commitAll(QStringLiteral("on topic"));
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.window->tabButton(GitToolTab::branches)->click();
    GitBranchesTab *branches = harness.window->branchesTab();
    ASSERT_TRUE(branches->isVisible());
    EXPECT_EQ(rowKeys(branches->list()), (QStringList { QStringLiteral("main"), QStringLiteral("topic") }));
    EXPECT_EQ(selectedKey(branches->list()), QStringLiteral("main"));
    // main is checked out, so there is nothing to switch to or merge, and git does not delete the
    // current branch.
    for (QPushButton *button : { branches->switchButton(), branches->mergeButton(), branches->deleteButton() })
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();

    GitWindowHarness::clickRow(branches->list(), QStringLiteral("topic"));
    EXPECT_EQ(harness.model().selectedBranchName(), QStringLiteral("topic"));
    for (QPushButton *button : { branches->switchButton(), branches->mergeButton(), branches->deleteButton() })
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    // Going back to main shows that the buttons follow the selection both ways and were not just
    // enabled by the first click.
    GitWindowHarness::clickRow(branches->list(), QStringLiteral("main"));
    EXPECT_FALSE(branches->switchButton()->isEnabled());

    GitWindowHarness::clickRow(branches->list(), QStringLiteral("topic"));
    // The click returns while the question is still open. If the box blocked until it was
    // answered, the next line would never get to look for it.
    branches->deleteButton()->click();
    QMessageBox *question = visibleBox(QStringLiteral("Delete this branch?"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->informativeText(),
        QStringLiteral("Git only deletes a branch that has already been merged. It will refuse an unmerged branch."));
    press(question, QStringLiteral("Delete Branch"));
    // git answers in the background, so the alert appears some time after the question was
    // confirmed. It may not exist yet, hence the null check first.
    ASSERT_TRUE(waitUntil([&] { return harness.window->alert() && harness.window->alert()->isVisible(); }));
    EXPECT_EQ(harness.window->alert()->text(), QStringLiteral("Git"));
    // Only a fragment is compared, because git puts the branch name and further advice around it.
    EXPECT_TRUE(harness.window->alert()->informativeText().contains(QStringLiteral("not fully merged")))
        << harness.window->alert()->informativeText().toStdString();
    press(harness.window->alert(), QStringLiteral("OK"));
    ASSERT_TRUE(harness.settled());
    // Asks git itself whether the branch survived, since the list could be right or wrong
    // independently of the repository.
    EXPECT_TRUE(repository.git({ QStringLiteral("branch"), QStringLiteral("--list"), QStringLiteral("topic") })
                    .contains(QStringLiteral("topic")));

    // A name of spaces cannot be created; one with spaces around it is, trimmed, and is current.
    typeInto(branches->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(branches->createButton()->isEnabled());
    typeInto(branches->nameField(), QStringLiteral("  fresh "));
    EXPECT_TRUE(branches->createButton()->isEnabled());
    branches->createButton()->click();
    // Checked before any wait: the button is off as soon as the creation starts, so a second click
    // cannot start it again.
    EXPECT_FALSE(branches->createButton()->isEnabled());
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(branches->nameField()->text(), QString());
    // The same name is read from the list, the model and git. “  fresh ” was typed, so this also
    // shows that the spaces were trimmed.
    EXPECT_EQ(selectedKey(branches->list()), QStringLiteral("fresh"));
    EXPECT_EQ(harness.model().snapshot()->branch(), QStringLiteral("fresh"));
    EXPECT_EQ(repository.git({ QStringLiteral("branch"), QStringLiteral("--show-current") }).trimmed(),
        QStringLiteral("fresh"));
}

// Takes one repository from no remote at all to two remotes and back to one, checking fields,
// buttons and rows at each step.
TEST(GitSyncTab, AddRemotesPublishWithoutAnUpstreamFillTheFieldsOnAClickAndRemoveAfterAsking)
{
    configureTestGitHome();
    TempTree tree;
    const QString origin = tree.path(QStringLiteral("origin.git"));
    const QString mirror = tree.path(QStringLiteral("mirror.git"));
    makeBareRepository(origin);
    makeBareRepository(mirror);
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.window->setSelectedTab(GitToolTab::sync);
    GitSyncTab *sync = harness.window->syncTab();

    EXPECT_EQ(sync->list()->model()->rowCount(), 0);
    // Without a remote or an upstream these have nothing to act on. Add is off for another reason:
    // the name is already filled in, but the address is empty.
    for (QPushButton *button : { sync->fetchButton(), sync->pullButton(), sync->pushButton(), sync->updateButton(),
             sync->removeButton(), sync->addButton() })
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ(sync->nameField()->text(), QStringLiteral("origin"));
    typeInto(sync->urlField(), QStringLiteral("   "));
    // Spaces alone do not count as an address, just as they do not count as a branch name.
    EXPECT_FALSE(sync->addButton()->isEnabled());
    typeInto(sync->urlField(), origin);
    EXPECT_TRUE(sync->addButton()->isEnabled());
    EXPECT_EQ(sync->addButton()->text(), QStringLiteral("Add Remote"));
    sync->addButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(rowKeys(sync->list()), QStringList { QStringLiteral("origin") });
    EXPECT_EQ(selectedKey(sync->list()), QStringLiteral("origin"));
    // The address is shown again after the add because the new remote is now the selected one, and
    // the fields show the selected remote.
    EXPECT_EQ(sync->urlField()->text(), origin);

    // No upstream: pull cannot run; push publishes the branch and records its upstream.
    EXPECT_FALSE(sync->pullButton()->isEnabled());
    ASSERT_TRUE(sync->pushButton()->isEnabled());
    sync->pushButton()->click();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    // Asked of origin itself, so this proves that the branch arrived there and not only that the
    // push reported no error.
    EXPECT_TRUE(repository.git({ QStringLiteral("branch"), QStringLiteral("--list") }, false, origin)
                    .contains(QStringLiteral("main")));
    EXPECT_EQ(harness.model().snapshot()->upstream(), QStringLiteral("origin/main"));
    EXPECT_TRUE(sync->pullButton()->isEnabled());

    // A second remote with a push address of its own shows a third line.
    typeInto(sync->nameField(), QStringLiteral("mirror"));
    typeInto(sync->urlField(), mirror);
    sync->addButton()->click();
    ASSERT_TRUE(harness.settled());
    // set-url --push leaves the fetch address alone. mirror now has two different addresses, while
    // origin uses one for both.
    repository.git({ QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--push"),
        QStringLiteral("mirror"), origin });
    // The address was changed outside the window, which learns of it only by reading the
    // repository again.
    harness.model().refresh();
    ASSERT_TRUE(harness.settled());
    // mirror was added second but is listed first. The heights below rely on this: row 0 is
    // mirror, with the extra line, and row 1 is origin.
    ASSERT_EQ(rowKeys(sync->list()), (QStringList { QStringLiteral("mirror"), QStringLiteral("origin") }));
    const int withPush = sync->list()->visualRect(sync->list()->model()->index(0, 0)).height();
    const int withoutPush = sync->list()->visualRect(sync->list()->model()->index(1, 0)).height();
    EXPECT_GT(withPush, withoutPush);
    // Compares the painted lines, since the row's key is only the name. The push line is drawn for
    // mirror alone, because its push address differs.
    EXPECT_EQ(drawnTexts(sync->list(), QStringLiteral("mirror")),
        (QStringList { QStringLiteral("mirror"), mirror, QStringLiteral("Push: ") + origin }));
    EXPECT_EQ(drawnTexts(sync->list(), QStringLiteral("origin")), (QStringList { QStringLiteral("origin"), origin }));

    // A click overwrites whatever was typed.
    typeInto(sync->nameField(), QStringLiteral("typed"));
    typeInto(sync->urlField(), QStringLiteral("typed-url"));
    GitWindowHarness::clickRow(sync->list(), QStringLiteral("origin"));
    // “typed” and “typed-url” were never saved, and the click discards them without asking.
    EXPECT_EQ(sync->nameField()->text(), QStringLiteral("origin"));
    EXPECT_EQ(sync->urlField()->text(), origin);

    sync->removeButton()->click();
    // Nothing is removed by the button itself; the removal starts only when the question is
    // answered with this button.
    press(visibleBox(QStringLiteral("Remove this remote?")), QStringLiteral("Remove Remote"));
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(rowKeys(sync->list()), QStringList { QStringLiteral("mirror") });
    // `git remote` prints names without addresses, so mirror's push address, which contains
    // “origin”, cannot cause a false match.
    EXPECT_FALSE(repository.git({ QStringLiteral("remote") }).contains(QStringLiteral("origin")));
}

// The tab is first shown when the reload is already over, so it cannot rely on a later signal to
// fill it and has to take its contents from the model.
TEST(GitSyncTab, MadeAfterTheFirstReloadItShowsTheSelectedRemotesNameAndURL)
{
    configureTestGitHome();
    TempTree tree;
    const QString upstream = tree.path(QStringLiteral("upstream.git"));
    makeBareRepository(upstream);
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    // Not called origin on purpose: that is the name field's default, and a tab that filled in
    // nothing would then look right.
    repository.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("upstream"), upstream });
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    // The only remote, so it is selected although it is not called origin.
    ASSERT_EQ(harness.model().selectedRemoteName(), QStringLiteral("upstream"));

    harness.window->setSelectedTab(GitToolTab::sync);
    GitSyncTab *sync = harness.window->syncTab();
    EXPECT_EQ(selectedKey(sync->list()), QStringLiteral("upstream"));
    EXPECT_EQ(sync->nameField()->text(), QStringLiteral("upstream"));
    EXPECT_EQ(sync->urlField()->text(), upstream);
    EXPECT_TRUE(sync->updateButton()->isEnabled());
}

// Follows a stash from the edit to the drop. The buttons depend on the state of the tree and on
// the selected stash, not on the message typed.
TEST(GitStashTab, ACleanTreeCannotStashAndADropAsksFirst)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.window->setSelectedTab(GitToolTab::stash);
    GitStashTab *stash = harness.window->stashTab();
    typeInto(stash->messageField(), QStringLiteral("keep this"));
    // A message is already there, so the clean tree alone keeps the button off.
    EXPECT_FALSE(stash->stashButton()->isEnabled());
    EXPECT_FALSE(stash->applyButton()->isEnabled());
    EXPECT_FALSE(stash->dropButton()->isEnabled());

    repository.write(QStringLiteral("a.txt"), "edited\n");
    harness.model().refresh();
    ASSERT_TRUE(harness.settled());
    ASSERT_TRUE(stash->stashButton()->isEnabled());
    stash->stashButton()->click();
    ASSERT_TRUE(harness.settled());
    // Stashing puts the committed content back, so the tree is clean again. That is why the button
    // is off once more at the end of this step.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("a\n"));
    EXPECT_EQ(rowKeys(stash->list()), QStringList { QStringLiteral("stash@{0}") });
    // The new stash is selected without a click, so it can be applied or dropped right away.
    EXPECT_EQ(selectedKey(stash->list()), QStringLiteral("stash@{0}"));
    EXPECT_TRUE(harness.model().stashes().first().subject.contains(QStringLiteral("keep this")));
    EXPECT_EQ(stash->messageField()->text(), QString());
    EXPECT_FALSE(stash->stashButton()->isEnabled());

    stash->dropButton()->click();
    press(visibleBox(QStringLiteral("Drop this stash permanently?")), QStringLiteral("Cancel"));
    // Cancel leaves the stash in place, and the next click must ask the same question again and
    // not remember the answer.
    EXPECT_EQ(stash->list()->model()->rowCount(), 1);
    stash->dropButton()->click();
    press(visibleBox(QStringLiteral("Drop this stash permanently?")), QStringLiteral("Drop Stash"));
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(stash->list()->model()->rowCount(), 0);
    // git prints nothing when there are no stashes, so an empty output confirms the drop in the
    // repository itself.
    EXPECT_EQ(repository.git({ QStringLiteral("stash"), QStringLiteral("list") }), QString());
}

namespace {

// "<commit> <subject>" of each stash, newest first, as git lists them now.
QStringList stashesInRepository(const GitRepositoryFixture &repository)
{
    // %H is the stash's commit hash, which stays the same when its position changes; %gs is its
    // subject, such as “On main: B”. Skipping empty parts removes the piece after the last line
    // break and gives an empty list when there are no stashes.
    return repository.git({ QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%H %gs") })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void pushStashOutside(GitRepositoryFixture &repository, const QString &name)
{
    // git stashes nothing from a clean tree, so the file is changed first. Its content is the
    // stash's name, so that a.txt later tells which stash was applied: “B” and a line break means
    // stash B.
    repository.write(QStringLiteral("a.txt"), name.toUtf8() + '\n');
    repository.git(
        { QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-m"), name });
}

// A stash pushed (stash@{1} then names the next older one), the newest dropped (the next newer
// one), or the two newest dropped (none).
enum class StashChangeOutside { pushed, droppedAbove, droppedWithTheShownOne };
// Both commands address a stash by its position, so both could hit the wrong one once positions
// have moved.
enum class StashCommand { apply, drop };

class GitStashMovedOutside : public testing::TestWithParam<std::tuple<StashChangeOutside, StashCommand>> { };

// Builds names such as “PushedThenApply”. GoogleTest accepts only letters, digits and underscores
// here, and each name has to be unique within the suite.
std::string stashCaseName(const testing::TestParamInfo<GitStashMovedOutside::ParamType> &info)
{
    // Indexed by the value of StashChangeOutside, so the entries must stay in the order of the
    // enumerators.
    const char *outside[] = { "Pushed", "DroppedAbove", "DroppedWithTheShownOne" };
    return outside[int(std::get<0>(info.param))]
        + std::string(std::get<1>(info.param) == StashCommand::apply ? "ThenApply" : "ThenDrop");
}

} // namespace

// The list was read before a terminal pushed or dropped a stash: the position the window shows now
// names another stash. Apply and Drop then change nothing, say so and reload; the reloaded list
// keeps the chosen stash selected where it went (none once it is gone), and a second Apply or Drop
// acts on the stash selected, which the question before a Drop names.
TEST_P(GitStashMovedOutside, ApplyAndDropChangeNothingSaySoAndReload)
{
    const auto [outside, command] = GetParam();
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "base\n");
    repository.commitAll(QStringLiteral("first"));
    // The newest stash comes first: after A, B and C are pushed, C is stash@{0}, B is stash@{1}
    // and A is stash@{2}.
    for (const QString &name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
        pushStashOutside(repository, name);
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.window->setSelectedTab(GitToolTab::stash);
    GitStashTab *tab = harness.window->stashTab();
    // B has a neighbour on either side, so a shift in either direction puts another stash, or
    // none, at its old position.
    GitWindowHarness::clickRow(tab->list(), QStringLiteral("stash@{1}"));
    ASSERT_EQ(harness.model().selectedStash()->subject, QStringLiteral("On main: B"));

    const QStringList dropNewest
        = { QStringLiteral("stash"), QStringLiteral("drop"), QStringLiteral("-q"), QStringLiteral("stash@{0}") };
    // After the push the list is D, C, B, A and stash@{1} is C. After one drop it is B, A and
    // stash@{1} is A. After two drops only A is left and stash@{1} names nothing.
    if (outside == StashChangeOutside::pushed)
        pushStashOutside(repository, QStringLiteral("D"));
    else
        repository.git(dropNewest);
    if (outside == StashChangeOutside::droppedWithTheShownOne)
        repository.git(dropNewest);
    // Taken after the outside change and before the window acts, so it is the state that the
    // refused command has to leave alone.
    const QStringList before = stashesInRepository(repository);
    // The question names the stash it drops, as the list showed it when asked.
    const auto runCommand = [&](const QString &named) {
        // Apply runs at once, while Drop needs its question answered first. The box is checked on
        // the way, so every drop in this test also tests the wording.
        if (command == StashCommand::apply) {
            tab->applyButton()->click();
            return;
        }
        tab->dropButton()->click();
        QMessageBox *box = visibleBox(QStringLiteral("Drop this stash permanently?"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->informativeText(), QStringLiteral("This deletes ") + named + QLatin1Char('.'));
        press(box, QStringLiteral("Drop Stash"));
    };
    // The window has not reloaded yet, so it still offers B under its old position. The mismatch
    // is found only when the command runs.
    runCommand(QStringLiteral("stash@{1}, “On main: B”"));
    ASSERT_TRUE(harness.settled());
    ASSERT_TRUE(harness.window->alert() && harness.window->alert()->isVisible());
    EXPECT_EQ(harness.window->alert()->informativeText(),
        QStringLiteral("The stashes were changed outside this window, so “stash@{1}” is no longer the stash that was "
                       "shown. Nothing was changed. The list has been reloaded: check it and try again."));
    press(harness.window->alert(), QStringLiteral("OK"));
    // The lines contain hashes, so equality means that the same stashes are left in the same order
    // and not just the same number.
    EXPECT_EQ(stashesInRepository(repository), before);
    // A stash applied by mistake would have written its own name into a.txt. The empty status
    // below adds that nothing is staged either.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("base\n"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("a.txt")), QString());
    // The list shows the stashes as they are now.
    QStringList shown;
    // Builds lines in the same “<hash> <subject>” form that stashesInRepository() returns, so the
    // two lists can be compared directly.
    for (const GitStash &stash : harness.model().stashes())
        shown << stash.hash + QLatin1Char(' ') + stash.subject;
    EXPECT_EQ(shown, before);
    EXPECT_EQ(tab->list()->model()->rowCount(), before.size());

    // The selection went with B to its new place; once B is gone, nothing is selected and A is
    // chosen. Either is the one applied or dropped next.
    const bool shownGone = outside == StashChangeOutside::droppedWithTheShownOne;
    const QString target = shownGone ? QStringLiteral("A") : QStringLiteral("B");
    const QString subject = QStringLiteral("On main: ") + target;
    // Indexed by StashChangeOutside: after the push B is at stash@{2}, after one drop B is at
    // stash@{0}, and after two drops A is at stash@{0}.
    const QString references[]
        = { QStringLiteral("stash@{2}"), QStringLiteral("stash@{0}"), QStringLiteral("stash@{0}") };
    const QString reference = references[int(outside)];
    EXPECT_EQ(selectedKey(tab->list()), shownGone ? QString() : reference);
    EXPECT_EQ(harness.model().selectedStash().has_value(), !shownGone);
    // Without a selected stash neither command has a target, so both buttons are off until the
    // user picks a row.
    EXPECT_EQ(tab->applyButton()->isEnabled(), !shownGone);
    EXPECT_EQ(tab->dropButton()->isEnabled(), !shownGone);
    // A has to be chosen by a click, since nothing was selected for the user. In the other cases B
    // is still selected and no click is needed.
    if (shownGone)
        GitWindowHarness::clickRow(tab->list(), reference);
    ASSERT_TRUE(harness.model().selectedStash());
    ASSERT_EQ(harness.model().selectedStash()->subject, subject);
    // The second attempt uses the reloaded list, so the question must name the new position, for
    // instance “stash@{2}, “On main: B”” after a push.
    runCommand(reference + QStringLiteral(", “") + subject + QStringLiteral("”"));
    ASSERT_TRUE(harness.settled());
    // The earlier refusal must not linger: once the second command succeeds, there is no error
    // left.
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    QStringList expected = before;
    if (command == StashCommand::drop) {
        // Matching the end of the line with the space in front compares the whole subject after
        // the hash. The size check below makes sure that exactly one line went.
        expected.removeIf([&](const QString &line) { return line.endsWith(QLatin1Char(' ') + subject); });
        EXPECT_EQ(expected.size(), before.size() - 1);
        // Dropping a stash only removes it from the list; the file in the work tree stays as
        // committed.
        EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("base\n"));
    } else {
        // Applying writes the content of the target into a.txt. `expected` is left unchanged on
        // this path, because an applied stash remains in the list.
        EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), target.toUtf8() + '\n');
    }
    EXPECT_EQ(stashesInRepository(repository), expected);
}

// Combines three outside changes with two commands, which gives six runs of the test, each with a
// repository of its own.
INSTANTIATE_TEST_SUITE_P(Stashes, GitStashMovedOutside,
    testing::Combine(testing::Values(StashChangeOutside::pushed, StashChangeOutside::droppedAbove,
                         StashChangeOutside::droppedWithTheShownOne),
        testing::Values(StashCommand::apply, StashCommand::drop)),
    stashCaseName);

// Follows the text from the editor through the model to the file, and back from the file to the
// editor.
TEST(GitIgnoreTab, SavingCreatesTheFileAtTheTopOfTheWorkTreeFromASubfolder)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("sub/deep/file.txt"), "x\n");
    // Opened two levels below the top, so a save that used the opened folder would write
    // sub/deep/.gitignore, which is checked to be absent.
    GitWindowHarness harness(repository.path(QStringLiteral("sub/deep")));
    ASSERT_TRUE(harness.idle());
    harness.window->setSelectedTab(GitToolTab::ignore);
    GitIgnoreTab *ignore = harness.window->ignoreTab();
    EXPECT_EQ(ignore->editor()->toPlainText(), QString());
    ignore->editor()->setFocus();
    QTest::keyClicks(ignore->editor(), QStringLiteral("build"));
    // Each key reaches the model at once, without a save, so the model already holds the text when
    // the button is clicked.
    EXPECT_EQ(harness.model().gitIgnoreText(), QStringLiteral("build"));
    ignore->saveButton()->click();
    // The button goes off before the save has ended, which prevents a second save from overlapping
    // the first.
    EXPECT_FALSE(ignore->saveButton()->isEnabled());
    ASSERT_TRUE(harness.settled());
    // No line break is added at the end: the file holds exactly the five characters that were
    // typed.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral(".gitignore"))), QByteArray("build"));
    EXPECT_FALSE(QFile::exists(repository.path(QStringLiteral("sub/deep/.gitignore"))));
    EXPECT_TRUE(ignore->saveButton()->isEnabled());

    // Unsaved text gives way to the file's at the next reload.
    EXPECT_EQ(ignore->editor()->toPlainText(), QStringLiteral("build"));
    QTest::keyClick(ignore->editor(), Qt::Key_Return);
    QTest::keyClicks(ignore->editor(), QStringLiteral("unsaved"));
    // The Return key arrives in the model as a plain line break. The file still holds only
    // “build”, so the reload below has something to overwrite.
    EXPECT_EQ(harness.model().gitIgnoreText(), QStringLiteral("build\nunsaved"));
    harness.model().refresh();
    ASSERT_TRUE(harness.settled());
    EXPECT_EQ(ignore->editor()->toPlainText(), QStringLiteral("build"));
}

// Text and selection are set on one tab, another tab is opened, and both are checked again on
// return.
TEST(GitToolsView, SwitchingTabsKeepsWhatWasTypedAndSelected)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    GitWindowHarness harness(repository.root());
    ASSERT_TRUE(harness.idle());
    harness.selectRows({ QStringLiteral("a.txt") });
    harness.changes().commitMessageEdit()->setPlainText(QStringLiteral("typed"));
    harness.window->tabButton(GitToolTab::branches)->click();
    EXPECT_EQ(harness.window->selectedTab(), GitToolTab::branches);
    // The tab is hidden, not destroyed: it can still be asked, and its contents are there when it
    // is shown again.
    EXPECT_FALSE(harness.changes().isVisible());
    typeInto(harness.window->branchesTab()->nameField(), QStringLiteral("later"));
    harness.window->tabButton(GitToolTab::changes)->click();
    EXPECT_EQ(harness.changes().commitMessageEdit()->toPlainText(), QStringLiteral("typed"));
    // No reload takes place in between, so the row is still selected only because the tab kept its
    // state.
    EXPECT_EQ(harness.changes().list()->selectionModel()->selectedRows().size(), 1);
    harness.window->tabButton(GitToolTab::branches)->click();
    EXPECT_EQ(harness.window->branchesTab()->nameField()->text(), QStringLiteral("later"));
    // The titles must be in the order of the GitToolTab values, because the loop turns each index
    // into a tab: 0 has to be Changes and 5 .gitignore.
    const QStringList titles { QStringLiteral("Changes"), QStringLiteral("History"), QStringLiteral("Branches"),
        QStringLiteral("Sync"), QStringLiteral("Stash"), QStringLiteral(".gitignore") };
    for (int tab = 0; tab < titles.size(); ++tab)
        EXPECT_EQ(harness.window->tabButton(GitToolTab(tab))->text(), titles.at(tab));
}
