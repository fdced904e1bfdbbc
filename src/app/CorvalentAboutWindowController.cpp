/*
 * Creates the About view as a top-level window and follows it through a QPointer, which turns null
 * once the closed view is deleted. The view's close button comes back through a callback to
 * closeWindow(), so it takes the same path as the window frame's button.
 */
#include "app/CorvalentAboutWindowController.h"

#include "app/CorvalentAboutView.h"
#include "app/LanguageManager.h"
#include "app/MainWindowRegistry.h"
#include "app/WindowPlacement.h"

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
    // The view has no parent and may outlive this controller, so the callback holds a guarded
    // pointer instead of `this`.
    QPointer<CorvalentAboutWindowController> controller(this);
    auto *view = new CorvalentAboutView(m_languageManager, [controller] {
        if (controller)
            controller->closeWindow();
    });
    view->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("corvalent-about-window"));
    view->resize(contentWidth, contentHeight);
    m_window = view;
    WindowPlacement::showCentered(view);
}

void CorvalentAboutWindowController::closeWindow()
{
    if (m_window)
        m_window->close();
}

#include "moc_CorvalentAboutWindowController.cpp"
