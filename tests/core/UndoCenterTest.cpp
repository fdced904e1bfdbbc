#include "core/UndoCenter.h"
#include "views/window/TextEditorUndo.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A step that records into `log` and whose undo answer can be switched.
struct Recorder {
    QStringList log;
    bool undoSucceeds = true;

    quint64 add(UndoCenter &center, const QString &name)
    {
        return center.registerFallible(
            name,
            [this, name] {
                log << QStringLiteral("undo ") + name;
                return undoSucceeds;
            },
            [this, name] {
                log << QStringLiteral("redo ") + name;
                return true;
            });
    }
};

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
    for (int i = 1; i <= 51; ++i)
        recorder.add(center, QString::number(i));
    ASSERT_EQ(center.undoStack().size(), 50);
    EXPECT_EQ(center.undoStack().first().name, QStringLiteral("2"));

    UndoCenter fresh;
    recorder.add(fresh, QStringLiteral("A"));
    recorder.add(fresh, QStringLiteral("B"));
    ASSERT_TRUE(fresh.undo());
    EXPECT_EQ(names(fresh.redoStack()), QStringList { QStringLiteral("B") });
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
    ASSERT_TRUE(center.undo());
    recorder.undoSucceeds = false;

    EXPECT_FALSE(center.undo());
    EXPECT_FALSE(center.undo());
    EXPECT_EQ(names(center.undoStack()), QStringList { QStringLiteral("A") });
    EXPECT_EQ(names(center.redoStack()), QStringList { QStringLiteral("B") });
    EXPECT_EQ(
        recorder.log, (QStringList { QStringLiteral("undo B"), QStringLiteral("undo A"), QStringLiteral("undo A") }));
    EXPECT_EQ(reloads.count(), 1);
}

TEST(UndoCenter, UndoTwiceRedoOnceRedoesTheLastUndoneAndReloadsEachTime)
{
    UndoCenter center;
    Recorder recorder;
    QSignalSpy reloads(&center, &UndoCenter::reloadAllPanesRequested);
    EXPECT_FALSE(center.undo());
    EXPECT_FALSE(center.redo());
    EXPECT_EQ(reloads.count(), 0);

    recorder.add(center, QStringLiteral("A"));
    recorder.add(center, QStringLiteral("B"));
    ASSERT_TRUE(center.undo());
    ASSERT_TRUE(center.undo());
    ASSERT_TRUE(center.redo());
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

    EXPECT_FALSE(center.undoStep(first));
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_TRUE(center.undoStep(second));
    EXPECT_FALSE(center.undoStep(second)) << "a step already undone is not undone twice";
    EXPECT_TRUE(center.undoStep(first));
    EXPECT_EQ(recorder.log, (QStringList { QStringLiteral("undo B"), QStringLiteral("undo A") }));
}

TEST(UndoCenter, MenuUndoGoesToTextEditingFirst)
{
    UndoCenter center;
    Recorder recorder;
    recorder.add(center, QStringLiteral("A"));
    bool editorTakes = true;
    QList<bool> forwarded;
    center.setTextEditorForwarder([&](bool redo) {
        forwarded << redo;
        return editorTakes;
    });

    center.performMenuUndo();
    EXPECT_TRUE(recorder.log.isEmpty());
    editorTakes = false;
    center.performMenuUndo();
    center.performMenuRedo();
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
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, QStringLiteral("abc"));

    center.performMenuUndo();
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(recorder.log.isEmpty());
    center.performMenuRedo();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    // Nothing left to undo in the field: the file operation is undone even though it has the focus.
    field->setReadOnly(true);
    center.performMenuUndo();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(recorder.log, QStringList { QStringLiteral("undo Rename") });

    other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == other; }));
    center.performMenuRedo();
    EXPECT_EQ(recorder.log.last(), QStringLiteral("redo Rename"));
}
