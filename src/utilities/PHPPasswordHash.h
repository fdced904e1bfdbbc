#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class SFTPConnectionManager;

// PHP's password_hash(..., PASSWORD_DEFAULT) of a password, asked of a real php: the one on this
// computer or the one on the SFTP server of a location. The password travels only as the Base64 of
// its UTF-8 bytes, on php's standard input: never in an argument, the environment or the text of
// a remote command, which other users can read while it runs.
namespace PHPPasswordHash {

// Where a php of this computer is looked for, in order; the user's PATH is not consulted.
QStringList localPHPPaths();
// The first of `paths` that is an executable file for the user, if any; looked up afresh.
std::optional<QString> firstLocalPHP(const QStringList &paths = localPHPPaths());

// The php code both runs execute: the hash of the Base64 password read from standard input.
inline constexpr char phpCode[]
    = "echo password_hash(base64_decode(stream_get_contents(STDIN)), PASSWORD_DEFAULT), PHP_EOL;";
// What the remote shell prints when the server has no php.
inline constexpr char remoteUnavailableMarker[] = "__CORVALENT_PHP_UNAVAILABLE__";

QByteArray passwordBase64(const QString &password);
// The shell text run on the server; it holds no part of the password.
QString remoteScript();

// The hash in php's output: a whole line (trimmed) in password_hash's form, "$id$...". A local
// run's standard output must be that line alone; a remote run's output (standard error joined)
// may hold notices around it.
std::optional<QString> hashOfLocalOutput(const QByteArray &standardOutput);
std::optional<QString> hashOfRemoteOutput(const QString &output);

// Runs the first local php with the password; blocks until php ends. Throws AppError with the
// tool's texts, or the system's launch error.
QString generateLocally(const QString &password, const QStringList &paths = localPHPPaths());
// Asks the server of `location` (an "sftp" address); throws AppError with the tool's texts or
// passes the connection's own errors on.
QCoro::Task<QString> generateRemotely(QString password, QUrl location, SFTPConnectionManager &connections);

// The command offered for copying: the template without a password, else php with the Base64
// password written in; `masked` writes dots in the Base64's place (for the screen).
QString templateCommand();
QString commandText(const QString &password, bool masked = false);
// What the sheet says about where the hash will be made.
QString availabilityMessage(const QUrl &location, bool localPHPAvailable);

QString generationFailedText();
QString phpUnavailableText();
QString remotePHPUnavailableText();
QString remoteGenerationFailedText();

} // namespace PHPPasswordHash
