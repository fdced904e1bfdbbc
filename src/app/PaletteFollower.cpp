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
    void run() const { m_apply(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::PaletteChange)
            m_apply();
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void followPalette(QWidget &widget, const char *key, std::function<void()> apply)
{
    const QString name = QStringLiteral("paletteFollower:") + QLatin1String(key);
    auto *follower = dynamic_cast<PaletteFollower *>(widget.findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    if (follower) {
        follower->setApply(std::move(apply));
    } else {
        follower = new PaletteFollower(widget, std::move(apply));
        follower->setObjectName(name);
    }
    follower->run();
}
