#include "app/CorvalentApp.h"
#include "app/CorvalentAppDelegate.h"
#include "platform/Settings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Settings::configureApplication();
    CorvalentApp app(application);
    app.buildScenes();
    const int status = QApplication::exec();
    CorvalentAppDelegate::shared().finishAfterEventLoop({});
    return status;
}
