#include "app/CorvalentMainWindow.h"

#include "app/MainMenuBar.h"
#include "app/MainWindowRegistry.h"
#include "views/window/ContentView.h"

#include <QCloseEvent>

CorvalentMainWindow::CorvalentMainWindow(MenuCommands &commands, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("corvalent-main-window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Corvalent"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(1200, 760);
    setMenuBar(MainMenuBar::create(commands, this));
    setCentralWidget(new ContentView);
}

CorvalentMainWindow::~CorvalentMainWindow()
{
    MainWindowRegistry::shared().unregister(this);
}

void CorvalentMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    MainWindowRegistry::shared().setRegisteredWindow(this);
}

void CorvalentMainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        MainWindowRegistry::shared().unregister(this);
}
