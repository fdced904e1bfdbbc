/*
 * Holds back the volume monitor until a pane has something to show, using a temporary object that
 * listens for three signals and is discarded at the first.
 */
#include "app/VolumeMonitorStart.h"

#include "pane/PaneViewModel.h"
#include "platform/MountedVolumes.h"

#include <QTimer>

#include <memory>
#include <utility>

void startVolumeMonitorAfterFirstListing(PaneViewModel *pane, std::chrono::milliseconds delay, QObject *context)
{
    const auto startSoon = [context, delay] { QTimer::singleShot(delay, context, &MountedVolumes::startMonitor); };
    if (!pane || pane->contentsRevision() > 0 || !pane->items().isEmpty()) {
        startSoon();
        return;
    }
    // Whichever comes first; the wait goes with it.
    auto *waiting = new QObject(context);
    // Each connection holds its own copy of this function, so the flag is shared between them. It
    // matters because deleteLater leaves the receiver connected until the event loop runs.
    const auto shown = [waiting, startSoon, started = std::make_shared<bool>(false)] {
        if (std::exchange(*started, true))
            return;
        startSoon();
        waiting->deleteLater();
    };
    QObject::connect(pane, &PaneViewModel::itemsChanged, waiting, shown);
    QObject::connect(pane, &PaneViewModel::contentsRevisionChanged, waiting, shown);
    QObject::connect(pane, &QObject::destroyed, waiting, shown);
}
