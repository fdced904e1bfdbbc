#include "app/WindowPlacement.h"

#include "app/MainWindowRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

    constexpr char keptOnScreenProperty[] = "corvalentKeptOnScreen";

    QMargins frameMargins(const QWidget &window)
    {
        const QRect inner = window.geometry();
        const QRect outer = window.frameGeometry();
        return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom() };
    }

    // The window manager frames a window only once it is mapped: before, the frame around the window
    // it opens over stands in for its own, else the frame around another shown window (Qt's own
    // centring of a dialog leaves the bottom edge out).
    QMargins expectedFrame(const QWidget &window)
    {
        const QMargins own = frameMargins(window);
        if (!own.isNull())
            return own;
        QList<const QWidget *> others;
        if (window.parentWidget())
            others << window.parentWidget()->window();
        others << QApplication::activeWindow();
        for (const QWidget *other : QApplication::topLevelWidgets())
            others << other;
        for (const QWidget *other : std::as_const(others)) {
            if (other && other != &window && other->isVisible() && !other->isMinimized()) {
                if (const QMargins margins = frameMargins(*other); !margins.isNull())
                    return margins;
            }
        }
        return {};
    }

    void placeOnScreen(QWidget &window)
    {
        const QScreen *screen = window.screen();
        if (!screen)
            return;
        const QMargins frame = expectedFrame(window);
        const QRect outer = window.geometry().marginsAdded(frame);
        const QRect kept = within(outer, screen->availableGeometry());
        if (kept != outer)
            window.setGeometry(kept.marginsRemoved(frame));
    }

    class OnScreenKeeper : public QObject {
    public:
        explicit OnScreenKeeper(QWidget &window)
            : QObject(&window)
            , m_window(window)
        {
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == &m_window
                && (event->type() == QEvent::Show || (event->type() == QEvent::Resize && m_window.isVisible())))
                placeOnScreen(m_window);
            return false;
        }

    private:
        QWidget &m_window;
    };

} // namespace

QRect within(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(), available.left() + available.width() - size.width());
    const int top = std::clamp(frame.top(), available.top(), available.top() + available.height() - size.height());
    return { QPoint(left, top), size };
}

void centreOver(QWidget &window, const QWidget *anchor)
{
    // The size it would take as it is shown, which Qt sets only then.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    QRect area;
    if (anchor && anchor->window()->isVisible())
        area = anchor->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const QMargins margins = expectedFrame(window);
    QRect frame(QPoint(), window.size().grownBy(margins));
    frame.moveCenter(area.center());
    // Placed here, a dialog keeps the place: Qt centres it itself only where none was given.
    window.setGeometry(frame.marginsRemoved(margins));
    if (!window.property(keptOnScreenProperty).toBool()) {
        window.setProperty(keptOnScreenProperty, true);
        window.installEventFilter(new OnScreenKeeper(window));
    }
}

void showCentered(QWidget *window)
{
    centreOver(*window, nullptr);
    window->show();
    MainWindowRegistry::bringToFront(window);
}

} // namespace WindowPlacement
