#pragma once

#include "platform/AppError.h"

#include <QCoreApplication>

// Errors whose text is decided by the error value itself. Message errors show their message as
// given (the raising code translates it); none adds a prefix.

// A command-line tool exited with a failure status: "bsdtar failed (exit code 1)".
class ArchiveExtractionError : public AppError {
public:
    ArchiveExtractionError(const QString &tool, int status)
        : AppError(tool + QStringLiteral(" failed (exit code ") + QString::number(status) + QLatin1Char(')'))
        , m_tool(tool)
        , m_status(status)
    {
    }
    const QString &tool() const noexcept { return m_tool; }
    int status() const noexcept { return m_status; }

private:
    QString m_tool;
    int m_status;
};

// An archive could not be opened for browsing.
class ArchiveBrowseError : public AppError {
public:
    using AppError::AppError;
};

// A secure erase refused or stopped; the message names the item and the reason.
class SecureEraseError : public AppError {
public:
    using AppError::AppError;
};
