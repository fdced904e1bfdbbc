/*
 * Drives the undo centre through registering, undoing and redoing steps, and checks its two
 * stacks, its reload signal and its answers. Steps run away from the GUI thread, so a test either
 * awaits the returned task or waits until the centre is no longer busy before it reads what a step
 * recorded. Menu commands are first offered to a text editor and reach the stacks only if it
 * declines. The last two tests hold a step at a FIFO to look at the centre while it is busy.
 */
#include "core/UndoCenter.h"
#include "views/window/TextEditorUndo.h"

#include "support/TestSupport.h"
#include "support/UndoSteps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A step that records into `log` and whose undo answer can be switched. The actions run on the
// centre's worker; the test reads `log` only once the centre answered.
struct Recorder {
    QStringList log;
    bool undoSucceeds = true;

    quint64 add(UndoCenter &center, const QString &name)
    {
        // Both actions keep a pointer to this recorder, so it must stay alive and in place while a
        // step can still run. The returned number is what undoStep takes to name this step.
        return center.registerFallible(name, workerAction([this, name] {
            // Logged before the answer is given, so a failed attempt leaves a trace too.
            log << QStringLiteral("undo ") + name;
            return undoSucceeds;
        }),
            workerAction([this, name] {
                log << QStringLiteral("redo ") + name;
                return true;
            }));
    }
};

// Waits, as a menu command's caller does, until the step it started has ended.
bool settled(const UndoCenter &center)
{
    // Menu commands return no task to await, so the busy state is the only sign of their end.
    return waitUntil([&] { return !center.busy(); });
}

QStringList names(const QList<UndoOperation> &stack)
{
    QStringList result;
    for (const UndoOperation &op : stack)
        result << op.name;
    return result;
}

} // namespace

TEST(UndoCenter, KeepsFiftyStepsAndANewStepEndsTheRedoHistory)
{
    UndoCenter center;
    Recorder recorder;
    // One step more than the limit: the oldest, "1", falls out and "2" becomes the first of the
    // remaining 50.
    for (int i = 1; i <= 51; ++i)
        recorder.add(center, QString::number(i));
    ASSERT_EQ(center.undoStack().size(), 50);
    EXPECT_EQ(center.undoStack().first().name, QStringLiteral("2"));

    UndoCenter fresh;
    recorder.add(fresh, QStringLiteral("A"));
    recorder.add(fresh, QStringLiteral("B"));
    ASSERT_TRUE(awaitTask(fresh.undo()));
    EXPECT_EQ(names(fresh.redoStack()), QStringList { QStringLiteral("B") });
    // Before this the stacks are [A] and [B]. Registering C puts it after A and empties the redo
    // stack, since B was undone from a state that no longer holds.
    recorder.add(fresh, QStringLiteral("C"));
    EXPECT_TRUE(fresh.redoStack().isEmpty());
    EXPECT_EQ(names(fresh.undoStack()), (QStringList { QStringLiteral("A"), QStringLiteral("C") }));
}

TEST(UndoCenter, FailedUndoLeavesBothStacksAndReloadsNothing)
{
    UndoCenter center;
    Recorder recorder;
    QSignalSpy reloads(&center, &UndoCenter::reloadAllPanesRequested);
    recorder.add(center, QStringLiteral("A"));
    recorder.add(center, QStringLiteral("B"));
    ASSERT_TRUE(awaitTask(center.undo()));
    recorder.undoSucceeds = false;

    // Both attempts run A's action, as the log shows, but A stays on the undo stack and can be
    // tried again.
    EXPECT_FALSE(awaitTask(center.undo()));
    EXPECT_FALSE(awaitTask(center.undo()));
    EXPECT_EQ(names(center.undoStack()), QStringList { QStringLiteral("A") });
    EXPECT_EQ(names(center.redoStack()), QStringList { QStringLiteral("B") });
    EXPECT_EQ(
        recorder.log, (QStringList { QStringLiteral("undo B"), QStringLiteral("undo A"), QStringLiteral("undo A") }));
    // The one reload belongs to the successful undo of B.
    EXPECT_EQ(reloads.count(), 1);
}

