/*
 * Runs the edit commands of one pane against real folders: making files from templates, renaming,
 * making folders, and enabling the command bar's buttons. Each test builds an `EditFixture`, opens
 * a prompt by a button or a call on the view, then checks the proposed text before confirming or
 * cancelling. A confirmed prompt changes the disk only some time later, so the tests wait for the
 * new name to exist before they look at anything that depends on it.
 */
#include "views/pane/FilePaneView.h"

#include "views/pane/NewFileTemplate.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/dialogs/PanePrompt.h"

#include "PaneViewFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Lists "work", which starts with two items, a.txt and b.txt, on the left and the empty "other" on
// the right, with one view on the left pane.
struct EditFixture : TabsFixture {
    EditFixture()
    {
        layOutWorkAndOther(tree);
        // A constructor cannot use ASSERT, which returns from the function it stands in, so a
        // failed listing is recorded and the test still runs on.
        EXPECT_TRUE(showFolder(left(), folder(), 2));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("other")), 0));
        view = std::make_unique<FilePaneView>(
            left(), true, true, false, true, [] {}, nullptr, &tabs);
        view->show();
    }
    QString folder() const { return tree.path(QStringLiteral("work")); }
    QUrl item(const QString &name) const { return fileURL(folder() + QLatin1Char('/') + name); }
    // Answers the open prompt with `text` (as typed) and its confirm button.
    void answer(const QString &text) const
    {
        PanePrompt *prompt = view->openPrompt();
        // On failure this leaves only `answer()`; the calling test carries on.
        ASSERT_TRUE(prompt);
        prompt->field()->setText(text);
        prompt->confirmButton()->click();
    }

    // Destroyed before the members of the base, so the view goes before the tabs and pane models
    // it points to.
    std::unique_ptr<FilePaneView> view;
};

} // namespace

TEST(PaneEditCommands, TemplatesMakeFilesWithTheirNamesAndContents)
{
    EditFixture shell;
    const QString html = NewFileTemplates::initialContents(NewFileTemplate::html);
    // The rows share one folder and depend on their order: the first json row creates "data.json",
    // so the second has to end up as "data 2.json".
    const struct {
        NewFileTemplate kind;
        const char *typed; // empty: keep the proposed name
        const char *created;
        QByteArray contents;
    } cases[] = {
        { NewFileTemplate::text, "", "New File.txt", "" },
        { NewFileTemplate::html, "page.html", "page.html", html.toUtf8() },
        { NewFileTemplate::json, "", "data.json", "{}\n" },
        { NewFileTemplate::json, "", "data 2.json", "{}\n" },
        { NewFileTemplate::empty, "", "untitled", "" },
    };
    for (const auto &c : cases) {
        shell.view->beginNewFile(c.kind);
        PanePrompt *prompt = shell.view->openPrompt();
        ASSERT_TRUE(prompt);
        // The second json row is offered "data.json" again although that file exists; the number
        // is added when the file is made, not in the prompt.
        EXPECT_EQ(prompt->field()->text(), NewFileTemplates::defaultFileName(c.kind));
        const QString proposed = prompt->field()->text();
        // The name without its extension is selected: "data" of "data.json". For "untitled"
        // lastIndexOf gives -1, and left(-1) returns the whole string, so all of it is expected.
        EXPECT_EQ(prompt->field()->selectedText(), proposed.left(proposed.lastIndexOf(QLatin1Char('.'))))
            << qPrintable(proposed);
        EXPECT_TRUE(shell.view->showNewFile());
        // The field is read before `answer()` clicks confirm, so the prompt pointer is not used
        // once the prompt may have closed.
        shell.answer(*c.typed ? QString::fromUtf8(c.typed) : prompt->field()->text());
        const QString created = QString::fromUtf8(c.created);
        ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("work/") + created); })) << c.created;
        EXPECT_EQ(shell.tree.read(QStringLiteral("work/") + created), c.contents) << c.created;
        EXPECT_FALSE(shell.view->showNewFile());
    }
    // Pins the length in UTF-8 bytes, so a change to the html template's length has to be made
    // here too.
    EXPECT_EQ(html.toUtf8().size(), 193);
}

