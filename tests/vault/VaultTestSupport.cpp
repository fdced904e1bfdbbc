#include "vault/VaultTestSupport.h"

#include "platform/MountTable.h"
#include "support/TestSupport.h"
#include "vault/SecureVaultManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

bool canMountVaults()
{
    return QFileInfo(QStringLiteral("/usr/bin/gocryptfs")).isExecutable()
        && QFileInfo(QStringLiteral("/usr/bin/fusermount3")).isExecutable()
        && QFileInfo::exists(QStringLiteral("/dev/fuse"));
}

namespace {

QStringList vaultMountPointsInside(const QString &folder)
{
    QStringList points;
    const MountTable table = MountTable::read();
    for (const MountEntry &entry : table.entries()) {
        const QString point = QString::fromUtf8(entry.mountPoint);
        if (entry.fileSystemType == QLatin1String("fuse.gocryptfs") && point.startsWith(folder + QLatin1Char('/')))
            points.append(point);
    }
    return points;
}

} // namespace

QStringList vaultMountPoints()
{
    // Only this test's: tests running beside it mount vaults of their own.
    return vaultMountPointsInside(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
}

void unmountVaultsInside(const QString &folder)
{
    for (const QString &point : vaultMountPointsInside(folder))
        QProcess::execute(QStringLiteral("/usr/bin/fusermount3"), { QStringLiteral("-uz"), point });
}

bool runToOutcome(SecureVaultManager &manager, const std::function<void()> &operation)
{
    manager.clearMessages();
    operation();
    return waitUntil(
        [&manager] {
            return !manager.isWorking() && !(manager.errorMessage().isEmpty() && manager.successMessage().isEmpty());
        },
        30000);
}

QStringList filesMentioning(const QString &folder, const QString &text)
{
    const QByteArray needle = text.toUtf8();
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        const bool mentions
            = path.contains(text) || (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle));
        if (mentions)
            found.append(path.mid(folder.size() + 1));
    }
    return found;
}

VaultRecord recordNamed(const SecureVaultManager &manager, const QString &name)
{
    for (const VaultRecord &record : manager.records()) {
        if (record.name == name)
            return record;
    }
    return {};
}
