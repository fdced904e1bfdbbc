/*
 * Gives a cancellation its one message, looked up in the translations when the error is
 * constructed.
 */
#include "platform/CancelledError.h"

#include <QCoreApplication>

CancelledError::CancelledError()
    : AppError(QCoreApplication::translate("CancelledError", "The operation was cancelled."))
{
}
