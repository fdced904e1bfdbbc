// Every answer of the pane's questions, given in the real dialog, and what it leaves on disk.
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include "platform/Trash.h"
#include "views/pane/FilePaneView.h"

#include "views/pane/PaneViewFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// a.txt and b.txt on both sides, c.txt and d.txt on the left alone, and a folder on the left large
// enough to be asked about before it moves.
struct AnswersFixture : TabsFixture {
    AnswersFixture()
    {
        for (const char *name : { "a.txt", "b.txt" }) {
            tree.writeFile(QStringLiteral("left/") + QLatin1String(name), QByteArray("new ") + name);
            tree.writeFile(QStringLiteral("right/") + QLatin1String(name), QByteArray("old ") + name);
        }
        tree.writeFile(QStringLiteral("left/c.txt"), "c");
        tree.writeFile(QStringLiteral("left/d.txt"), "d");
        for (int index = 0; index < 30; ++index)
            tree.writeFile(QStringLiteral("left/big/file%1").arg(index), "x");
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("left")), 5));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("right")), 2));
        view = std::make_unique<FilePaneView>(
            left(), true, false, false, true, [] {}, nullptr, &tabs);
        view->show();
    }
    PaneConfirmationDialogs &dialogs() const { return *view->dialogs(); }
    QString rightFolder() const { return tree.path(QStringLiteral("right")); }
    void select(const QStringList &names) const
    {
        QSet<QUrl> urls;
        for (const QString &name : names)
            urls << fileURL(tree.path(QStringLiteral("left/") + name));
        left().setSelection(urls);
    }
    // Copies the named items to the right; the slot holds the result once the copy has ended.
    std::shared_ptr<std::optional<bool>> copyRight(const QStringList &names) const
    {
        auto done = std::make_shared<std::optional<bool>>();
        select(names);
        left().copySelectionTo(fileURL(rightFolder()), [done](bool success) { *done = success; });
        return done;
    }
    // A copy of d.txt, which asks nothing: operations run one after another, so once it has ended
    // anything an answer started before it has ended too.
    void copyAfterwards() const
    {
        const auto done = copyRight({ QStringLiteral("d.txt") });
        EXPECT_TRUE(waitUntil([&] { return done->has_value(); }));
        EXPECT_EQ(tree.read(QStringLiteral("right/d.txt")), "d");
    }

    std::unique_ptr<FilePaneView> view;
};

// Answers `box` as a user does: a button by its title, or "Escape", "Return" or "close" (the
// window's close button).
void answer(QMessageBox *box, const QString &how)
{
    if (how == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (how == QLatin1String("Return"))
        QTest::keyClick(box, Qt::Key_Return);
    else if (how == QLatin1String("close"))
        box->close();
    else if (QAbstractButton *button = buttonTitled(box, how))
        button->click();
    else
        ADD_FAILURE() << "no button " << how.toStdString();
}

// Answers `box` as `answer` does and gives the title of the button that closed it.
QString buttonAnswering(QMessageBox *box, const QString &how)
{
    QString title;
    QObject::connect(box, &QMessageBox::finished, box, [box, &title] {
        if (const QAbstractButton *button = box->clickedButton())
            title = button->text();
    });
    answer(box, how);
    return title;
}

} // namespace

