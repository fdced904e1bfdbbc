/*
 * Gets a password hash by running php and picking the hash out of what it prints. Both routes feed
 * the same php code with the Base64 password on standard input: the local one starts a child
 * process and blocks, the remote one awaits a shell script on the SFTP server. Output is accepted
 * only if it has the form of a hash, and otherwise an AppError carries a text fit for display. The
 * remaining functions build the command offered for copying and the messages.
 */
#include "utilities/PHPPasswordHash.h"

#include "core/SFTPAddress.h"
#include "platform/AppError.h"
#include "platform/ChildProcess.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace PHPPasswordHash {

namespace {

    // password_hash's form: "$" and an algorithm name, then "$"-separated fields of its alphabet
    // ("$2y$10$...", "$argon2id$v=19$m=65536,t=4,p=1$...$...").
    bool isHashLine(const QString &line)
    {
        // At least one field must follow the algorithm name, so "$2y" fails while "$2y$10$abc"
        // passes. Spaces and line breaks are outside the alphabet, which keeps warnings out;
        // callers trim the text first.
        static const QRegularExpression form(QStringLiteral("^\\$[a-z0-9]+(\\$[A-Za-z0-9./+=,-]+)+$"));
        return form.match(line).hasMatch();
    }

} // namespace

QStringList localPHPPaths()
{
    // firstLocalPHP takes the first match, so a php under /usr/local wins over the one in
    // /usr/bin.
    return { QStringLiteral("/usr/local/bin/php"), QStringLiteral("/usr/bin/php") };
}

std::optional<QString> firstLocalPHP(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // Directories often carry the executable bit too, hence the test for a file.
        if (file.isFile() && file.isExecutable())
            return path;
    }
    return std::nullopt;
}

QByteArray passwordBase64(const QString &password)
{
    // "é" is the bytes C3 A9 and becomes "w6k=". The result is plain ASCII without quotes or
    // backslashes, so commandText can write it into a quoted string unescaped.
    return password.toUtf8().toBase64();
}

QString remoteScript()
{
    // The php code stands between single quotes for the shell, so phpCode must never contain one.
    // The marker serves as printf's format and must stay free of "%" and backslashes.
    return QStringLiteral("if command -v php >/dev/null 2>&1; then php -r '") + QLatin1String(phpCode)
        + QStringLiteral("'; else printf '") + QLatin1String(remoteUnavailableMarker) + QStringLiteral("\\n'; fi");
}

std::optional<QString> hashOfLocalOutput(const QByteArray &standardOutput)
{
    const QString text = QString::fromUtf8(standardOutput).trimmed();
    // Bytes that are not valid UTF-8 decode to the replacement character and are refused. A notice
    // before or after the hash makes the whole text fail, since a line break cannot match.
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter) || !isHashLine(text))
        return std::nullopt;
    return text;
}

std::optional<QString> hashOfRemoteOutput(const QString &output)
{
    // The first line that fits wins; trimming also removes a carriage return left at its end.
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (isHashLine(trimmed))
            return trimmed;
    }
    return std::nullopt;
}

QString generateLocally(const QString &password, const QStringList &paths)
{
    const std::optional<QString> php = firstLocalPHP(paths);
    if (!php)
        throw AppError(phpUnavailableText());
    QProcess process;
    // The new environment starts empty, so php gets this PATH and none of the application's
    // variables.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    process.setProcessEnvironment(environment);
    process.setProgram(*php);
    process.setArguments({ QStringLiteral("-r"), QLatin1String(phpCode) });
    ChildProcess::endWithApplication(process);
    process.start();
    // A timeout of -1 waits without limit, here and for the end of the run, so this function
    // belongs off the GUI thread.
    if (!process.waitForStarted(-1))
        throw AppError(process.errorString());
    process.write(passwordBase64(password));
    // The php code reads standard input to its end. Without closing the channel it would go on
    // waiting, and waitForFinished(-1) would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // Both pipes are drained while php runs, so a long warning cannot block it.
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    // The exit code means something only after a normal exit, so both are tested. A clean run
    // whose output is no hash falls through to the error below.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        if (const std::optional<QString> hash = hashOfLocalOutput(output))
            return *hash;
    }
    const QString errorText = QString::fromUtf8(errors).trimmed();
    // php's own complaint is shown when it is readable text; otherwise the general message takes
    // its place.
    throw AppError(
        errorText.isEmpty() || errorText.contains(QChar::ReplacementCharacter) ? generationFailedText() : errorText);
}

