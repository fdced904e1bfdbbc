#include "core/UndoCenter.h"

UndoCenter::UndoCenter(QObject *parent)
    : QObject(parent)
{
}

UndoCenter &UndoCenter::shared()
{
    static UndoCenter *instance = new UndoCenter;
    return *instance;
}

quint64 UndoCenter::registerOperation(const QString &name, std::function<void()> undo, std::function<void()> redo)
{
    return registerFallible(
        name,
        [undo = std::move(undo)] {
            undo();
            return true;
        },
        [redo = std::move(redo)] {
            redo();
            return true;
        });
}

quint64 UndoCenter::registerFallible(const QString &name, std::function<bool()> undo, std::function<bool()> redo)
{
    const quint64 id = m_nextID++;
    m_undoStack.append(UndoOperation { id, name, std::move(undo), std::move(redo) });
    while (m_undoStack.size() > maximumSteps)
        m_undoStack.removeFirst();
    m_redoStack.clear();
    Q_EMIT stacksChanged();
    return id;
}

bool UndoCenter::undo()
{
    return runTop(m_undoStack, m_redoStack, true);
}

bool UndoCenter::redo()
{
    return runTop(m_redoStack, m_undoStack, false);
}

bool UndoCenter::undoStep(quint64 id)
{
    if (id == 0 || m_undoStack.isEmpty() || m_undoStack.last().id != id)
        return false;
    return undo();
}

bool UndoCenter::runTop(QList<UndoOperation> &from, QList<UndoOperation> &to, bool isUndo)
{
    if (from.isEmpty())
        return false;
    // A copy: the action may register or undo other steps while it runs.
    const UndoOperation step = from.last();
    const bool succeeded = isUndo ? step.undo() : step.redo();
    if (!succeeded)
        return false;
    const auto position
        = std::find_if(from.begin(), from.end(), [&](const UndoOperation &op) { return op.id == step.id; });
    if (position != from.end())
        from.erase(position);
    to.append(step);
    Q_EMIT stacksChanged();
    Q_EMIT reloadAllPanesRequested();
    return true;
}

void UndoCenter::setTextEditorForwarder(std::function<bool(bool)> forwarder)
{
    m_textEditorForwarder = std::move(forwarder);
}

bool UndoCenter::forwardToTextEditor(bool redo) const
{
    return m_textEditorForwarder && m_textEditorForwarder(redo);
}

void UndoCenter::performMenuUndo()
{
    if (!forwardToTextEditor(false))
        undo();
}

void UndoCenter::performMenuRedo()
{
    if (!forwardToTextEditor(true))
        redo();
}

#include "moc_UndoCenter.cpp"
