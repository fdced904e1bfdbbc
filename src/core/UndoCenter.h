#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// One reversible file operation: its name and the two actions that reverse and repeat it. The
// actions carry what they need; the centre never looks inside them.
struct UndoOperation {
    quint64 id = 0; // identifies the step, so an activity's Undo can act on its own step only
    QString name;
    std::function<bool()> undo;
    std::function<bool()> redo;
};

// The one undo and redo history of file operations for the whole application (memory only).
// Everything runs on the GUI thread; the actions are called synchronously.
class UndoCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stacksChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stacksChanged)

public:
    static constexpr int maximumSteps = 50;

    explicit UndoCenter(QObject *parent = nullptr);
    static UndoCenter &shared();

    // For operations whose reversal cannot fail. Returns the step's id.
    quint64 registerOperation(const QString &name, std::function<void()> undo, std::function<void()> redo);
    // For operations whose reversal can fail in part: an action reports false when it did not
    // fully succeed, and the history then stays as it was.
    quint64 registerFallible(const QString &name, std::function<bool()> undo, std::function<bool()> redo);

    bool undo();
    bool redo();
    // Undoes the step `id` only while it is the newest one; refuses (false) when another step is on
    // top, so an old activity's Undo never reverses a later operation.
    bool undoStep(quint64 id);

    const QList<UndoOperation> &undoStack() const { return m_undoStack; }
    const QList<UndoOperation> &redoStack() const { return m_redoStack; }
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }

    // Text editing gets Ctrl+Z first: the views layer installs the function that hands the command
    // to the focused text field and reports whether it took it.
    void setTextEditorForwarder(std::function<bool(bool redo)> forwarder);
    bool forwardToTextEditor(bool redo) const;
    void performMenuUndo();
    void performMenuRedo();

Q_SIGNALS:
    void stacksChanged();
    // A step was undone or redone: every pane of every tab lists its folder again.
    void reloadAllPanesRequested();

private:
    bool runTop(QList<UndoOperation> &from, QList<UndoOperation> &to, bool isUndo);

    QList<UndoOperation> m_undoStack;
    QList<UndoOperation> m_redoStack;
    quint64 m_nextID = 1;
    std::function<bool(bool)> m_textEditorForwarder;
};