// The password and location are copies because they must outlast the suspension. The connection
// manager is only referenced and has to live until the task ends.
QCoro::Task<QString> generateRemotely(QString password, QUrl location, SFTPConnectionManager &connections)
{
    QCoro::Task<QString> running = connections.executeCommand(location, remoteScript(), passwordBase64(password));
    const QString output = co_await std::move(running);
    // The marker is looked for before the hash, so a server without php gets its own message
    // rather than the general failure.
    if (output.contains(QLatin1String(remoteUnavailableMarker)))
        throw AppError(remotePHPUnavailableText());
    const std::optional<QString> hash = hashOfRemoteOutput(output);
    if (!hash)
        throw AppError(remoteGenerationFailedText());
    co_return *hash;
}

QString templateCommand()
{
    return QStringLiteral("php -r 'echo password_hash(\"PASSWORD_BARU_ANDA\", PASSWORD_DEFAULT), PHP_EOL;'");
}

QString commandText(const QString &password, bool masked)
{
    if (password.isEmpty())
        return templateCommand();
    const QByteArray base64 = passwordBase64(password);
    // One dot stands for each Base64 character, not each typed one: "abcd" gives 8 dots. The
    // unmasked form contains the password in reversible encoding.
    const QString shown = masked ? QString(base64.size(), QChar(0x2022)) : QString::fromLatin1(base64);
    return QStringLiteral("php -r 'echo password_hash(base64_decode(\"") + shown
        + QStringLiteral("\"), PASSWORD_DEFAULT), PHP_EOL;'");
}

QString availabilityMessage(const QUrl &location, bool localPHPAvailable)
{
    // For an SFTP location both texts name the server as the place of work; the local php changes
    // only the wording. A URL without a host gets a generic phrase in place of "%1".
    if (SFTPAddress::isSFTPURL(location)) {
        const QString host = location.host().isEmpty()
            ? QCoreApplication::translate("PHPPasswordHash", "the connected SFTP server")
            : location.host();
        return localPHPAvailable
            ? QCoreApplication::translate("PHPPasswordHash",
                "A connected SFTP server is open (%1). Generate PHP Hash uses this server, so PHP is not "
                "required on this computer.")
                  .arg(host)
            : QCoreApplication::translate("PHPPasswordHash",
                "PHP is not installed on this computer. Generate PHP Hash will run securely on the connected "
                "SFTP server (%1).")
                  .arg(host);
    }
    return localPHPAvailable ? QCoreApplication::translate(
               "PHPPasswordHash", "PHP is available on this computer. The hash will be generated locally.")
                             : QCoreApplication::translate("PHPPasswordHash",
                                 "PHP is not installed on this computer. Connect to your SFTP server, open a "
                                 "remote folder, then open this tool again to generate the hash on the server.");
}

QString generationFailedText()
{
    // The translation is looked up on each call, so the text follows the translators installed at
    // that moment.
    return QCoreApplication::translate("PHPPasswordHash", "PHP could not generate a password hash.");
}

QString phpUnavailableText()
{
    return QCoreApplication::translate("PHPPasswordHash",
        "PHP is not installed on this computer. Connect to your SFTP server, open a remote folder, then "
        "use this tool to generate the hash on the server.");
}

QString remotePHPUnavailableText()
{
    // Used when the script printed its marker, which means the shell found no php command.
    return QCoreApplication::translate("PHPPasswordHash",
        "The connected SFTP server does not have the php command. Install or enable PHP on the server, "
        "then try again.");
}

QString remoteGenerationFailedText()
{
    return QCoreApplication::translate(
        "PHPPasswordHash", "The connected SFTP server could not generate a PHP password hash.");
}

} // namespace PHPPasswordHash
