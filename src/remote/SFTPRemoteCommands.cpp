// Commands and interactive shells on the SSH connection of an SFTP session.
#include "remote/SFTPConnectionManager.h"

#include "platform/NativeNames.h"
#include "remote/SSHChannels.h"
#include "remote/SSHConnection.h"

#include <QCoroFuture>

QCoro::Task<QString> SFTPConnectionManager::executeCommand(QUrl location, QString command, QByteArray input)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    // A name in the command that is not UTF-8 goes as its own bytes.
    const QByteArray wrapped = QByteArrayLiteral("{\n") + NativeNames::encode(command) + QByteArrayLiteral("\n} 2>&1");
    QFuture<QByteArray> running = live.client->runCommand(wrapped, m_commandOutputLimit, input);
    const QByteArray output = co_await running;
    co_return QString::fromUtf8(output);
}

QCoro::Task<void> SFTPConnectionManager::runTerminalSession(
    QUrl location, std::shared_ptr<SSHTerminalInput> input, std::function<void(const QString &)> onOutput)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QFuture<bool> running = live.client->runShell(QByteArrayLiteral("xterm-256color"), 120, 36, input, onOutput);
    co_await running;
}
