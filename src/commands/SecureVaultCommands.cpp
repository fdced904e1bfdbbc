// The secure vault: its window opens over the main window from the Utilities menu, whatever the
// pane shows. The shell registers the handler.
#include "commands/CommandGroups.h"

namespace {

const Command secureVaultCommandsTable[] = {
    { .id = CommandID::openSecureVault,
        .name = "openSecureVault",
        .title = QT_TRANSLATE_NOOP("Commands", "Secure Vault…"),
        .detail = QT_TRANSLATE_NOOP("Commands", "Create, unlock and lock encrypted vaults"),
        .symbol = "lock.shield" },
};

} // namespace

std::span<const Command> CommandGroups::secureVaultCommands()
{
    return secureVaultCommandsTable;
}
