/*
 * Checks batch renaming at three depths: the rule alone turning a list of entries into proposed
 * names, the sheet that previews and counts those names, and a real pane whose files are renamed
 * on disk and put back by one undo. The rule and sheet tests run on made-up remote entries and
 * need no real files. The last test works in a temporary tree through the pane's own command, so
 * its results on disk and on the undo stack are waited for.
 */
#include "views/pane/dialogs/BatchRenameSheet.h"

#include "commands/Commands.h"
#include "core/UndoCenter.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/PaneViewFixture.h"

#include "support/TestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Mode = BatchRenameRule::Mode;

// A record standing for a listed entry: only its name and kind matter to the rule.
FileItem entry(const QString &name, bool isDirectory = false)
{
    // The URL ends in the name, so entries with different names have different URLs; the sheet
    // test relies on that to match a planned rename to its item.
    return FileItem::remote(QUrl(QStringLiteral("sftp://u@127.0.0.1:22/d/") + name), name, isDirectory, false, 0,
        QDateTime::currentDateTimeUtc(), std::nullopt);
}

// Plans the whole list in one call, because a sequence counts across the items. A name that stays
// the same is still in the result.
QStringList proposed(const BatchRenameRule &rule, const QList<FileItem> &items)
{
    QStringList names;
    for (const RenamePlanEntry &planned : rule.plan(items))
        names << planned.newName;
    return names;
}

TEST(BatchRenameRule, NamesByEachMode)
{
    BatchRenameRule replace;
    replace.findText = QStringLiteral("IMG");
    replace.replaceText = QStringLiteral("Trip");
    // The search minds case, so "img_0043.jpg" stays. It covers the part before the last dot, so
    // "IMG.IMG" becomes "Trip.IMG", and it replaces every match there, not just the first.
    EXPECT_EQ(proposed(replace,
                  { entry(QStringLiteral("IMG_0042.JPG")), entry(QStringLiteral("img_0043.jpg")),
                      entry(QStringLiteral("IMG.IMG")), entry(QStringLiteral("IMG IMG IMG")) }),
        (QStringList { QStringLiteral("Trip_0042.JPG"), QStringLiteral("img_0043.jpg"), QStringLiteral("Trip.IMG"),
            QStringLiteral("Trip Trip Trip") }));
    replace.findText = QStringLiteral("pdf"); // only in the extension: nothing changes
    EXPECT_EQ(proposed(replace, { entry(QStringLiteral("notes.pdf")) }), QStringList { QStringLiteral("notes.pdf") });

    BatchRenameRule add;
    add.mode = Mode::addText;
    add.addText = QStringLiteral("old-");
    EXPECT_EQ(proposed(add, { entry(QStringLiteral("report.final.pdf")) }),
        QStringList { QStringLiteral("old-report.final.pdf") });
    add.addAsSuffix = true;
    // For a file the suffix goes in before the last dot: "report.final" + "old-" + ".pdf". A
    // folder's dot starts no extension, so "Photos.2024" gets the suffix at its very end, while
    // the file "Album.2024" is split.
    EXPECT_EQ(proposed(add,
                  { entry(QStringLiteral("report.final.pdf")), entry(QStringLiteral("Photos.2024"), true),
                      entry(QStringLiteral("Album.2024")) }),
        (QStringList { QStringLiteral("report.finalold-.pdf"), QStringLiteral("Photos.2024old-"),
            QStringLiteral("Albumold-.2024") }));

    BatchRenameRule sequence;
    sequence.mode = Mode::sequence;
    const QList<FileItem> three { entry(QStringLiteral("b.png")), entry(QStringLiteral("a.txt")),
        entry(QStringLiteral("Misc"), true) };
    // These are the rule's defaults: base name "File", start 1, two digits. Numbers follow the
    // order of the list, not of the names, so "b.png" comes before "a.txt".
    EXPECT_EQ(proposed(sequence, three),
        (QStringList { QStringLiteral("File-01.png"), QStringLiteral("File-02.txt"), QStringLiteral("File-03") }));
    // The digits are a least width: with 3, 98 is padded to "098" and 100 needs no padding.
    sequence.startNumber = 98;
    sequence.digits = 3;
    EXPECT_EQ(proposed(sequence, three + QList<FileItem> { entry(QStringLiteral("z")) }),
        (QStringList { QStringLiteral("File-098.png"), QStringLiteral("File-099.txt"), QStringLiteral("File-100"),
            QStringLiteral("File-101") }));
    // A number wider than the digits is written in full: after "9" comes "10".
    sequence.startNumber = 9;
    sequence.digits = 1;
    EXPECT_EQ(proposed(sequence, three),
        (QStringList { QStringLiteral("File-9.png"), QStringLiteral("File-10.txt"), QStringLiteral("File-11") }));
    sequence.startNumber = 0;
    sequence.digits = 2;
    sequence.baseName.clear();
    // Without a base name the hyphen goes too, leaving "00.png" and not "-00.png".
    EXPECT_EQ(proposed(sequence, three).first(), QStringLiteral("00.png"));

    // The raw value is the worded form, not the enumerator's name, and an unknown text gives no
    // mode instead of a default one.
    EXPECT_EQ(BatchRenameRule::fromRawValue(QStringLiteral("Name & Number")), Mode::sequence);
    EXPECT_FALSE(BatchRenameRule::fromRawValue(QStringLiteral("Sequence")).has_value());
}

