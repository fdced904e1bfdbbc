/*
 * Turns a failure kind and its detail into the sentence the user sees. The sentence is built once,
 * when the error is made, so a translated one keeps the language of that moment.
 * errorDescription() goes the other way, from a caught exception to text; the connection manager's
 * reconnect() passes that text on as the payload of reconnectFailed, so the cause is quoted there.
 */
#include "remote/SFTPConnectionError.h"

#include <QCoreApplication>

namespace {

// Only the archive texts are looked up in the translation table; the others are shown as
// written, so that logs and support requests quote them identically in every language.
QString describe(SFTPConnectionError::Kind kind, const QString &payload)
{
    using Kind = SFTPConnectionError::Kind;
    // Only the first four cases show the payload. There is no default, so a compiler that checks
    // switches over enums can point out a kind added without a sentence.
    switch (kind) {
    case Kind::privateKeyFailed:
        return QStringLiteral("The SSH private key could not be used: ") + payload;
    case Kind::hostKeyRejected:
        return QStringLiteral("The SSH host key for ") + payload + QStringLiteral(" was not trusted.");
    case Kind::unsupportedRemoteItem:
        return QStringLiteral("The remote item at ") + payload
            + QStringLiteral(" could not be identified as a file or folder.");
    case Kind::reconnectFailed:
        return QStringLiteral("The SFTP connection dropped and could not be re-established: ") + payload;
    case Kind::invalidAddress:
        return QStringLiteral("The SFTP address is not valid. Use sftp://host or sftp://user@host/path.");
    case Kind::missingUsername:
        return QStringLiteral("Enter the SSH username.");
    case Kind::missingPassword:
        return QStringLiteral("Enter the SSH password or use a password saved in the system keyring.");
    case Kind::connectionExpired:
        return QStringLiteral("The SFTP connection is no longer active. Connect to the server again.");
    case Kind::remoteArchiveFailed:
        return QCoreApplication::translate("SFTPConnectionError",
            "The SFTP server could not create the ZIP archive. Make sure the server has the zip command "
            "installed and that you can write to this folder.");
    case Kind::remoteArchiveExtractionFailed:
        return QCoreApplication::translate("SFTPConnectionError",
            "The SFTP server could not extract this archive. Make sure the archive is valid and the "
            "required archive tool is installed on the server.");
    case Kind::remoteArchiveToolUnavailable:
        return QCoreApplication::translate("SFTPConnectionError",
            "The SFTP server has no ZIP/TAR extraction tool. Install unzip or bsdtar, or enable Python 3 "
            "on the server.");
    case Kind::unsafeArchive:
        return QCoreApplication::translate("SFTPConnectionError",
            "This archive was not extracted because it contains paths outside the destination folder.");
    case Kind::timedOut:
        return QStringLiteral("The server stopped responding. Check the network and try again.");
    }
    return {};
}

} // namespace

// The base is built before the members, so describe() works from the parameters and not from
// m_kind or m_payload.
SFTPConnectionError::SFTPConnectionError(Kind kind, const QString &payload)
    : AppError(describe(kind, payload))
    , m_kind(kind)
    , m_payload(payload)
{
}

QString errorDescription(std::exception_ptr error)
{
    try {
        // Rethrowing gives access to the exception's type; the pointer must not be null, which
        // rethrow_exception() does not allow.
        std::rethrow_exception(error);
    } catch (const AppError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        // Something thrown that is neither type, an int for example, has no text, so a
        // reconnectFailed sentence built from it ends after its colon.
        return QString();
    }
}
