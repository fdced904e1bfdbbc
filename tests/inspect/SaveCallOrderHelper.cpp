// The process the save call-order test traces: it saves as the hex editor or file compare does
// with every file-changing and syncing call recorded (see CallTrace.h), then prints "finished".
//
//   save_call_order_helper <trace file> hex <file> <byte to fill the file with>
//   save_call_order_helper <trace file> compare <source> <target>
#include "CallTrace.h"

#include "inspect/FileComparison.h"
#include "inspect/HexEditorData.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5)
        return 2;
    // Made before the trace starts: only the save's own calls are recorded.
    AppPaths::applicationFolder();
    const QByteArray trace = QFile::encodeName(arguments[1]);
    const QUrl first = QUrl::fromLocalFile(arguments[3]);
    CallTrace::start(trace.constData());
    try {
        if (arguments[2] == QLatin1String("hex")) {
            const HexEditorFile loaded = loadHexEditorData(first);
            saveHexEditorData(QByteArray(loaded.bytes.size(), arguments[4].toLatin1().at(0)), first, loaded.version);
        } else {
            const FileComparisonResult compared = compareFiles(first, QUrl::fromLocalFile(arguments[4]));
            replaceFileKeepingBackup(
                first, QUrl::fromLocalFile(arguments[4]), compared.leftVersion, compared.rightVersion);
        }
    } catch (const AppError &error) {
        CallTrace::stop();
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
    CallTrace::stop();
    std::printf("finished\n");
    return 0;
}