TEST(UndoCenter, UndoTwiceRedoOnceRedoesTheLastUndoneAndReloadsEachTime)
{
    UndoCenter center;
    Recorder recorder;
    QSignalSpy reloads(&center, &UndoCenter::reloadAllPanesRequested);
    // With empty stacks both requests answer false and ask for no reload.
    EXPECT_FALSE(awaitTask(center.undo()));
    EXPECT_FALSE(awaitTask(center.redo()));
    EXPECT_EQ(reloads.count(), 0);

    recorder.add(center, QStringLiteral("A"));
    recorder.add(center, QStringLiteral("B"));
    ASSERT_TRUE(awaitTask(center.undo()));
    ASSERT_TRUE(awaitTask(center.undo()));
    // B was undone first and A last, so the redo takes A and leaves B waiting: undo stack [A],
    // redo stack [B].
    ASSERT_TRUE(awaitTask(center.redo()));
    EXPECT_EQ(recorder.log.last(), QStringLiteral("redo A"));
    EXPECT_EQ(names(center.undoStack()), QStringList { QStringLiteral("A") });
    EXPECT_EQ(names(center.redoStack()), QStringList { QStringLiteral("B") });
    EXPECT_EQ(reloads.count(), 3);
}

TEST(UndoCenter, StepUndoRefusesWhenAnotherStepIsOnTop)
{
    UndoCenter center;
    Recorder recorder;
    const quint64 first = recorder.add(center, QStringLiteral("A"));
    const quint64 second = recorder.add(center, QStringLiteral("B"));

    // A lies under B, so the request is refused before A's action runs; undoing it out of turn
    // would skip B.
    EXPECT_FALSE(awaitTask(center.undoStep(first)));
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_TRUE(awaitTask(center.undoStep(second)));
    EXPECT_FALSE(awaitTask(center.undoStep(second))) << "a step already undone is not undone twice";
    // With B gone A is on top, and the same number that was refused before is now accepted.
    EXPECT_TRUE(awaitTask(center.undoStep(first)));
    EXPECT_EQ(recorder.log, (QStringList { QStringLiteral("undo B"), QStringLiteral("undo A") }));
}

TEST(UndoCenter, MenuUndoGoesToTextEditingFirst)
{
    UndoCenter center;
    Recorder recorder;
    recorder.add(center, QStringLiteral("A"));
    bool editorTakes = true;
    QList<bool> forwarded;
    // The argument tells redo from undo, and returning true ends the command there, leaving the
    // stacks alone.
    center.setTextEditorForwarder([&](bool redo) {
        forwarded << redo;
        return editorTakes;
    });

    center.performMenuUndo();
    EXPECT_FALSE(center.busy());
    EXPECT_TRUE(recorder.log.isEmpty());
    // From here the editor declines, so the commands go on to the centre's own step. The editor is
    // still asked each time, which gives the third entry in forwarded.
    editorTakes = false;
    center.performMenuUndo();
    ASSERT_TRUE(settled(center));
    center.performMenuRedo();
    ASSERT_TRUE(settled(center));
    EXPECT_EQ(forwarded, (QList<bool> { false, false, true }));
    EXPECT_EQ(recorder.log, (QStringList { QStringLiteral("undo A"), QStringLiteral("redo A") }));
}

TEST(UndoCenter, CtrlZInAFocusedTextFieldUndoesTheTypingFirst)
{
    UndoCenter center;
    TextEditorUndo::install(center);
    Recorder recorder;
    recorder.add(center, QStringLiteral("Rename"));

    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // The typing and the menu command both depend on the focus, which may arrive only after events
    // have been handled.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, QStringLiteral("abc"));

    // The line edit joins characters typed in a row into one undo step, so a single command
    // empties the field.
    center.performMenuUndo();
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(center.busy());
    EXPECT_TRUE(recorder.log.isEmpty());
    center.performMenuRedo();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    // Nothing left to undo in the field: the file operation is undone even though it has the focus.
    field->setReadOnly(true);
    // A read-only line edit offers no undo, so the command passes on to the rename; the unchanged
    // "abc" shows that the field was not touched.
    center.performMenuUndo();
    ASSERT_TRUE(settled(center));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(recorder.log, QStringList { QStringLiteral("undo Rename") });

    // Nothing was typed in this field, so it has nothing to redo and the command reaches the
    // rename.
    other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == other; }));
    center.performMenuRedo();
    ASSERT_TRUE(settled(center));
    EXPECT_EQ(recorder.log.last(), QStringLiteral("redo Rename"));
}

namespace {

// A FIFO with nobody writing: opening it for reading blocks, as a call under a stalled mount does,
// until `release` opens its other end.
class BlockingFIFO {
public:
    // A copy would close the same descriptor a second time.
    BlockingFIFO(const BlockingFIFO &) = delete;
    BlockingFIFO &operator=(const BlockingFIFO &) = delete;
    BlockingFIFO()
        : m_path(m_tree.path(QStringLiteral("gate")))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    }
    ~BlockingFIFO()
    {
        // Opening the gate first lets a worker still waiting there go on, even when a failed
        // assertion left the test early.
        release();
        if (m_writer >= 0)
            ::close(m_writer);
    }

