// The tool windows and sheets the main window opens.
#include "commands/CommandGroups.h"

#include "commands/CommandRules.h"

using namespace CommandRules;

namespace {

// An entry here describes its command but not how to carry it out: no `.run` is set, nor
// `.isAvailable`, so both keep the default that `Command` gives them. The first three entries work
// on files and are gated by a rule on the selection; the last three set no rule. Designated
// initializers must follow the order in which `Command` declares its members, so `.symbol` has to
// stay before `.isEnabled`.
const Command toolCommandsTable[] = {
    // The shell opens their sheets over the main window.
    { .id = CommandID::calculateChecksums,
        .name = "calculateChecksums",
        .title = QT_TRANSLATE_NOOP("Commands", "Calculate Checksums…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Show the MD5, SHA-1, SHA-256 and SHA-512 of the selected files"),
        .symbol = "number.square",
        .isEnabled = hasLocalRegularFile },
    { .id = CommandID::openInHexEditor,
        .name = "openInHexEditor",
        .title = QT_TRANSLATE_NOOP("Commands", "Open in Hex Editor…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "View and overwrite the bytes of the selected file"),
        .symbol = "tablecells",
        .isEnabled = hasSingleLocalRegularFile },
    { .id = CommandID::compareFiles,
        .name = "compareFiles",
        .title = QT_TRANSLATE_NOOP("Commands", "Compare Selected Files…"),
        .detail
        = QT_TRANSLATE_NOOP("Commands", "Compare the file selected in this pane with the one in the other pane"),
        .symbol = "rectangle.split.2x1",
        .isEnabled = hasComparisonPair },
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

// Hands out a view of the table, not a copy. The array has static storage, so the span stays valid
// until the program ends.
std::span<const Command> CommandGroups::toolCommands()
{
    // The span's length comes from the array type, so a new row is picked up without a count to
    // update.
    return toolCommandsTable;
}
