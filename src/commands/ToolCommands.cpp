// The tool windows and sheets the main window opens.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"

using namespace CommandRules;

namespace {

const Command toolCommandsTable[] = {
    { .id = CommandID::showOperationCenter,
        .name = "showOperationCenter",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Operation Center"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show the file-operation queue and history"),
        .symbol = "list.bullet.rectangle.portrait" },
    { .id = CommandID::showProcessViewer,
        .name = "showProcessViewer",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Process Viewer"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show running processes and their resource use"),
        .symbol = "waveform.path.ecg" },
    { .id = CommandID::showNetworkLocations,
        .name = "showNetworkLocations",
        .title = QT_TRANSLATE_NOOP("Commands", "Show Network Locations"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Browse mounted network drives and shared computers"),
        .symbol = "server.rack" },
};

} // namespace

std::span<const Command> CommandGroups::toolCommands()
{
    return toolCommandsTable;
}
