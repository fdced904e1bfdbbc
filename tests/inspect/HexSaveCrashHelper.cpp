// The process the hex save crash test kills: it saves new bytes over a file as the hex editor does
// and sends itself SIGKILL after the CORVALENT_KILL_POINT-th file-changing or syncing call (see
// KillPoints.h). A save that ends prints "finished <number of kill points>".
//
//   hex_save_crash_helper <file> <byte to fill the file with>
#include "KillPoints.h"

#include "inspect/HexEditorData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    const QUrl file = QUrl::fromLocalFile(arguments[1]);
    const QByteArray bytes(QFileInfo(arguments[1]).size(), arguments[2].toLatin1().at(0));
    KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
    try {
        saveHexEditorData(bytes, file, std::nullopt);
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
    std::printf("finished %d\n", KillPoints::disarm());
    return 0;
}