TEST(PaneEditCommands, CommandBarEnablesTheEditCommandsBySelection)
{
    EditFixture shell;
    PaneCommandBar &bar = *shell.view->commandBar();
    // Titles come out in the order of the button list below, and the expected lists must follow
    // that order.
    const auto enabled = [&] {
        QStringList titles;
        for (CommandButton *button : { bar.cutButton(), bar.copyButton(), bar.pasteButton(), bar.renameButton(),
                 bar.deleteButton(), bar.copyAcrossButton(), bar.moveAcrossButton() }) {
            if (button->isCommandEnabled())
                titles << button->label().title;
        }
        return titles;
    };
    EXPECT_EQ(enabled(), QStringList { "Paste" });
    shell.left().setSelection({ shell.item("a.txt") });
    EXPECT_EQ(enabled(), (QStringList { "Cut", "Copy", "Paste", "Rename", "Delete", "Copy Across", "Move Across" }));
    shell.left().setSelection({ shell.item("a.txt"), shell.item("b.txt") });
    // Rename drops out with two items selected, since its prompt holds a single name.
    EXPECT_EQ(enabled(), (QStringList { "Cut", "Copy", "Paste", "Delete", "Copy Across", "Move Across" }));
}

TEST(PaneEditCommands, RenamePromptRenamesOrLeavesTheItemAlone)
{
    EditFixture shell;
    shell.left().setSelection({ shell.item("b.txt") });
    shell.view->commandBar()->renameButton()->click();
    PanePrompt *prompt = shell.view->openPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->field()->text(), QStringLiteral("b.txt"));
    // Typing replaces the name and keeps the extension, as in the desktop's file managers.
    EXPECT_EQ(prompt->field()->selectedText(), QStringLiteral("b"));
    // Cancelling renames nothing and forgets the target.
    prompt->cancelButton()->click();
    EXPECT_FALSE(shell.view->renameTarget());
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("work/b.txt")));

    // Cancelling left b.txt selected, so the button works again without a new selection.
    shell.view->commandBar()->renameButton()->click();
    shell.answer(QStringLiteral("c.txt"));
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("work/c.txt")); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("work/b.txt")));
    EXPECT_FALSE(shell.view->renameTarget());

    // A folder's dot is part of its name.
    shell.tree.makeFolder(QStringLiteral("work/photos.2024"));
    // The folder was made behind the pane's back; it must be listed, as the third item beside
    // a.txt and c.txt, before it is selected.
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 3; }));
    shell.left().setSelection({ shell.item("photos.2024") });
    shell.view->commandBar()->renameButton()->click();
    ASSERT_TRUE(shell.view->openPrompt());
    EXPECT_EQ(shell.view->openPrompt()->field()->selectedText(), QStringLiteral("photos.2024"));
}

TEST(PaneEditCommands, ARenameRequestOpensOnePromptInTheContentPane)
{
    EditFixture shell;
    // A second view on the same pane model, showing only the command bar. It could see the same
    // rename request, so the test proves that it leaves the prompt to the content view.
    FilePaneView sharedBar(
        shell.left(), false, true, true, false, [] {}, nullptr, &shell.tabs);
    shell.left().setSelection({ shell.item("a.txt") });
    shell.left().beginRenameSelection();
    // The request is cleared as soon as it is taken, without any wait, so it cannot open a second
    // prompt.
    EXPECT_FALSE(shell.left().renameRequest());
    ASSERT_TRUE(shell.view->openPrompt());
    EXPECT_EQ(shell.view->renameText(), QStringLiteral("a.txt"));
    EXPECT_FALSE(sharedBar.openPrompt());
}

TEST(PaneEditCommands, NewFolderPromptStartsFreshAndAnEmptyNameTakesTheDefault)
{
    EditFixture shell;
    shell.view->beginNewFolder();
    EXPECT_EQ(shell.view->openPrompt()->field()->text(), QStringLiteral("New folder"));
    EXPECT_EQ(shell.view->openPrompt()->field()->selectedText(), QStringLiteral("New folder"));
    shell.answer(QString());
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("work/New folder")); }));
    // Another pane view starts with the initial texts whatever this one held.
    shell.view->beginNewFile(NewFileTemplate::css);
    shell.view->openPrompt()->cancelButton()->click();
    FilePaneView fresh(
        shell.left(), true, false, false, true, [] {}, nullptr, &shell.tabs);
    EXPECT_EQ(fresh.newFolderName(), QStringLiteral("New folder"));
    EXPECT_EQ(fresh.newFileName(), QStringLiteral("New File.txt"));
    EXPECT_EQ(shell.view->newFileName(), QStringLiteral("style.css"));
}
