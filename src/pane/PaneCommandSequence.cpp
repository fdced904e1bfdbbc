#include "pane/PaneCommandSequence.h"

void PaneCommandSequence::run(Command command)
{
    m_waiting.push_back(std::move(command));
    if (!m_running)
        drain(shared_from_this());
}

QCoro::Task<> PaneCommandSequence::drain(std::shared_ptr<PaneCommandSequence> sequence)
{
    sequence->m_running = true;
    while (!sequence->m_waiting.empty()) {
        Command command = std::move(sequence->m_waiting.front());
        sequence->m_waiting.pop_front();
        // Commands report their own failures; one that escapes must not stop the ones after it.
        try {
            co_await command();
        } catch (...) {
        }
    }
    sequence->m_running = false;
}
