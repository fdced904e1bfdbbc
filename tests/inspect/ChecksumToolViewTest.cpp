/*
 * Drives the checksum sheet the way a user does, through its buttons, alert and Escape key, and
 * checks what it shows against the model behind it. The tests build their items while the files
 * are ordinary and then delete or replace some, so that these fail only when the run reads them. A
 * run goes on in the background once the sheet is open, so the tests wait for a state of the
 * model, the alert or the byte counter before they look. The stacked widget's current page tells
 * which of the sheet's states is on screen.
 */
#include "inspect/ChecksumToolView.h"
#include "core/FileItem.h"
#include "inspect/ChecksumToolModel.h"
#include "platform/DetachedTask.h"

#include "support/TestSupport.h"

#include "InspectTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// What the content area shows: the progress, the unavailable panel or the list.
QString shownContent(const QWidget &sheet)
{
    // The pages exist side by side in the stack, so the search is limited to the current one;
    // looking through the whole sheet would also find the progress label of a hidden page.
    const QWidget *current = sheet.findChild<QStackedWidget *>()->currentWidget();
    if (current->findChild<QLabel *>(QStringLiteral("checksumProgress")))
        return QStringLiteral("progress");
    if (const auto *title = current->findChild<QLabel *>(QStringLiteral("unavailableTitle")))
        return title->text();
    // Reached when the page has neither marker, so this answer means "no other page" rather than a
    // list that was found.
    return QStringLiteral("list");
}

// Parent for a sheet. The sheets are made on the heap as its children, so one still open when a
// test ends early goes with the window.
struct Window {
    Window()
    {
        widget.resize(900, 600);
        widget.show();
    }
    QWidget widget;
};

} // namespace

// One run with a failure in the middle, followed from the closed sheet through the alert, both
// kinds of copying and a second run.
TEST(ChecksumToolView, ShowsProgressThenTheReadableFilesAndOneAlertForTheRest)
{
    TempTree tree;
    const QString first = tree.writeFile(QStringLiteral("first.txt"), "abc");
    const QString pipe = tree.writeFile(QStringLiteral("pipe"), "abc");
    const QString third = tree.writeFile(QStringLiteral("third.txt"), "abcd");
    const QList<FileItem> items { FileItem::local(first), FileItem::local(pipe), FileItem::local(third) };
    ASSERT_TRUE(QFile::remove(pipe));
    // Opening a pipe that has no writer normally blocks a reader, so a run that ends at all shows
    // that the pipe was not waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    Window window;
    // Built directly instead of through present(), which leaves time to connect to the model
    // before open() starts the run.
    auto *sheet = new ChecksumToolView(items, &window.widget);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *progress = sheet->findChild<QLabel *>(QStringLiteral("checksumProgress"));
    QStringList texts;
    // The label is read inside the signal, which keeps the text of every step; after the run only
    // the last would be left.
    QObject::connect(
        sheet->model(), &ChecksumToolModel::completedCountChanged, sheet, [&] { texts << progress->text(); });
    EXPECT_EQ(shownContent(*sheet), QStringLiteral("No checksums available"));
    sheet->open();
    EXPECT_EQ(shownContent(*sheet), QStringLiteral("progress"));
    EXPECT_EQ(buttonTitled(*sheet, QStringLiteral("Calculating…")) != nullptr, true);
    EXPECT_FALSE(buttonTitled(*sheet, QStringLiteral("Calculating…"))->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return sheet->alert() && sheet->alert()->isVisible(); }));

    // Four texts for three files: one as the run starts and one per finished file. The pipe counts
    // as finished although it fails.
    EXPECT_EQ(texts,
        QStringList({ QStringLiteral("Calculating checksums for 0 of 3 files…"),
            QStringLiteral("Calculating checksums for 1 of 3 files…"),
            QStringLiteral("Calculating checksums for 2 of 3 files…"),
            // Set together with the results, which replace it in the same step.
            QStringLiteral("Calculating checksums for 3 of 3 files…") }));
    QStringList sections;
    for (QLabel *name : sheet->findChildren<QLabel *>(QStringLiteral("sectionName")))
        sections << name->text();
    EXPECT_EQ(sections, QStringList({ QStringLiteral("first.txt"), QStringLiteral("third.txt") }));
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("Checksum"));
    EXPECT_TRUE(sheet->alert()->informativeText().startsWith(QStringLiteral("pipe: ")))
        << sheet->alert()->informativeText().toStdString();
    EXPECT_FALSE(sheet->alert()->informativeText().contains(QLatin1Char('\n')));
    sheet->alert()->reject();
    // Dismissing the alert also clears the model's message, which is checked next.
    ASSERT_TRUE(waitUntil([&] { return !sheet->alert(); }));
    EXPECT_FALSE(sheet->model()->errorMessage().has_value());

    buttonTitled(*sheet, QStringLiteral("Copy All"))->click();
    // An empty line parts the files. A block has five lines: the path and four digests.
    const QStringList blocks = QApplication::clipboard()->text().split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].split(QLatin1Char('\n')).size(), 5);
    EXPECT_EQ(blocks[1].split(QLatin1Char('\n')).size(), 5);
    EXPECT_EQ(blocks[1].split(QLatin1Char('\n'))[0], third);
    EXPECT_FALSE(QApplication::clipboard()->text().endsWith(QLatin1Char('\n')));

    QToolButton *sha512 = nullptr;
    for (QToolButton *each : sheet->findChildren<QToolButton *>()) {
        // The list has such a button for each file, and the first one found is kept. It belongs to
        // first.txt, whose "abc" gives the digest expected below; third.txt holds "abcd" and would
        // give another.
        if (each->toolTip() == QStringLiteral("Copy SHA-512") && !sha512)
            sha512 = each;
    }
    ASSERT_TRUE(sha512);
    sha512->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));

    buttonTitled(*sheet, QStringLiteral("Calculate Again"))->click();
    // Looked up by its new title straight after the click, with no wait between, so the change has
    // to happen within the click itself.
    QPushButton *running = buttonTitled(*sheet, QStringLiteral("Calculating…"));
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isEnabled());
    EXPECT_EQ(shownContent(*sheet), QStringLiteral("progress"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->model()->isCalculating(); }));
    EXPECT_EQ(shownContent(*sheet), QStringLiteral("list"));
    sheet->reject();
}

