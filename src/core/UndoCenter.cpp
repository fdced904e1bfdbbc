#include "core/UndoCenter.h"

#include <QThreadPool>

#include <algorithm>

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
UndoAction succeedingAction(std::function<void()> work)
{
    return [work = std::move(work)]() -> QCoro::Task<bool> {
        return [](std::function<void()> running) -> QCoro::Task<bool> {
            co_await UndoCenter::onWorker(std::move(running));
            co_return true;
        }(work);
    };
}

} // namespace

UndoCenter::UndoCenter(QObject *parent)
    : QObject(parent)
{
}

UndoCenter &UndoCenter::shared()
{
    static UndoCenter *instance = new UndoCenter;
    return *instance;
}

// A pool of its own, never torn down: a step held by a stalled mount keeps its thread until the
// mount answers, and neither takes the threads the rest of the program works on nor holds up the
// application's exit. Steps run one at a time, so one thread is enough.
QThreadPool &UndoCenter::workPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

UndoAction UndoCenter::offThread(std::function<void()> work)
{
    return succeedingAction(std::move(work));
}

quint64 UndoCenter::registerOperation(const QString &name, std::function<void()> undo, std::function<void()> redo)
{
    return registerFallible(name, offThread(std::move(undo)), offThread(std::move(redo)));
}

quint64 UndoCenter::registerFallible(const QString &name, UndoAction undo, UndoAction redo)
{
    const quint64 id = m_nextID++;
    m_undoStack.append(UndoOperation { id, name, std::move(undo), std::move(redo) });
    while (m_undoStack.size() > maximumSteps)
        m_undoStack.removeFirst();
    m_redoStack.clear();
    if (m_busy)
        m_registeredWhileBusy = true;
    Q_EMIT stacksChanged();
    return id;
}

QCoro::Task<bool> UndoCenter::undo()
{
    return runTop(m_undoStack, m_redoStack, true);
}

QCoro::Task<bool> UndoCenter::redo()
{
    return runTop(m_redoStack, m_undoStack, false);
}

QCoro::Task<bool> UndoCenter::undoStep(quint64 id)
{
    if (id == 0 || m_busy || m_undoStack.isEmpty() || m_undoStack.last().id != id)
        co_return false;
    co_return co_await undo();
}

QCoro::Task<bool> UndoCenter::runTop(QList<UndoOperation> &from, QList<UndoOperation> &to, bool isUndo)
{
    if (m_busy || from.isEmpty())
        co_return false;
    // A copy: steps may be registered, and old ones trimmed, while the action runs.
    const UndoOperation step = from.last();
    m_registeredWhileBusy = false;
    m_busy = true;
    Q_EMIT stacksChanged();
    bool succeeded = false;
    try {
        QCoro::Task<bool> running = isUndo ? step.undo() : step.redo();
        succeeded = co_await std::move(running);
    } catch (...) {
        // An action reports its own failures; one that escapes leaves the step where it is.
    }
    if (succeeded) {
        const auto position
            = std::find_if(from.begin(), from.end(), [&](const UndoOperation &op) { return op.id == step.id; });
        if (position != from.end())
            from.erase(position);
        if (!(isUndo && m_registeredWhileBusy))
            to.append(step);
        while (to.size() > maximumSteps)
            to.removeFirst();
    }
    m_busy = false;
    Q_EMIT stacksChanged();
    if (succeeded)
        Q_EMIT reloadAllPanesRequested();
    co_return succeeded;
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
