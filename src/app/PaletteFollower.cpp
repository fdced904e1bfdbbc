/*
 * Runs a callback now and again at each palette change of a widget, with at most one callback per
 * widget and key. The callback sits in an event filter that is a child of the widget, so it goes
 * away with the widget, and the filter's object name is what later calls find it by.
 */
#include "app/PaletteFollower.h"

#include <QEvent>
#include <QWidget>

namespace {

class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget &widget, std::function<void()> apply)
        : QObject(&widget)
        , m_apply(std::move(apply))
    {
        widget.installEventFilter(this);
    }

    void setApply(std::function<void()> apply) { m_apply = std::move(apply); }
    // Calls the function unchecked, so `apply` must not be empty.
    void run() const { m_apply(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Runs before the widget handles the event itself; returning false then lets the event
        // through to it. If `apply` gives this widget a different palette, it is called again from
        // within.
        if (watched == parent() && event->type() == QEvent::PaletteChange)
            m_apply();
        return false;
    }

private:
    std::function<void()> m_apply;
};

QString followerName(const char *key)
{
    return QStringLiteral("paletteFollower:") + QLatin1String(key);
}

PaletteFollower *followerOf(QWidget &widget, const char *key)
{
    // Only direct children are searched, so a follower with the same key on a nested widget isn't
    // mistaken for this one. The class has no `Q_OBJECT`, hence the `dynamic_cast` on a plain
    // `QObject`.
    return dynamic_cast<PaletteFollower *>(widget.findChild<QObject *>(followerName(key), Qt::FindDirectChildrenOnly));
}

} // namespace

void followPalette(QWidget &widget, const char *key, std::function<void()> apply)
{
    PaletteFollower *follower = followerOf(widget, key);
    if (follower) {
        follower->setApply(std::move(apply));
    } else {
        follower = new PaletteFollower(widget, std::move(apply));
        follower->setObjectName(followerName(key));
    }
    follower->run();
}

void stopFollowingPalette(QWidget &widget, const char *key)
{
    // Deleting null is harmless when nothing follows under this key; deleting a follower also
    // removes it as event filter.
    delete followerOf(widget, key);
}
