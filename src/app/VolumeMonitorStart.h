#pragma once

#include <QObject>

#include <chrono>

class PaneViewModel;

// GIO's volume monitor starts GVfs's helper processes (MountedVolumes::startMonitor). The list and
// the icon grid start it at their first painted rows; a window on another view starts it through
// this: `delay` after `pane` first shows rows or a listing (an empty or a failed one included), or
// goes away first, however long its folder takes to read. The wait belongs to `context`. A pane
// that already shows something starts the wait at once. GUI thread only.
void startVolumeMonitorAfterFirstListing(PaneViewModel *pane, std::chrono::milliseconds delay, QObject *context);
