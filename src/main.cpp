/*
 * Starts the program as a single instance: a launch that hands over to a running one ends with 0,
 * a failed claim with 1, both before any window is built. Otherwise the signals are connected, the
 * scenes built and the event loop run.
 */
#include "app/CorvalentApp.h"
#include "app/CorvalentAppDelegate.h"
#include "platform/AppError.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Settings::configureApplication();
    // First, so that a termination request at any later point takes the orderly path.
    TerminationSignals terminationSignals;

    // Optional so that the callback given to finishAfterEventLoop can end the claim before main
    // returns.
    std::optional<SingleInstance> instance(std::in_place);
    try {
        if (instance->claim() == SingleInstance::Claim::handedOver)
            return 0;
    } catch (const AppError &error) {
        qCritical("%s", error.what());
        return 1;
    }

    CorvalentApp app(application);
    CorvalentAppDelegate &delegate = CorvalentAppDelegate::shared();
    QObject::connect(
        &terminationSignals, &TerminationSignals::terminationRequested, &delegate, &CorvalentAppDelegate::requestQuit);
    QObject::connect(&*instance, &SingleInstance::showRequested, &app, &CorvalentApp::showMainWindow);
    app.buildScenes();

    const int status = QApplication::exec();
    delegate.finishAfterEventLoop([&instance] { instance.reset(); });
    return status;
}
