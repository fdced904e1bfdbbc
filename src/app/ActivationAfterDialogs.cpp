#include "app/ActivationAfterDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ActivationAfterDialogs::ActivationAfterDialogs(QWidget &window)
    : QObject(&window)
    , m_window(&window)
{
    qApp->installEventFilter(this);
}

bool ActivationAfterDialogs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowDeactivate || !watched->isWidgetType())
        return false;
    auto *dialog = static_cast<QWidget *>(watched);
    // Only a dialog that loses the activation because it is closing (it is no longer mapped): one
    // left for another program keeps that program in front.
    if (!dialog->isWindow() || dialog == m_window || dialog->testAttribute(Qt::WA_Mapped) || !dialog->parentWidget()
        || dialog->parentWidget()->window() != m_window)
        return false;
    // Later: a window manager may still activate the window itself.
    QTimer::singleShot(0, this, [this] {
        if (m_window && m_window->isVisible() && !QApplication::activeWindow())
            m_window->activateWindow();
    });
    return false;
}

#include "moc_ActivationAfterDialogs.cpp"
