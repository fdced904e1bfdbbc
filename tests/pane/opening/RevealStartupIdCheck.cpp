// "Show in File Manager" under an X server, as the user asks for it (reveal-startup-id-test runs it
// under Xvfb inside a private session bus): a stand-in FileManager1 on that bus records the startup
// id it is given, and xdotool types two keys into a window, the second of which asks a pane to show
// its folder. Exits 0 when the id is "<name>_TIME<t>" (no spaces) and t is the X server time of the
// second key press, 1 otherwise.
//
//   reveal_startup_id_check FOLDER
#include "BuildInfo.h"
#include "pane/PaneViewModel.h"
#include "platform/StartupId.h"

#include <QApplication>
#include <QDBusConnection>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList startupIds;

public Q_SLOTS:
    void ShowItems(const QStringList &, const QString &startupId) { startupIds << startupId; }
    void ShowFolders(const QStringList &, const QString &startupId) { startupIds << startupId; }
};

// Records the X server time of each key press; R asks the pane to show its folder.
class KeyWindow : public QWidget {
public:
    explicit KeyWindow(PaneViewModel &pane)
        : m_pane(pane)
    {
    }
    QList<QPair<int, quint64>> presses;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        presses.append({ event->key(), event->timestamp() });
        if (event->key() == Qt::Key_R)
            m_pane.revealInFinder();
    }

private:
    PaneViewModel &m_pane;
};

int fail(const QString &message)
{
    std::fprintf(stderr, "reveal_startup_id_check: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: reveal_startup_id_check FOLDER\n");
        return 2;
    }
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildInfo::applicationId));
    StartupId::followUserInput();

    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    FileManagerService service;
    if (!serviceBus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &service, QDBusConnection::ExportAllSlots)
        || !serviceBus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return fail(QStringLiteral("cannot offer FileManager1 on the session bus"));

    PaneSessionSnapshot start;
    start.path = QString::fromLocal8Bit(argv[1]);
    PaneViewModel pane(start);
    KeyWindow window(pane);
    window.setGeometry(40, 40, 300, 200);
    window.show();
    if (!QTest::qWaitFor([&] { return window.isVisible() && pane.contentsRevision() > 0; }, 10000))
        return fail(QStringLiteral("the window or the pane did not come up"));

    // Focus without a window manager, then two keys a tenth of a second apart, so their times differ.
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"),
        { QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId()),
            QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("a"),
            QStringLiteral("r") });
    const bool called = QTest::qWaitFor([&] { return !service.startupIds.isEmpty(); }, 20000);
    xdotool.waitForFinished(5000);
    if (!called)
        return fail(QStringLiteral("FileManager1 was not called; key presses seen: %1").arg(window.presses.size()));
    if (window.presses.size() != 2 || window.presses.at(1).first != Qt::Key_R)
        return fail(QStringLiteral("expected the key presses A and R, saw %1").arg(window.presses.size()));

    const QString id = service.startupIds.first();
    const QRegularExpressionMatch form = QRegularExpression(QStringLiteral("\\A[!-~]+_TIME([0-9]+)\\z")).match(id);
    if (!form.hasMatch())
        return fail(QStringLiteral("the startup id \"%1\" is not of the form NAME_TIME<time>").arg(id));
    const quint64 aTime = window.presses.at(0).second;
    const quint64 rTime = window.presses.at(1).second;
    if (aTime == rTime || aTime == 0)
        return fail(QStringLiteral("the two key presses carry the times %1 and %2").arg(aTime).arg(rTime));
    if (form.captured(1).toULongLong() != rTime)
        return fail(
            QStringLiteral("the startup id \"%1\" does not carry the time of the R key press, %2").arg(id).arg(rTime));
    std::printf("startup id %s\n", qPrintable(id));
    return 0;
}

#include "RevealStartupIdCheck.moc"
