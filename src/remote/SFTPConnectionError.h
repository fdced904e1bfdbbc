#pragma once

#include "platform/AppError.h"

#include <exception>

// A failure that remote access detects itself. Each kind carries a complete sentence for the
// user, which `message()` returns.
class SFTPConnectionError : public AppError {
public:
    enum class Kind {
        privateKeyFailed,
        hostKeyRejected,
        unsupportedRemoteItem,
        reconnectFailed,
        invalidAddress,
        missingUsername,
        missingPassword,
        connectionExpired,
        remoteArchiveFailed,
        remoteArchiveExtractionFailed,
        remoteArchiveToolUnavailable,
        unsafeArchive,
        timedOut,
    };

    // `payload` is the detail, host display name or remote path of the four kinds that carry one.
    explicit SFTPConnectionError(Kind kind, const QString &payload = {});

    Kind kind() const noexcept { return m_kind; }
    const QString &payload() const noexcept { return m_payload; }

private:
    Kind m_kind;
    QString m_payload;
};

// The text a caught error shows the user: an AppError's message, else the exception's own text.
QString errorDescription(std::exception_ptr error);
