/*
 * Passes sentences reported on any thread to the GUI thread, where the one shared, never deleted
 * instance adds them.
 */
#include "platform/InterruptedSaves.h"

InterruptedSaves &InterruptedSaves::shared()
{
    static InterruptedSaves *instance = new InterruptedSaves;
    return *instance;
}

void InterruptedSaves::report(const QStringList &sentences)
{
    onGuiThread([this, sentences] { add(sentences); });
}

#include "moc_InterruptedSaves.cpp"
