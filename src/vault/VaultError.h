#pragma once

#include "platform/AppError.h"

// A failure of the secure vault, by kind; its text is the one shown to the user.
class VaultError : public AppError {
public:
    enum class Kind { invalidInput, commandFailed, keychain, invalidMountPoint, mountBusy };

    VaultError(Kind kind, QString message)
        : AppError(std::move(message))
        , m_kind(kind)
    {
    }

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};
