#pragma once

#include "core/UndoAction.h"
#include "platform/DetachedTask.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <type_traits>

// One reversible file operation: its name and the two actions that reverse and repeat it. The
// actions carry what they need; the centre never looks inside them.
struct UndoOperation {
    quint64 id = 0; // identifies the step, so an activity's Undo can act on its own step only
    QString name;
    UndoAction undo;
    UndoAction redo;
};

// The one undo and redo history of file operations for the whole application (memory only). The
// history lives on the GUI thread; the steps' file work does not, so a stalled disk never freezes
// the window. One step runs at a time: while it runs the centre is `busy`, `canUndo` and `canRedo`
// read false and further requests are refused, and the stacks change only once its work is done.
class UndoCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stacksChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stacksChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stacksChanged)

public:
    static constexpr int maximumSteps = 50;

    explicit UndoCenter(QObject *parent = nullptr);
    static UndoCenter &shared();

    // For operations whose reversal cannot fail: `undo` and `redo` are plain file work, run off the
    // GUI thread. Returns the step's id.
    quint64 registerOperation(const QString &name, std::function<void()> undo, std::function<void()> redo);
    // For operations whose reversal can fail in part, or that must touch GUI-thread objects: an
    // action answers false when it did not fully succeed, and the history then stays as it was.
    quint64 registerFallible(const QString &name, UndoAction undo, UndoAction redo);

    // Runs `work` on the thread the steps' file work has to itself, and resumes on the GUI thread.
    template<typename Work> static auto onWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>>;
    // An action that runs `work` there and succeeds.
    static UndoAction offThread(std::function<void()> work);

    // Each answers, once the step's work is done, whether it moved a step; false at once when there
    // is none or another step still runs.
    QCoro::Task<bool> undo();
    QCoro::Task<bool> redo();
    // Undoes the step `id` only while it is the newest one; refuses (false) when another step is on
    // top, so an old activity's Undo never reverses a later operation.
    QCoro::Task<bool> undoStep(quint64 id);

    const QList<UndoOperation> &undoStack() const { return m_undoStack; }
    const QList<UndoOperation> &redoStack() const { return m_redoStack; }
    bool busy() const { return m_busy; }
    bool canUndo() const { return !m_busy && !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_busy && !m_redoStack.isEmpty(); }

    // Text editing gets Ctrl+Z first: the views layer installs the function that hands the command
    // to the focused text field and reports whether it took it.
    void setTextEditorForwarder(std::function<bool(bool redo)> forwarder);
    bool forwardToTextEditor(bool redo) const;
    // Return at once; a file operation's step goes on in the background.
    void performMenuUndo();
    void performMenuRedo();

Q_SIGNALS:
    // The stacks changed, or a step started or ended running (`busy`).
    void stacksChanged();
    // A step was undone or redone and its work is done: every pane of every tab lists its folder
    // again.
    void reloadAllPanesRequested();

private:
    static QThreadPool &workPool();
    QCoro::Task<bool> runTop(QList<UndoOperation> &from, QList<UndoOperation> &to, bool isUndo);

    QList<UndoOperation> m_undoStack;
    QList<UndoOperation> m_redoStack;
    quint64 m_nextID = 1;
    bool m_busy = false;
    // Raised by a step registered while another runs: that newer operation ends the redo history,
    // so the running undo's step has no place left in it.
    bool m_registeredWhileBusy = false;
    std::function<bool(bool)> m_textEditorForwarder;
};

template<typename Work> auto UndoCenter::onWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return awaitDetached(workPool(), std::move(work));
}
