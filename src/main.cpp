#include "platform/Settings.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Settings::configureApplication();
    QMainWindow window;
    window.setObjectName(QStringLiteral("corvalent-main-window"));
    window.setMinimumSize(940, 600);
    window.setWindowTitle(QStringLiteral("Corvalent"));
    window.setCentralWidget(new ContentView);
    window.show();
    return app.exec();
}
