#pragma once

#include "platform/AppError.h"

// Raised by long work that stopped because its caller asked it to. Callers that started the work
// usually catch it apart from other errors and show nothing.
class CancelledError : public AppError {
public:
    CancelledError();
};