TEST(ChecksumToolView, EveryFileFailingShowsNoChecksumsAndCopyAllStaysOff)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("gone.txt"), "x");
    const QList<FileItem> items { FileItem::local(path) };
    ASSERT_TRUE(QFile::remove(path));
    Window window;
    ChecksumToolView *sheet = ChecksumToolView::present(&window.widget, items);
    ASSERT_TRUE(waitUntil([&] { return sheet->alert() != nullptr; }));
    EXPECT_EQ(shownContent(*sheet), QStringLiteral("No checksums available"));
    EXPECT_FALSE(buttonTitled(*sheet, QStringLiteral("Copy All"))->isEnabled());
    EXPECT_TRUE(sheet->alert()->informativeText().startsWith(QStringLiteral("gone.txt: ")));
    sheet->reject();
}

// Escape in the middle of a 1 GiB file closes the sheet; the pass stops at its next chunk and no
// result or alert appears anywhere afterwards.
TEST(ChecksumToolView, EscapeDuringARunStopsItAndShowsNothing)
{
    TempTree tree;
    const QString huge = tree.writeFile(QStringLiteral("huge.bin"));
    // Growing a file this way writes no data, so 1 GiB is ready at once and reads as zeros.
    ASSERT_TRUE(QFile::resize(huge, qint64(1) << 30));
    const QString gone = tree.writeFile(QStringLiteral("gone.txt"), "x");
    const QList<FileItem> items { FileItem::local(huge), FileItem::local(gone) };
    ASSERT_TRUE(QFile::remove(gone)); // it would raise the alert if the run went on
    Window window;
    // The sheet deletes itself on closing; the guarded pointer turns null then, which is what the
    // wait after Escape looks for.
    QPointer<ChecksumToolView> sheet = ChecksumToolView::present(&window.widget, items);
    const qint64 before = bytesReadSoFar();
    ASSERT_TRUE(waitUntil([&] { return bytesReadSoFar() - before > (qint64(8) << 20); }, 30000));
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    // Only with the pool idle is the byte count final. Less than 536,870,912 bytes, half the file,
    // may have been read by then.
    ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
    EXPECT_LT(bytesReadSoFar() - before, qint64(1) << 29);
    QTest::qWait(100); // time for a run that went on to publish, which it must not
    EXPECT_TRUE(window.widget.findChildren<QMessageBox *>().isEmpty());
    EXPECT_TRUE(window.widget.findChildren<ChecksumToolView *>().isEmpty());
}
