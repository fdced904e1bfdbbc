// Creates a vault in a folder and unlocks it through the vault manager, as the window does, for
// bench/run to write into: prints the mount point. The vault stays mounted after the program ends
// (gocryptfs keeps serving it); bench/run unmounts it. The password is the first line of standard
// input.
//   vault_bench FOLDER
#include "vault/SecureVaultManager.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER < PASSWORD\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTextStream input(stdin);
    const QString password = input.readLine();
    SecureVaultManager manager([](const QString &) {});
    int status = 1;
    const auto finishWhenIdle = [&](const std::function<void()> &next) {
        QObject::connect(&manager, &SecureVaultManager::isWorkingChanged, &application, [&, next] {
            if (manager.isWorking())
                return;
            QObject::disconnect(&manager, &SecureVaultManager::isWorkingChanged, &application, nullptr);
            if (!manager.errorMessage().isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(manager.errorMessage()));
                application.exit(1);
                return;
            }
            next();
        });
    };
    finishWhenIdle([&] {
        finishWhenIdle([&] {
            const std::optional<QString> mountPoint = manager.mountedPath(manager.records().first());
            if (mountPoint) {
                std::printf("%s\n", qPrintable(*mountPoint));
                status = 0;
            }
            application.exit(status);
        });
        manager.unlock(manager.records().first(), password);
    });
    QTimer::singleShot(0, &application, [&] { manager.createVault(QStringLiteral("Bench"), folder, password, false); });
    application.exec();
    return status;
}
