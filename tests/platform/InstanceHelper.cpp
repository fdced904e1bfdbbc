// A second Corvalent-like process for the tests: claims the single instance with the given lock
// and socket, reports on standard output, and quits in order on a termination signal.
//   platform_instance_helper LOCK SOCKET
// Prints "primary" or "handed-over"; a primary prints "show" for each request and, on SIGTERM,
// SIGINT or SIGHUP, "terminated N" and exits 0.
#include "platform/AppError.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    TerminationSignals termination;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    try {
        if (instance.claim() == SingleInstance::Claim::handedOver) {
            say("handed-over");
            return 0;
        }
    } catch (const AppError &error) {
        say(QByteArray("error ") + error.what());
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::showRequested, [] { say("show"); });
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [](int signalNumber) {
        say("terminated " + QByteArray::number(signalNumber));
        QCoreApplication::quit();
    });
    say("primary");
    return app.exec();
}
