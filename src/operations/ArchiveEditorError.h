#pragma once

#include "platform/AppError.h"

// The zip tool failed to rebuild an edited archive. The message is the tool's own diagnostic text
// (shown as it is, untranslated) or a translated fallback when it printed nothing.
class ArchiveEditorError : public AppError {
public:
    using AppError::AppError;
};
