/*
 * Builds startup ids from the time of the user's latest input. followUserInput() installs an
 * application-wide event filter that records the time, and next() reads it through the shared
 * inputTime() pointer; until the filter exists and has seen a stamped event, next() returns an
 * empty id.
 */
#include "platform/StartupId.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QSysInfo>

namespace {

// On xcb Qt stamps each input event with the X server time it carries.
class UserInputTime : public QObject {
public:
    quint64 latest = 0;

protected:
    // Only observes: the event goes on to the base class, which does not consume it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            // An event a program made itself carries no time.
            if (const quint64 time = static_cast<QInputEvent *>(event)->timestamp())
                latest = time;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

UserInputTime *&inputTime()
{
    static UserInputTime *time = nullptr;
    return time;
}

// The id's parts are read by the window manager from an X property: letters, digits, '.', '_'.
QString idPart(QString text)
{
    // '-' is replaced too, as it separates the id's parts: "my-host.lan" becomes "my_host.lan".
    for (QChar &character : text) {
        if (!(character.isLetterOrNumber() && character.unicode() < 0x80) && character != QLatin1Char('.'))
            character = QLatin1Char('_');
    }
    return text.isEmpty() ? QStringLiteral("_") : text;
}

} // namespace

namespace StartupId {

void followUserInput()
{
    if (inputTime())
        return;
    inputTime() = new UserInputTime;
    inputTime()->setParent(QCoreApplication::instance());
    // A filter on the application object sees the events of all objects in the GUI thread, so
    // windows need no filter of their own.
    QCoreApplication::instance()->installEventFilter(inputTime());
}

QString next()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !inputTime() || inputTime()->latest == 0)
        return {};
    static int sequence = 0;
    const QString program = QGuiApplication::desktopFileName().isEmpty() ? QCoreApplication::applicationName()
                                                                         : QGuiApplication::desktopFileName();
    // An id looks like "corvalent-4242-desk-1_TIME98765". idPart() turns '%' into '_', so no
    // inserted text can pass for a placeholder of a later arg().
    return QStringLiteral("%1-%2-%3-%4_TIME%5")
        .arg(idPart(program))
        .arg(QCoreApplication::applicationPid())
        .arg(idPart(QSysInfo::machineHostName()))
        .arg(++sequence)
        .arg(inputTime()->latest);
}

} // namespace StartupId
