#pragma once

#include "support/TestSupport.h"
#include "views/pane/FilePaneView.h"
#include "views/window/ContentView.h"
#include "views/window/WindowAlerts.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

// The window as the app builds it at the next start after a crash, on the shared objects of this
// home, and its "Interrupted File Operation" alert.
inline std::unique_ptr<ContentView> startInterruptedOperationWindow()
{
    FilePaneView::registerWithWindow();
    auto window = std::make_unique<ContentView>();
    window->resize(1100, 700);
    window->show();
    return window;
}

// The alert once it shows; null when it does not.
inline QMessageBox *interruptedOperationAlert(ContentView &window)
{
    WindowAlerts &alerts = window.alerts();
    if (!waitUntil([&] { return alerts.currentKind() == WindowAlerts::Kind::interruptedOperation; }))
        return nullptr;
    return alerts.current();
}

inline QPushButton *alertButton(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}