// Each edit is checked straight after it is made, without a wait, so the sheet has to update its
// preview and button within the edit's own signal.
TEST(BatchRenameSheet, PreviewAndCountFollowEveryEdit)
{
    const QList<FileItem> items { entry(QStringLiteral("IMG_0042.JPG")), entry(QStringLiteral("IMG_0043.JPG")),
        entry(QStringLiteral("notes.txt")) };
    QList<RenamePlan> applied;
    BatchRenameSheet sheet(items, [&](const RenamePlan &plan) { applied << plan; });
    EXPECT_EQ(sheet.title(), QStringLiteral("Batch Rename — 3 items"));
    // Nothing has been entered yet, so no name would change: the count is 0 and the button is off,
    // though each item already has its preview row.
    EXPECT_EQ(sheet.renameButton()->text(), QStringLiteral("Rename 0 items"));
    EXPECT_FALSE(sheet.renameButton()->isEnabled());
    ASSERT_EQ(sheet.preview()->topLevelItemCount(), 3);

    sheet.findField()->setText(QStringLiteral("IMG"));
    sheet.replaceField()->setText(QStringLiteral("Trip"));
    EXPECT_EQ(sheet.renameButton()->text(), QStringLiteral("Rename 2 items"));
    EXPECT_TRUE(sheet.renameButton()->isEnabled());
    EXPECT_EQ(sheet.preview()->topLevelItem(0)->text(2), QStringLiteral("Trip_0042.JPG"));
    // Bold marks a new name that differs from the old one.
    EXPECT_TRUE(sheet.preview()->topLevelItem(0)->font(2).bold());
    EXPECT_EQ(sheet.preview()->topLevelItem(2)->text(2), QStringLiteral("notes.txt")); // shown, not counted
    EXPECT_FALSE(sheet.preview()->topLevelItem(2)->font(2).bold());

    sheet.modeButton(Mode::sequence)->click();
    EXPECT_EQ(sheet.renameButton()->text(), QStringLiteral("Rename 3 items"));
    sheet.startField()->setValue(98);
    sheet.digitsField()->setValue(3);
    // The third item gets 98 + 2 = 100.
    EXPECT_EQ(sheet.preview()->topLevelItem(2)->text(2), QStringLiteral("File-100.txt"));

    sheet.renameButton()->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().size(), 3);
    EXPECT_EQ(applied.first().first().url, items.first().url());
    EXPECT_EQ(applied.first().first().newName, QStringLiteral("File-098.JPG"));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(BatchRenameSheet, CancelAppliesNothing)
{
    int calls = 0;
    BatchRenameSheet sheet(
        { entry(QStringLiteral("a.txt")), entry(QStringLiteral("b.txt")) }, [&](const RenamePlan &) { ++calls; });
    sheet.modeButton(Mode::addText)->click();
    sheet.addTextField()->setText(QStringLiteral("x"));
    // By now both names would change, so there is a plan that cancelling has to hold back.
    sheet.reject();
    EXPECT_EQ(calls, 0);
}