// The answer holds for every taken name of its copy and for no later copy, which asks again.
// Return keeps both; Escape and the close button cancel as Cancel does.
TEST(PaneDialogAnswers, EachDuplicatesAnswerActsOnEveryTakenNameOfItsCopyOnly)
{
    const struct {
        const char *answer;
        bool goesOn;
        const char *kept; // what a.txt and b.txt of the right hold afterwards: "new" or "old"
        bool keptBoth; // the copies beside them as "a 2.txt" and "b 2.txt"
    } cases[] = {
        { "Replace existing files", true, "new", false },
        { "Keep both (rename new copies)", true, "old", true },
        { "Return", true, "old", true },
        { "Skip duplicates", true, "old", false },
        { "Cancel", false, "old", false },
        { "Escape", false, "old", false },
        { "close", false, "old", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        AnswersFixture shell;
        const auto done
            = shell.copyRight({ QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") });
        ASSERT_TRUE(waitUntil([&] { return shell.dialogs().conflictDialog() != nullptr; }));
        QMessageBox *box = shell.dialogs().conflictDialog();
        EXPECT_EQ(box->informativeText(),
            QStringLiteral("a.txt, b.txt already exists in right. Choose how duplicates should be handled."));
        answer(box, QString::fromLatin1(c.answer));
        EXPECT_FALSE(shell.left().conflictPrompt());
        EXPECT_FALSE(shell.dialogs().conflictDialog());
        if (c.goesOn) {
            ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
            EXPECT_TRUE(**done);
        } else {
            shell.copyAfterwards();
            EXPECT_FALSE(done->has_value()) << "a cancelled copy reports nothing";
        }
        for (const QString &name : { QStringLiteral("a"), QStringLiteral("b") }) {
            EXPECT_EQ(
                shell.tree.read(QStringLiteral("right/%1.txt").arg(name)), c.kept + (" " + name + ".txt").toUtf8());
            const QString beside = QStringLiteral("right/%1 2.txt").arg(name);
            EXPECT_EQ(shell.tree.exists(beside), c.keptBoth) << name.toStdString();
            if (c.keptBoth) {
                EXPECT_EQ(shell.tree.read(beside), "new " + name.toUtf8() + ".txt");
            }
            // A replaced file goes to the Trash, where it can be restored.
            EXPECT_EQ(Trash::entriesFor(shell.tree.path(QStringLiteral("right/%1.txt").arg(name))).size(),
                strcmp(c.kept, "new") == 0 ? 1 : 0);
        }
        EXPECT_EQ(shell.tree.exists(QStringLiteral("right/c.txt")), c.goesOn);
        EXPECT_EQ(shell.tree.read(QStringLiteral("left/a.txt")), "new a.txt");
        if (!c.goesOn)
            continue;

        // The next copy of a taken name asks again, whatever the last answer was.
        const auto again = shell.copyRight({ QStringLiteral("a.txt") });
        ASSERT_TRUE(waitUntil([&] { return shell.dialogs().conflictDialog() != nullptr; }));
        EXPECT_EQ(shell.left().conflictPrompt()->names, QStringList { QStringLiteral("a.txt") });
        answer(shell.dialogs().conflictDialog(), QStringLiteral("Cancel"));
        shell.copyAfterwards();
        EXPECT_FALSE(again->has_value());
        EXPECT_FALSE(shell.tree.exists(QStringLiteral("right/a 3.txt")));
    }
}

// A large move or move to the Trash goes on only by its confirm button: Cancel, Escape, Return and
// the close button leave the folder where it was.
TEST(PaneDialogAnswers, TheSafetyQuestionLetsTheOperationGoOnOnlyByItsConfirmButton)
{
    for (const bool trash : { false, true }) {
        const QString confirm = trash ? QStringLiteral("Move to Trash") : QStringLiteral("Move items");
        for (const QString &how : { confirm, QStringLiteral("Cancel"), QStringLiteral("Escape"),
                 QStringLiteral("Return"), QStringLiteral("close") }) {
            SCOPED_TRACE((trash ? "trash, " : "move, ") + how.toStdString());
            AnswersFixture shell;
            shell.select({ QStringLiteral("big") });
            if (trash) {
                shell.left().deleteSelection();
                ASSERT_TRUE(shell.dialogs().deleteDialog());
                answer(shell.dialogs().deleteDialog(), QStringLiteral("Move to Trash"));
            } else {
                shell.left().moveSelectionTo(fileURL(shell.rightFolder()));
            }
            ASSERT_TRUE(waitUntil([&] { return shell.dialogs().safetyDialog() != nullptr; }));
            answer(shell.dialogs().safetyDialog(), how);
            EXPECT_FALSE(shell.left().operationSafetyPrompt());
            EXPECT_FALSE(shell.dialogs().safetyDialog());
            const QString big = shell.tree.path(QStringLiteral("left/big"));
            const auto gone = [&] {
                return trash ? Trash::entriesFor(big).size() == 1
                             : shell.tree.exists(QStringLiteral("right/big/file29"));
            };
            if (how == confirm) {
                ASSERT_TRUE(waitUntil([&] { return gone() && !ProgressCenter::shared().isRunning(); }));
                EXPECT_FALSE(shell.tree.exists(QStringLiteral("left/big")));
                continue;
            }
            if (trash) {
                // The Trash lets go of the selection only as it starts (a move does as it is handed
                // on, before this question).
                EXPECT_EQ(shell.left().selection().size(), 1);
                // Once a later operation has ended, one the answer had started would have ended too.
                ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));
                shell.select({ QStringLiteral("c.txt") });
                shell.left().deleteSelection();
                ASSERT_TRUE(shell.dialogs().deleteDialog());
                answer(shell.dialogs().deleteDialog(), QStringLiteral("Move to Trash"));
                ASSERT_TRUE(waitUntil([&] {
                    return !shell.tree.exists(QStringLiteral("left/c.txt")) && !ProgressCenter::shared().isRunning();
                }));
                EXPECT_FALSE(shell.left().errorMessage());
            } else {
                shell.copyAfterwards(); // the same
            }
            EXPECT_FALSE(gone());
            EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("left/big"))).size(), 30);
        }
    }
}

