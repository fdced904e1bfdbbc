// A separate run of the app's session bookkeeping, for tests that need a real second process.
//   core_session_helper FOLDER TAB-ID crash|serve|report
// Each prints "unexpected=<0|1> loaded=<selected tab id or none>" first. "crash" then saves a
// session with the given tab and dies without an orderly end; "serve" prints "ready" and, on a
// termination signal, ends in order (printing whether the clean flag was still false while the
// session was written); "report" ends in order at once.
#include "core/RecoveryManager.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    if (argc != 4)
        return 2;
    const QString mode = QString::fromLatin1(argv[3]);
    TerminationSignals termination;
    RecoveryManager recovery(QString::fromLocal8Bit(argv[1]));

    const auto loaded = recovery.loadSession();
    say("unexpected=" + QByteArray::number(recovery.previousRunEndedUnexpectedly())
        + " loaded=" + (loaded ? SessionFormat::uuidText(loaded->selectedTabID).toLatin1() : QByteArray("none")));

    const QUuid tabID = QUuid::fromString(QString::fromLatin1(argv[2]));
    recovery.setSessionSnapshotProvider([tabID] {
        const bool flag = Settings::open().value(QString::fromLatin1(RecoveryManager::lastRunCleanKey)).toBool();
        say("flag-during-save=" + QByteArray(flag ? "true" : "false"));
        AppSessionSnapshot snapshot;
        snapshot.selectedTabID = tabID;
        TabSessionSnapshot tab;
        tab.id = tabID;
        tab.left.path = tab.right.path = QStringLiteral("/");
        snapshot.tabs = { tab };
        return snapshot;
    });

    if (mode == QLatin1String("crash")) {
        recovery.saveSessionNow();
        OrderedWrites::waitForAll(); // saved a while before the crash
        ::_exit(3);
    }
    if (mode == QLatin1String("report")) {
        recovery.markCleanShutdown();
        return 0;
    }
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [&recovery] {
        recovery.markCleanShutdown();
        QCoreApplication::quit();
    });
    say("ready");
    return app.exec();
}
