#pragma once

#include "commands/Commands.h"

#include <array>
#include <span>

// The command table, a file per menu: each declares its own commands' entries, and Commands.cpp
// joins them into the one table. A tool's commands go into a file of their own, listed here.
namespace CommandGroups {

std::span<const Command> applicationCommands();
std::span<const Command> fileCommands();
std::span<const Command> editCommands();
std::span<const Command> fileOperationCommands();
std::span<const Command> viewCommands();
std::span<const Command> goCommands();
std::span<const Command> serverCommands();
std::span<const Command> toolCommands();
std::span<const Command> storageCommands();
std::span<const Command> secureVaultCommands();
std::span<const Command> gitToolCommands();

inline std::array<std::span<const Command>, 11> all()
{
    return { applicationCommands(), fileCommands(), editCommands(), fileOperationCommands(), viewCommands(),
        goCommands(), serverCommands(), toolCommands(), storageCommands(), secureVaultCommands(), gitToolCommands() };
}

} // namespace CommandGroups