    // The file work of a step: waits at the FIFO, then succeeds.
    std::function<bool()> wait() const
    {
        // Captures the encoded path by value and not the object, so the worker shares no members
        // with the test's thread.
        return [path = QFile::encodeName(m_path)] {
            const int fd = ::open(path.constData(), O_RDONLY);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0;
        };
    }
    void release()
    {
        // Linux opens a FIFO for reading and writing without waiting for a peer, while write-only
        // would block until a reader came. The descriptor stays open, so a worker that arrives
        // after the release passes at once, and a second call does nothing.
        if (m_writer < 0)
            m_writer = ::open(QFile::encodeName(m_path).constData(), O_RDWR);
    }

private:
    // Must stand before m_path, which is initialized from it; it is also destroyed after the
    // destructor body has used the FIFO.
    TempTree m_tree;
    QString m_path;
    int m_writer = -1;
};

} // namespace

TEST(UndoCenter, AStepBlockedOnTheDiskLeavesTheEventLoopFreeAndRefusesOtherRequests)
{
    UndoCenter center;
    Recorder recorder;
    // Declared after the centre and so destroyed before it: the gate opens before the centre goes,
    // however the test ends.
    BlockingFIFO gate;
    QSignalSpy reloads(&center, &UndoCenter::reloadAllPanesRequested);
    const quint64 first = recorder.add(center, QStringLiteral("A"));
    const quint64 blocked = center.registerFallible(
        QStringLiteral("Blocked"), workerAction(gate.wait()), workerAction([] { return true; }));

    std::optional<bool> answer;
    // The lambda captures nothing and takes references as parameters, because the closure dies at
    // the end of this statement while the coroutine is still suspended; captures would dangle.
    // Both referents outlive the step.
    auto undoing = [](UndoCenter &undo, std::optional<bool> &into) -> QCoro::Task<> { into = co_await undo.undo(); }(
                                                                       center, answer);
    // A QCoro task starts running when called, so the undo is already under way here without a
    // turn of the event loop.
    ASSERT_TRUE(center.busy());
    EXPECT_FALSE(center.canUndo());
    EXPECT_FALSE(center.canRedo());

    // The GUI thread goes on answering a timer while the step waits at the FIFO.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // Twenty ticks of 5 ms take about 100 ms, which a blocked GUI thread could not deliver.
    EXPECT_TRUE(waitUntil([&] { return ticks >= 20; }));
    EXPECT_FALSE(answer.has_value());

    // Every other request is refused at once; nothing moves and no step is lost.
    EXPECT_FALSE(awaitTask(center.undo()));
    EXPECT_FALSE(awaitTask(center.redo()));
    EXPECT_FALSE(awaitTask(center.undoStep(blocked)));
    // The running step keeps its place on the undo stack until its action has answered.
    EXPECT_EQ(names(center.undoStack()), (QStringList { QStringLiteral("A"), QStringLiteral("Blocked") }));
    EXPECT_TRUE(center.redoStack().isEmpty());
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_TRUE(recorder.log.isEmpty());

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(center.busy());
    EXPECT_EQ(names(center.undoStack()), QStringList { QStringLiteral("A") });
    EXPECT_EQ(names(center.redoStack()), QStringList { QStringLiteral("Blocked") });
    EXPECT_EQ(reloads.count(), 1);
    // The refusals did no lasting harm: A, now on top, can be undone as usual.
    EXPECT_TRUE(awaitTask(center.undoStep(first)));
}

TEST(UndoCenter, AnOperationFinishedWhileAnUndoRunsEndsTheRedoHistory)
{
    UndoCenter center;
    Recorder recorder;
    BlockingFIFO gate;
    center.registerFallible(QStringLiteral("Blocked"), workerAction(gate.wait()), workerAction([] { return true; }));

    std::optional<bool> answer;
    auto undoing = [](UndoCenter &undo, std::optional<bool> &into) -> QCoro::Task<> { into = co_await undo.undo(); }(
                                                                       center, answer);
    ASSERT_TRUE(center.busy());
    // Unlike an undo or redo request, registering is accepted while a step runs.
    recorder.add(center, QStringLiteral("Copy"));
    EXPECT_FALSE(center.canUndo()) << "the new step waits until the running one ended";
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));

    EXPECT_TRUE(*answer);
    // Blocked was undone successfully, yet it is on neither stack: the copy registered meanwhile
    // ended its chance of a redo.
    EXPECT_EQ(names(center.undoStack()), QStringList { QStringLiteral("Copy") });
    EXPECT_TRUE(center.redoStack().isEmpty()) << "a redo of the older step would now come after the copy";
    EXPECT_TRUE(center.canUndo());
}