// Return and Escape in the delete, uninstall and Secure Delete questions press Cancel, so the item
// stays for the confirm button, which then removes it once.
TEST(PaneDialogAnswers, ReturnAndEscapePressCancelInTheQuestionsBeforeItemsGo)
{
    const struct {
        const char *question;
        const char *item;
        const char *confirm;
        bool toTrash;
    } cases[] = {
        { "delete", "c.txt", "Move to Trash", true },
        { "uninstall", "Tool.AppImage", "Move App to Trash", true },
        { "secure delete", "c.txt", "Secure Delete", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        AnswersFixture shell;
        const QString item = QStringLiteral("left/") + QLatin1String(c.item);
        if (!shell.tree.exists(item)) {
            shell.tree.writeFile(item, "app");
            shell.left().reload();
            ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 6; }));
        }
        const auto ask = [&]() -> QMessageBox * {
            shell.select({ QString::fromLatin1(c.item) });
            if (!strcmp(c.question, "delete")) {
                shell.left().deleteSelection();
                return shell.dialogs().deleteDialog();
            }
            if (!strcmp(c.question, "uninstall")) {
                shell.left().requestAppUninstall();
                return shell.dialogs().appUninstallDialog();
            }
            shell.left().beginSecureDeleteSelection();
            waitUntil([&] { return shell.dialogs().secureDeleteDialog() != nullptr; });
            return shell.dialogs().secureDeleteDialog();
        };
        for (const QString &key : { QStringLiteral("Return"), QStringLiteral("Escape") }) {
            QMessageBox *box = ask();
            ASSERT_TRUE(box);
            EXPECT_EQ(buttonAnswering(box, key), QStringLiteral("Cancel")) << key.toStdString();
            EXPECT_FALSE(shell.left().deleteConfirmation());
            EXPECT_FALSE(shell.left().appUninstallConfirmation());
            EXPECT_FALSE(shell.left().secureDeleteRequest());
        }
        QMessageBox *box = ask();
        ASSERT_TRUE(box);
        answer(box, QString::fromLatin1(c.confirm));
        ASSERT_TRUE(waitUntil([&] { return !shell.tree.exists(item) && !ProgressCenter::shared().isRunning(); }));
        EXPECT_FALSE(shell.left().errorMessage());
        EXPECT_EQ(Trash::entriesFor(shell.tree.path(item)).size(), c.toTrash ? 1 : 0);
    }
}
