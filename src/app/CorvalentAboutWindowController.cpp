#include "app/CorvalentAboutWindowController.h"

#include "app/CorvalentAboutView.h"
#include "app/LanguageManager.h"
#include "app/MainWindowRegistry.h"

#include <QGuiApplication>
#include <QScreen>

CorvalentAboutWindowController::CorvalentAboutWindowController(LanguageManager &languageManager, QObject *parent)
    : QObject(parent)
    , m_languageManager(languageManager)
{
}

CorvalentAboutWindowController &CorvalentAboutWindowController::shared()
{
    static CorvalentAboutWindowController *instance = new CorvalentAboutWindowController(LanguageManager::shared());
    return *instance;
}

void CorvalentAboutWindowController::show()
{
    if (m_window) {
        MainWindowRegistry::bringToFront(m_window);
        return;
    }
    QPointer<CorvalentAboutWindowController> controller(this);
    auto *view = new CorvalentAboutView(m_languageManager, [controller] {
        if (controller)
            controller->closeWindow();
    });
    view->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("corvalent-about-window"));
    view->resize(contentWidth, contentHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), view->size());
        frame.moveCenter(screen->availableGeometry().center());
        view->move(frame.topLeft());
    }
    m_window = view;
    view->show();
    view->raise();
    view->activateWindow();
}

void CorvalentAboutWindowController::closeWindow()
{
    if (m_window)
        m_window->close();
}
