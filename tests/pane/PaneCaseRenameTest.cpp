// Renames on a disk that looks names up without regard to case (an exFAT image through exfat-fuse,
// as a USB stick is seen): a new name that differs only in case is the item's own, not a clash.
#include "core/UndoCenter.h"
#include "pane/PaneEditTestSupport.h"

#include "support/ExfatDisk.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void writeDiskFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray readDiskFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The disk's entries, hidden ones too, as it spells them.
QStringList spelledNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A file and a folder with its contents each take the new spelling and keep everything, leave no
// hidden name behind, and the undo and redo of the step change the spelling back and forth.
TEST(PaneCaseRename, ACaseOnlyRenameOnACaseInsensitiveDiskGivesTheItemItsNewSpelling)
{
    CORVALENT_REQUIRE_EXFAT();
    ExfatDisk disk;
    ASSERT_TRUE(disk.ready());
    ASSERT_TRUE(QDir().mkpath(disk.path(QStringLiteral("photos/2024"))));
    writeDiskFile(disk.path(QStringLiteral("photos/2024/beach.jpg")), "beach");
    writeDiskFile(disk.path(QStringLiteral("report.txt")), "report");
    PaneViewModel pane;
    showFolder(pane, disk.path(), 2);
    UndoCenter &undo = UndoCenter::shared();
    const struct {
        QString oldName;
        QString newName;
        QString other; // the other item, as the case before left it
    } cases[] = {
        { QStringLiteral("report.txt"), QStringLiteral("Report.txt"), QStringLiteral("photos") },
        { QStringLiteral("photos"), QStringLiteral("Photos"), QStringLiteral("Report.txt") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newName.toStdString());
        const QString &other = c.other;
        const auto steps = undo.undoStack().size();
        pane.setErrorMessage(std::nullopt);
        pane.renameItem(listed(pane, c.oldName), c.newName);
        ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1 || pane.errorMessage(); }));
        EXPECT_EQ(message(pane), QString());
        QStringList expected { c.newName, other };
        expected.sort();
        EXPECT_EQ(spelledNames(disk.path()), expected);
        EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("Photos/2024/beach.jpg"))), "beach");
        EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("report.txt"))), "report");
        ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2 && !pane.items().isEmpty(); }));

        ASSERT_TRUE(awaitTask(undo.undo()));
        expected = QStringList { c.oldName, other };
        expected.sort();
        EXPECT_EQ(spelledNames(disk.path()), expected) << "undone";
        ASSERT_TRUE(awaitTask(undo.redo()));
        expected = QStringList { c.newName, other };
        expected.sort();
        EXPECT_EQ(spelledNames(disk.path()), expected) << "redone";
        pane.reload();
        ASSERT_TRUE(waitUntil([&] {
            return pane.items().size() == 2
                && (pane.items().first().name == c.newName || pane.items().last().name == c.newName);
        }));
    }
}

// On the same disk a name another item holds, in any spelling, is still a clash: nothing moves.
TEST(PaneCaseRename, AnotherItemsNameInAnySpellingIsRefused)
{
    CORVALENT_REQUIRE_EXFAT();
    ExfatDisk disk;
    ASSERT_TRUE(disk.ready());
    writeDiskFile(disk.path(QStringLiteral("a.txt")), "a");
    writeDiskFile(disk.path(QStringLiteral("b.txt")), "b");
    PaneViewModel pane;
    showFolder(pane, disk.path(), 2);
    for (const QString &newName : { QStringLiteral("b.txt"), QStringLiteral("B.TXT") }) {
        SCOPED_TRACE(newName.toStdString());
        pane.setErrorMessage(std::nullopt);
        pane.renameItem(listed(pane, QStringLiteral("a.txt")), newName);
        ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
        EXPECT_EQ(message(pane), QStringLiteral("\"%1\" already exists.").arg(newName));
        EXPECT_EQ(spelledNames(disk.path()), (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
        EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("a.txt"))), "a");
        EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("b.txt"))), "b");
    }
}

// A batch takes the same rule: a new spelling of an item's own name is no clash, while a name
// another item holds in any spelling still becomes the first free numbered one; the one undo step
// puts every old spelling back and its redo gives the new ones again.
TEST(PaneCaseRename, ABatchGivesEachItemItsNewSpellingAndNumbersOnlyARealClash)
{
    CORVALENT_REQUIRE_EXFAT();
    ExfatDisk disk;
    ASSERT_TRUE(disk.ready());
    ASSERT_TRUE(QDir().mkpath(disk.path(QStringLiteral("photos/2024"))));
    writeDiskFile(disk.path(QStringLiteral("photos/2024/beach.jpg")), "beach");
    writeDiskFile(disk.path(QStringLiteral("report.txt")), "report");
    writeDiskFile(disk.path(QStringLiteral("a.txt")), "a");
    writeDiskFile(disk.path(QStringLiteral("b.txt")), "b");
    PaneViewModel pane;
    showFolder(pane, disk.path(), 4);
    UndoCenter &undo = UndoCenter::shared();
    const auto steps = undo.undoStack().size();
    pane.batchRename({ { listed(pane, QStringLiteral("report.txt")).url(), QStringLiteral("Report.txt") },
        { listed(pane, QStringLiteral("photos")).url(), QStringLiteral("Photos") },
        { listed(pane, QStringLiteral("a.txt")).url(), QStringLiteral("B.TXT") } });
    ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1 || pane.errorMessage(); }));
    EXPECT_EQ(message(pane), QString());
    const QStringList renamed { QStringLiteral("B 2.TXT"), QStringLiteral("Photos"), QStringLiteral("Report.txt"),
        QStringLiteral("b.txt") };
    EXPECT_EQ(spelledNames(disk.path()), renamed);
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("Report.txt"))), "report");
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("Photos/2024/beach.jpg"))), "beach");
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("B 2.TXT"))), "a");
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("b.txt"))), "b");

    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_EQ(message(pane), QString());
    EXPECT_EQ(spelledNames(disk.path()),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("photos"), QStringLiteral("report.txt") }))
        << "undone";
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("a.txt"))), "a");
    ASSERT_TRUE(awaitTask(undo.redo()));
    EXPECT_EQ(message(pane), QString());
    EXPECT_EQ(spelledNames(disk.path()), renamed) << "redone";
    EXPECT_EQ(readDiskFile(disk.path(QStringLiteral("Photos/2024/beach.jpg"))), "beach");
}
