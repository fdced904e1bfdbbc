#include "app/WindowPlacement.h"

#include "app/MainWindowRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

    // The least size a window asks for, before it is cut to its screen.
    constexpr char leastSizeProperty[] = "corvalentLeastSize";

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

    // A window given a least size is held to it as far as its screen's available area holds it.
    void holdToLeastSize(QWidget &window, const QMargins &frame)
    {
        const QVariant minimum = window.property(leastSizeProperty);
        const QScreen *screen = window.screen();
        if (!minimum.isValid() || !screen)
            return;
        const QSize least = leastSizeWithin(minimum.toSize(), frame, screen->availableGeometry());
        if (window.minimumSize() != least)
            window.setMinimumSize(least);
    }

    // Moves and cuts `window`, with `frame` around it, to lie within its screen's available area.
    void placeOnScreen(QWidget &window, const QMargins &frame)
    {
        const QScreen *screen = window.screen();
        // The window manager sizes a full-screen or maximised window, and a minimised one is not
        // on screen.
        if (!screen || (window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
            return;
        holdToLeastSize(window, frame);
        const QRect outer = window.geometry().marginsAdded(frame);
        const QRect kept = within(outer, screen->availableGeometry());
        if (kept != outer)
            window.setGeometry(kept.marginsRemoved(frame));
    }

    class OnScreenKeeper : public QObject {
    public:
        static constexpr char name[] = "corvalentOnScreenKeeper";

        explicit OnScreenKeeper(QWidget &window)
            : QObject(&window)
            , m_window(window)
        {
            setObjectName(QLatin1String(name));
            window.installEventFilter(this);
        }

        void place()
        {
            m_placedFrame = expectedFrame(m_window);
            placeOnScreen(m_window, m_placedFrame);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched != &m_window)
                return false;
            const QEvent::Type type = event->type();
            // A window manager frames a window after it is shown; Qt learns the frame by the time
            // the window manager moves or activates it. A window whose frame turns out other than
            // the one it was placed with is placed again; the user's own moves keep the frame and
            // are left alone.
            const bool framedAnew
                = (type == QEvent::Move || type == QEvent::WindowActivate) && frameMargins(m_window) != m_placedFrame;
            if (type == QEvent::Show || (m_window.isVisible() && (type == QEvent::Resize || framedAnew)))
                place();
            // Moved onto another screen, by the user or the window manager, the window is held to
            // what that screen holds; where it lies is theirs, and it may still be on its way.
            else if (type == QEvent::ScreenChangeInternal)
                holdToLeastSize(m_window, m_placedFrame);
            return false;
        }

    private:
        QWidget &m_window;
        QMargins m_placedFrame;
    };

    void keepOnScreen(QWidget &window)
    {
        auto *keeper = static_cast<OnScreenKeeper *>(
            window.findChild<QObject *>(QLatin1String(OnScreenKeeper::name), Qt::FindDirectChildrenOnly));
        if (!keeper)
            keeper = new OnScreenKeeper(window);
        keeper->place();
    }

} // namespace

QRect within(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(), available.left() + available.width() - size.width());
    const int top = std::clamp(frame.top(), available.top(), available.top() + available.height() - size.height());
    return { QPoint(left, top), size };
}

QSize leastSizeWithin(const QSize &minimum, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(0, 0));
    return minimum.boundedTo(room);
}

void centreOver(QWidget &window, const QWidget *anchor)
{
    // The size it would take as it is shown, which Qt sets only then: its layout's least size over
    // a size given before the layout was filled, else the size the layout asks for. Placed at a
    // smaller size, it would grow down from there as it shows, off centre or to the screen's edge.
    if (QLayout *layout = window.layout())
        layout->activate();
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
    keepOnScreen(window);
}

void centreOnScreen(QWidget &window, QSize size, QSize minimum)
{
    window.setProperty(leastSizeProperty, minimum);
    window.resize(size.expandedTo(minimum));
    centreOver(window, nullptr);
}

void showCentered(QWidget *window)
{
    centreOver(*window, nullptr);
    window->show();
    MainWindowRegistry::bringToFront(window);
}

} // namespace WindowPlacement
