#pragma once

#include "platform/AppError.h"

// A git command that ran and failed. `message()` is what git printed on both streams, trimmed, or
// "Git command failed." when it printed nothing; it is shown to the user unchanged.
class GitCommandError : public AppError {
public:
    using AppError::AppError;
};