// From the item menu of a real pane to renamed files, and one undo puts every name back.
TEST(BatchRenameSheet, RenamesRealFilesAndOneUndoRestoresAll)
{
    TabsFixture shell;
    const QString folder = shell.tree.makeFolder(QStringLiteral("photos"));
    // Each file holds its own first name as content, which later proves which file ended up under
    // which new name.
    for (const char *name : { "IMG_0042.JPG", "IMG_0043.JPG", "IMG_0044.JPG" })
        shell.tree.writeFile(QStringLiteral("photos/") + QLatin1String(name), name);
    ASSERT_TRUE(showFolder(shell.left(), folder, 3));
    FilePaneView view(shell.left(), true, true, false, false, {}, nullptr, &shell.tabs);
    const auto url = [&](const char *name) { return fileURL(folder + QLatin1Char('/') + QLatin1String(name)); };

    // A missing entry is reported as a failure of its own, so a false answer alone stands for a
    // disabled entry.
    const auto batchEntry = [&](const QSet<QUrl> &targets) {
        QMenu menu;
        PaneMenus::fillItemMenu(menu, view, targets);
        for (QAction *action : menu.actions()) {
            if (action->text() == QStringLiteral("Batch Rename…"))
                return action->isEnabled();
        }
        ADD_FAILURE() << "no Batch Rename entry";
        return false;
    };
    EXPECT_FALSE(batchEntry({ url("IMG_0042.JPG") }));
    const QSet<QUrl> targets { url("IMG_0042.JPG"), url("IMG_0043.JPG"), url("IMG_0044.JPG") };
    EXPECT_TRUE(batchEntry(targets));

    ASSERT_TRUE(Commands::run(CommandID::batchRename, view.commandContext(targets)));
    BatchRenameSheet *sheet = view.batchRenameSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(view.showBatchRename());
    // The test has not selected anything itself: running the command made its targets the pane's
    // selection.
    EXPECT_EQ(shell.left().selection(), targets);
    sheet->findField()->setText(QStringLiteral("IMG"));
    sheet->replaceField()->setText(QStringLiteral("Trip"));
    sheet->renameButton()->click();
    EXPECT_FALSE(view.showBatchRename());

    const QStringList renamed { QStringLiteral("Trip_0042.JPG"), QStringLiteral("Trip_0043.JPG"),
        QStringLiteral("Trip_0044.JPG") };
    ASSERT_TRUE(waitUntil([&] { return entryNames(folder) == renamed; }))
        << entryNames(folder).join(u' ').toStdString();
    EXPECT_EQ(shell.tree.read(QStringLiteral("photos/Trip_0043.JPG")), "IMG_0043.JPG");

    // The pane registers its steps with the application's undo centre.
    UndoCenter &undo = UndoCenter::shared();
    // The step is waited for apart from the names on disk, since the renamed files may be seen
    // before it is registered.
    ASSERT_TRUE(waitUntil([&] { return !undo.undoStack().isEmpty(); }));
    EXPECT_EQ(undo.undoStack().last().name, QStringLiteral("Batch Rename"));
    // The undo centre is shared, so the size is compared with the one before the undo, not with a
    // fixed number. The three renames form a single step.
    const auto steps = undo.undoStack().size();
    ASSERT_TRUE(awaitTask(undo.undo()));
    ASSERT_TRUE(waitUntil([&] {
        return entryNames(folder)
            == QStringList { QStringLiteral("IMG_0042.JPG"), QStringLiteral("IMG_0043.JPG"),
                   QStringLiteral("IMG_0044.JPG") };
    })) << entryNames(folder).join(u' ').toStdString();
    EXPECT_EQ(undo.undoStack().size(), steps - 1);
}

} // namespace
