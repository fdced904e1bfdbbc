/*
 * Checks the alerts that the main window raises: a restart after a language change, a failed SSH
 * connection, an interrupted file operation, a save cut short and a write that failed. Each test
 * brings about the cause, waits for the message box on screen, compares its texts and buttons, and
 * answers it. One alert shows at a time, and the others wait for its answer. The later tests
 * damage files through a helper process or fill a small disk, and build a second RecoveryManager
 * to act as the next start of the program.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "pane/PaneViewModel.h"
#include "platform/AppPaths.h"
#include "platform/OrderedWrites.h"
#include "support/ArchiveFixtures.h"
#include "views/window/ContentView.h"
#include "views/window/RestoreNotice.h"
#include "views/window/TabStripBar.h"
#include "views/window/WindowAlerts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

struct AlertsFixture : WindowFixture {
    // The expected texts are English, so the language is fixed here, before any window exists that
    // would take the call for a change.
    AlertsFixture() { language.setLanguage(AppLanguage::En); }

    // Passing false leaves the window hidden, so that a test can make several alerts due before
    // the first can appear.
    std::unique_ptr<ContentView> makeWindow(bool show = true)
    {
        auto window = std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
        window->resize(1000, 700);
        if (show)
            window->show();
        return window;
    }

    // Every alert box on screen.
    static QList<QMessageBox *> alertsOnScreen(ContentView &window)
    {
        QList<QMessageBox *> shown;
        for (QMessageBox *box : window.findChildren<QMessageBox *>(QStringLiteral("windowAlert"))) {
            // An answered alert can remain a child of the window until it is deleted, so only
            // visible boxes count.
            if (box->isVisible())
                shown << box;
        }
        return shown;
    }

    static QStringList buttonTitles(QMessageBox *box)
    {
        QList<QAbstractButton *> buttons = box->buttons();
        // The order of buttons() may follow the platform's conventions. The property holds the
        // position the window gave each button, and sorting by it makes the titles comparable
        // everywhere.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->property("alertButtonIndex").toInt() < b->property("alertButtonIndex").toInt();
        });
        QStringList titles;
        for (QAbstractButton *button : buttons)
            titles << button->text();
        return titles;
    }

    // Clicks the button with this exact title. A title that is not there is recorded as a failure,
    // but the calling test goes on.
    static void press(QMessageBox *box, const QString &title)
    {
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == title) {
                button->click();
                // Stops at once, because the click may close the alert and take the other buttons
                // with it.
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    BackgroundManager background;
    LanguageManager language;
};

} // namespace

TEST_F(AlertsFixture, TheRestartAlertFollowsALanguageChangeOnceAndLaterClosesIt)
{
    auto window = makeWindow();
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty()) << "the language at start is no change";
    // Two changes that end at the starting language: the alert must still be there, and there must
    // be one, not two.
    language.setLanguage(AppLanguage::Ms);
    language.setLanguage(AppLanguage::En);
    const QList<QMessageBox *> shown = alertsOnScreen(*window);
    ASSERT_EQ(shown.size(), 1) << "a second change leaves one alert";
    QMessageBox *alert = shown.first();
    EXPECT_EQ(alert->text(), QStringLiteral("Restart Corvalent?"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("The menu bar and dialogs finish switching language after a restart."));
    EXPECT_EQ(buttonTitles(alert), (QStringList { QStringLiteral("Restart Now"), QStringLiteral("Later") }));
    EXPECT_TRUE(alert->isModal());

    // The flag drops with the click, while the box leaves the screen later; that is why the first
    // is checked directly and the second is waited for.
    press(alert, QStringLiteral("Later"));
    EXPECT_FALSE(window->showRelaunchPrompt());
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen(*window).isEmpty(); }));
}

TEST_F(AlertsFixture, TheSSHAlertShowsTheMessageAndComesBackForTheSameFailure)
{
    auto window = makeWindow();
    // The markup in the text has to appear letter by letter; a label that detects rich text would
    // show a bold x.
    const QString failure = QStringLiteral("Couldn’t sign in to the SSH server. <b>x</b>");
    // The second round sets the same text again. It can raise a new alert because OK cleared the
    // stored error, so the equal value still counts as a change.
    for (int round = 0; round < 2; ++round) {
        window->setSSHConnectionError(failure);
        ASSERT_EQ(alertsOnScreen(*window).size(), 1) << round;
        QMessageBox *alert = alertsOnScreen(*window).first();
        EXPECT_EQ(alert->text(), QStringLiteral("SSH Connection"));
        EXPECT_EQ(alert->informativeText(), failure) << "verbatim";
        // This is the name Qt gives the label inside the message box; its format is not reachable
        // through QMessageBox itself.
        const auto *message = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(buttonTitles(alert), QStringList { QStringLiteral("OK") });
        press(alert, QStringLiteral("OK"));
        EXPECT_EQ(window->sshConnectionError(), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).isEmpty(); }));
    }
}

// Three due when the window shows come one after the other, in their order, each after the one
// before is answered.
TEST_F(AlertsFixture, OneAlertAtATimeInTheirOrder)
{
    loadInterruptedOperation();
    // Kept hidden until all three causes are in place.
    auto window = makeWindow(false);
    // The causes arrive as operation, SSH, language, but the alerts are expected as language, SSH,
    // operation: the order goes by kind and not by arrival.
    window->setSSHConnectionError(QStringLiteral("refused"));
    language.setLanguage(AppLanguage::Ms);
    window->show();

    QStringList seen;
    for (int step = 0; step < 3; ++step) {
        // Waiting for exactly one also covers the moment between two alerts, when the answered box
        // is leaving and the next has not come up.
        ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; })) << step;
        EXPECT_EQ(alertsOnScreen(*window).size(), 1);
        QMessageBox *alert = alertsOnScreen(*window).first();
        seen << alert->text();
        if (step == 0)
            press(alert, QStringLiteral("Later"));
        else if (step == 1)
            press(alert, QStringLiteral("OK"));
        else
            press(alert, QStringLiteral("Keep Current Files"));
    }
    EXPECT_EQ(seen,
        (QStringList { QStringLiteral("Restart Corvalent?"), QStringLiteral("SSH Connection"),
            QStringLiteral("Interrupted File Operation") }));
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen(*window).isEmpty(); }));
}

TEST_F(AlertsFixture, TheInterruptedOperationIsOfferedWhenTheWindowShowsAndReviewBringsItBack)
{
    loadInterruptedOperation();
    auto window = makeWindow();
    RestoreNotice &notice = *window->restoreNotice();
    // Showing the window is enough to offer the operation; nothing else in the test raises the
    // prompt.
    ASSERT_EQ(window->alerts().currentKind(), WindowAlerts::Kind::interruptedOperation) << "offered at start";
    QMessageBox *alert = window->alerts().current();
    EXPECT_EQ(alert->text(), QStringLiteral("Interrupted File Operation"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("A delete operation involving 1 item did not finish. Corvalent can roll it back to the "
                       "previous safe state."));
    EXPECT_EQ(buttonTitles(alert),
        (QStringList { QStringLiteral("Restore Previous State"), QStringLiteral("Keep Current Files") }));
    // The notice and the alert offer the same operation, so the notice stays away while the alert
    // is open.
    EXPECT_FALSE(notice.isVisible());

    // Only an answer closes it: neither the close button nor Escape picks one.
    alert->close();
    EXPECT_TRUE(alert->isVisible());
    // Escape normally rejects a dialog. Here it must not, as that would make a choice about the
    // user's files that the user did not make.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(recovery.operations().hasPendingOperation());

    // Put off (the window lowers the prompt): the alert goes, the notice offers the operation again.
    recovery.operations().setShowOperationRecoveryPrompt(false);
    ASSERT_TRUE(waitUntil([&] { return notice.isVisible(); }));
    EXPECT_EQ(window->alerts().current(), nullptr);
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty()) << "the alert left the screen";

    notice.button()->click();
    ASSERT_EQ(window->alerts().currentKind(), WindowAlerts::Kind::interruptedOperation) << "Review opens the alert";
    EXPECT_TRUE(window->alerts().current()->isVisible());
    EXPECT_FALSE(notice.isVisible());
}

// The window is activated again as the alert closes (on a desktop, before the rollback ends): the
// operation being restored is not offered again, and no alert is left on screen afterwards.
TEST_F(AlertsFixture, RestoringOffersNothingWhenTheWindowIsActivatedAgain)
{
    TempTree tree;
    // Names a real file, so that its contents can be checked once the rollback has ended.
    loadInterruptedOperation(tree.writeFile(QStringLiteral("kept.txt"), "kept").toUtf8(), {});
    auto window = makeWindow();
    ASSERT_NE(window->alerts().current(), nullptr);
    {
        // The rollback of one small file can end before Restore returns; it waits here for a
        // thread of the pool it runs on, so that it is still under way when the window is activated.
        const auto gate = std::make_shared<QSemaphore>();
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        // One waiting task for each thread the pool may have, so a rollback started now has to
        // queue behind them. The limit of 60000 ms frees the threads even if no release comes.
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([gate] { gate->tryAcquire(1, 60000); });
        // Runs at the end of the block and also when an ASSERT returns early, so the pool is not
        // left blocked for later tests. Until then nothing here may wait for work from the pool.
        const auto release = qScopeGuard([&] { gate->release(threads); });
        press(window->alerts().current(), QStringLiteral("Restore Previous State"));
        ASSERT_TRUE(recovery.operations().isRecoveringOperation());
        // The events are sent straight to the window, so the test does not depend on a desktop
        // that really moves the activation.
        for (QEvent::Type type : { QEvent::WindowDeactivate, QEvent::WindowActivate }) {
            QEvent event(type);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        EXPECT_EQ(window->alerts().current(), nullptr) << "offered again while it is being restored";
    }

    // The threads are free again from here, so the rollback can run to its end.
    ASSERT_TRUE(waitUntil([&] { return !recovery.operations().hasPendingOperation(); }));
    EXPECT_FALSE(recovery.operations().isRecoveringOperation());
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("kept.txt")), "kept");
}

TEST_F(AlertsFixture, RestoreWhileACopyRunsTellsTheActivePaneToWaitAndKeepsTheOperation)
{
    loadInterruptedOperation();
    auto window = makeWindow();
    ASSERT_NE(window->alerts().current(), nullptr);
    // A running operation makes the restore impossible for now; the refusal goes to the active
    // pane as an error message instead of a new alert.
    const ProgressHandle running = progress.begin(QStringLiteral("Copying"), 1, std::nullopt);
    press(window->alerts().current(), QStringLiteral("Restore Previous State"));
    ASSERT_TRUE(waitUntil([&] { return tabs.activePane()->errorMessage().has_value(); }));
    EXPECT_EQ(tabs.activePane()->errorMessage(), QStringLiteral("Wait for the current file operation to finish."));
    // The refusal must not use up the operation: it stays pending, and the notice is the way back
    // to it.
    EXPECT_TRUE(recovery.operations().hasPendingOperation());
    EXPECT_EQ(window->alerts().current(), nullptr);
    EXPECT_TRUE(window->restoreNotice()->isVisible()) << "the notice stays until the operation is resolved";
    // Ends the operation begun above, so that none is still running when the fixture is taken
    // down.
    progress.finish(running, QStringLiteral("Copied"), 1, 0);
}

TEST_F(AlertsFixture, KeepCurrentFilesDeletesTheJournalSoTheNextStartOffersNothing)
{
    loadInterruptedOperation();
    auto window = makeWindow();
    ASSERT_NE(window->alerts().current(), nullptr);
    press(window->alerts().current(), QStringLiteral("Keep Current Files"));
    EXPECT_FALSE(recovery.operations().hasPendingOperation());
    // The journal on disk has to go, not just the pending state in memory, or the next start would
    // read it again.
    EXPECT_FALSE(QFileInfo::exists(recovery.operations().legacyJournalPath()));
    EXPECT_FALSE(window->restoreNotice()->isVisible());
    // A second manager on the same folder reads what is on disk, as a new start of the program
    // would.
    RecoveryManager nextStart(folder.path(), RecoveryManager::defaultTimings(), &progress);
    EXPECT_FALSE(nextStart.operations().hasPendingOperation());
}

TEST_F(AlertsFixture, TheNoticeLeavesTheTabStripFree)
{
    loadInterruptedOperation();
    recovery.operations().setShowOperationRecoveryPrompt(false);
    auto window = std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
    window->resize(1000, 700);
    window->show();
    // Showing the window offers the pending operation and so raises the prompt again. It is
    // lowered a second time to bring the notice back in place of the alert.
    recovery.operations().setShowOperationRecoveryPrompt(false);
    RestoreNotice &notice = *window->restoreNotice();
    ASSERT_TRUE(waitUntil([&] { return notice.isVisible(); }));
    // Both rectangles are mapped to the window, because widget positions are otherwise relative to
    // their own parents.
    const QRect strip(window->tabStrip()->mapTo(window.get(), QPoint(0, 0)), window->tabStrip()->size());
    const QRect shown(notice.mapTo(window.get(), QPoint(0, 0)), notice.size());
    EXPECT_FALSE(shown.intersects(strip))
        << "notice " << shown.top() << ".." << shown.bottom() << ", strip ends at " << strip.bottom();
    // bottom() is the last row of the strip. If that is row 39, the notice may start at row 49 at
    // the earliest, which leaves rows 40 to 48, nine of them, empty.
    EXPECT_GE(shown.top(), strip.bottom() + 10);
}

namespace {

// Builds the text that a failed write is expected to show, so the tests differ only in the path
// and the reason.
QString notSavedText(const QString &path, const QString &reason)
{
    return path + QStringLiteral(" could not be written: ") + reason
        + QStringLiteral(". Corvalent tries again at the next change.");
}

// Fills the disk of `folder` with one file, "filler", to the last byte it takes.
void fillDisk(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    // An ASSERT returns from this helper only; the calling test continues and is marked as failed.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // The flush after each block makes the full disk show up here. Without it QFile could keep the
    // data in its buffer and report the write as done.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
}

} // namespace

// A save in place killed halfway, and the file edited in place before the next start: the start
// tells the user in the window what it kept and where, once.
TEST_F(AlertsFixture, ASaveCutShortAndTheFileChangedSinceAreToldAtTheNextStart)
{
    TempTree files;
    // 1 << 20 is 1,048,576 bytes, large enough for a save to be stopped part of the way through.
    const QByteArray old(1 << 20, 'o');
    const QString file = files.writeFile(QStringLiteral("data.bin"), old);
    // Gives the file a second name. Replacing it by a rename would leave the other name with the
    // old contents, which is why such a file is written in place.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(files.path(QStringLiteral("other.bin"))).constData()),
        0);
    // The save runs in a process of its own, so it can break off halfway without taking the test
    // down with it.
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), { QStringLiteral("rewrite"), file });
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    {
        QFile edited(file);
        // ReadWrite keeps the existing bytes, whereas WriteOnly alone would truncate the file. Six
        // bytes at offset 4096 change and the size stays the same.
        ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
        ASSERT_TRUE(edited.seek(4096));
        ASSERT_EQ(edited.write("EDITED"), 6);
    }
    // The state after the edit. The next start has to leave exactly these bytes alone, since
    // writing the old contents back would lose the edit.
    const QByteArray before = files.read(QStringLiteral("data.bin"));
    auto window = makeWindow();

    // Built after the window, which was given a different manager: the message about the
    // interrupted save has to reach the window without a direct link between the two.
    const RecoveryManager nextStart(AppPaths::applicationFolder(), RecoveryManager::defaultTimings(), &progress);
    ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; }));
    QMessageBox *alert = alertsOnScreen(*window).first();
    const QString beside = files.path(QStringLiteral("data (before the interrupted save).bin"));
    EXPECT_EQ(alert->text(), QStringLiteral("Interrupted Save"));
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("“%1” changed after a save of it was cut short, so it was left as it is. Its contents from "
                       "before the save are in “%2”.")
            .arg(file, beside));
    EXPECT_EQ(buttonTitles(alert), QStringList { QStringLiteral("OK") });
    EXPECT_EQ(files.read(QStringLiteral("data.bin")), before);
    // The full contents from before the save go into a new file beside the edited one, so neither
    // version is lost.
    EXPECT_EQ(files.read(QStringLiteral("data (before the interrupted save).bin")), old);

    press(alert, QStringLiteral("OK"));
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen(*window).isEmpty(); }));
    // Gives a repeated message the chance to appear before the test claims that there is none.
    ASSERT_TRUE(runQueuedTurns());
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty());
}

// A file compare apply cut halfway, and the file's folder moved elsewhere before the next start,
// its backup with it: the start tells the user which file was cut and the backup's name, and that
// the file itself, wherever it is now, may be half-written.
TEST_F(AlertsFixture, AnApplyCutShortWhoseFolderMovedAwayIsToldAtTheNextStart)
{
    TempTree files;
    const QString folder = files.makeFolder(QStringLiteral("D"));
    const QByteArray old(1 << 20, 'o');
    const QString file = files.writeFile(QStringLiteral("D/data.bin"), old);
    // The test writes the backup itself and passes its path to the helper, so the interrupted
    // write is recorded together with that path.
    const QString backup = files.writeFile(QStringLiteral("D/.data.bin.corvalent-compare-backup-1"), old);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(files.path(QStringLiteral("D/other.bin"))).constData()),
        0);
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), { QStringLiteral("rewrite"), file, backup });
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    // Moving the whole folder takes the file, its second name and the backup along, so the paths
    // recorded before lead nowhere.
    files.makeFolder(QStringLiteral("E"));
    ASSERT_TRUE(QFile::rename(folder, files.path(QStringLiteral("E/D"))));
    auto window = makeWindow();

    const RecoveryManager nextStart(AppPaths::applicationFolder(), RecoveryManager::defaultTimings(), &progress);
    ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; }));
    QMessageBox *alert = alertsOnScreen(*window).first();
    EXPECT_EQ(alert->text(), QStringLiteral("Interrupted Save"));
    // Both names in the message are the old paths, because those are what was recorded; the start
    // does not claim to know the new place.
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("A save of “%1” was cut short, and its backup “%2” is no longer there: it was moved, renamed or "
                       "removed since. The file itself, under whatever name it has now, may be left half-written; the "
                       "backup, wherever it is, holds its contents from before the save.")
            .arg(file, backup));
    // The moved backup must still hold the old contents, as the message sends the user to it.
    EXPECT_EQ(files.read(QStringLiteral("E/D/.data.bin.corvalent-compare-backup-1")), old);
    press(alert, QStringLiteral("OK"));
    EXPECT_TRUE(waitUntil([&] { return alertsOnScreen(*window).isEmpty(); }));
}

TEST_F(AlertsFixture, ASettingsFileThatCannotBeWrittenIsToldOnceAndTheChangesWrittenLater)
{
    // Goes two levels up from the settings file: /c/Org/app.conf gives /c/Org and then /c, the
    // kind of folder setPath() takes. It is kept to undo the redirection at the end.
    const QString configHome = QFileInfo(QFileInfo(Settings::open().fileName()).absolutePath()).absolutePath();
    SmallDisk disk(1);
    // Affects only settings objects created afterwards, so the file name is read again from a new
    // one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.path());
    const QString file = Settings::open().fileName();
    // Stops the test if the redirection did not work, before anything is written to the wrong
    // place.
    ASSERT_TRUE(file.startsWith(disk.path())) << file.toStdString();
    auto window = makeWindow();
    // A first write with room to spare sets the file up and shows that a successful write raises
    // no alert.
    Settings::open().setValue(QStringLiteral("test.zero"), 0);
    // The order matters: the write has to be finished before the queued turns run, since a message
    // about it could reach the window only after that.
    OrderedWrites::waitForAll();
    ASSERT_TRUE(runQueuedTurns());
    ASSERT_TRUE(alertsOnScreen(*window).isEmpty());
    fillDisk(disk.path());

    Settings::open().setValue(QStringLiteral("test.first"), 1);
    ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; }));
    QMessageBox *alert = alertsOnScreen(*window).first();
    EXPECT_EQ(alert->text(), QStringLiteral("Could Not Save"));
    EXPECT_EQ(alert->informativeText(), notSavedText(file, QStringLiteral("No space left on device")));
    EXPECT_EQ(buttonTitles(alert), QStringList { QStringLiteral("OK") });
    press(alert, QStringLiteral("OK"));

    // Told once: the next failure of the same file says nothing.
    Settings::open().setValue(QStringLiteral("test.second"), 2);
    // Waits for the failed attempt to be over; otherwise the absence of an alert might only mean
    // that the write had not been tried yet.
    OrderedWrites::waitForAll();
    ASSERT_TRUE(runQueuedTurns());
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty());

    // Room again: the next change writes the failed ones with it.
    ASSERT_TRUE(QFile::remove(disk.path() + QStringLiteral("/filler")));
    Settings::open().setValue(QStringLiteral("test.third"), 3);
    OrderedWrites::waitForAll();
    // Opened by its path, so the values come from the settings file on the small disk. The first
    // two prove that changes from failed writes were kept and written along with the third.
    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("test.first")).toInt(), 1);
    EXPECT_EQ(written.value(QStringLiteral("test.second")).toInt(), 2);
    EXPECT_EQ(written.value(QStringLiteral("test.third")).toInt(), 3);

    // After a good write, a new failure is told again.
    ASSERT_TRUE(runQueuedTurns());
    // The successful write has reset the rule of telling once, so the same file may raise the
    // alert again.
    fillDisk(disk.path());
    Settings::open().setValue(QStringLiteral("test.fourth"), 4);
    ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; }));
    press(alertsOnScreen(*window).first(), QStringLiteral("OK"));
    ASSERT_TRUE(QFile::remove(disk.path() + QStringLiteral("/filler")));
    // With room again, this write also carries the failed fourth change, and waiting for it leaves
    // no write open when the path is switched back.
    Settings::open().setValue(QStringLiteral("test.fifth"), 5);
    OrderedWrites::waitForAll();
    // The path applies to the whole process, so later tests would otherwise write to a disk that
    // no longer exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
}

TEST_F(AlertsFixture, ASessionThatDoesNotFitOnItsDiskIsToldKeepsTheLastAndIsSavedByTheNextChange)
{
    SmallDisk disk(1);
    const QString folder = disk.path();
    // A manager of its own on the small disk; the one in the fixture keeps its folder and is not
    // affected by the full disk.
    RecoveryManager onDisk(folder, RecoveryManager::defaultTimings(), &progress);
    // The provider is asked for the tabs when a save takes place, so each save reflects the tabs
    // open at that moment.
    onDisk.setSessionSnapshotProvider([this] { return tabs.sessionSnapshot(); });
    onDisk.saveSessionNow();
    OrderedWrites::waitForAll();
    // The session as last written in full, the measure for what a failed save must leave behind.
    const QByteArray saved = fileBytes(onDisk.sessionPath());
    ASSERT_FALSE(saved.isEmpty());
    fillDisk(folder);
    auto window = makeWindow();

    // The second tab makes the new session differ from the saved one, so the restored count below
    // tells which of the two reached the disk.
    tabs.newTab();
    onDisk.saveSessionNow();
    ASSERT_TRUE(waitUntil([&] { return alertsOnScreen(*window).size() == 1; }));
    QMessageBox *alert = alertsOnScreen(*window).first();
    EXPECT_EQ(alert->text(), QStringLiteral("Could Not Save"));
    EXPECT_EQ(alert->informativeText(), notSavedText(onDisk.sessionPath(), QStringLiteral("No space left on device")));
    press(alert, QStringLiteral("OK"));
    // A failed save must not truncate or partly overwrite the file, or neither the old session nor
    // the new one could be restored.
    EXPECT_EQ(fileBytes(onDisk.sessionPath()), saved) << "the last session stays whole";

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    // Saves again without a further change to the tabs: the state is taken afresh, so the tab that
    // failed to be saved before is included now.
    onDisk.saveSessionNow();
    OrderedWrites::waitForAll();
    const std::optional<AppSessionSnapshot> restored = onDisk.loadSession();
    ASSERT_TRUE(restored.has_value());
    // The first tab and the one added while the disk was full.
    EXPECT_EQ(restored->tabs.size(), 2);
    ASSERT_TRUE(runQueuedTurns());
    EXPECT_TRUE(alertsOnScreen(*window).isEmpty());
}
