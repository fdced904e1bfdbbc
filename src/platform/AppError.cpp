/*
 * Turns an errno value into readable text, decoded from the local encoding.
 */
#include "platform/AppError.h"

#include <cstring>

QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
