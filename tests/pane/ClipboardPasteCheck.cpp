// Pastes from the real X11 clipboard (clipboard-paste-test runs it under Xvfb): files another
// program put there are moved when it marked them cut and copied otherwise, and a pasted cut
// leaves the clipboard empty, so the program that offered it loses it. The other program is xclip
// with GNOME's list, or this program again (--offer) with KDE's marker beside a URL list, which
// xclip cannot offer together. Exits 0 when every case holds, 1 otherwise.
//
//   clipboard_paste_check FOLDER
//   clipboard_paste_check --offer MIME FILE [MIME FILE ...]
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int waitLimit = 20000;

// Serves the given formats until another program takes the clipboard or empties it.
int offer(QGuiApplication &app, const QStringList &pairs)
{
    auto *data = new QMimeData;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        QFile file(pairs[i + 1]);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        data->setData(pairs[i], file.readAll());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&app, clipboard] {
        if (!clipboard->ownsClipboard())
            app.quit();
    });
    QTimer::singleShot(60000, &app, [&app] { app.exit(3); });
    return app.exec();
}

struct Case {
    const char *label;
    const char *verb; // GNOME's first line; none: KDE's marker "1" beside text/uri-list
    bool moves;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Starts the program that holds the clipboard for `c`, offering `file`.
void startOwner(QProcess &owner, const Case &c, const QString &file, const QString &folder)
{
    const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
    if (c.verb) {
        // -quiet keeps xclip in the foreground, serving until it loses the clipboard.
        owner.start(QStringLiteral("/usr/bin/xclip"),
            { QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("-i") });
        owner.write(QByteArray(c.verb) + '\n' + url);
        owner.closeWriteChannel();
        return;
    }
    writeFile(folder + QStringLiteral("/uris"), url + "\r\n");
    writeFile(folder + QStringLiteral("/marker"), "1");
    owner.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--offer"), QStringLiteral("text/uri-list"), folder + QStringLiteral("/uris"),
            QStringLiteral("application/x-kde-cutselection"), folder + QStringLiteral("/marker") });
}

bool offered(const QString &format)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->formats().contains(format);
}

bool operationsIdle()
{
    return FileOperationQueue::shared().operations().isEmpty() && !ProgressCenter::shared().isRunning();
}

// One paste; the failures it found, empty when the case holds.
QStringList run(const Case &c, const QString &work)
{
    const QString folder
        = work + QLatin1Char('/') + QString::fromLatin1(c.label).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString source = folder + QStringLiteral("/source");
    const QString destination = folder + QStringLiteral("/destination");
    QDir().mkpath(source);
    QDir().mkpath(destination);
    const QString file = source + QStringLiteral("/report.txt");
    writeFile(file, "report");

    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startOwner(owner, c, file, folder);
    const QString format
        = c.verb ? QStringLiteral("x-special/gnome-copied-files") : QStringLiteral("application/x-kde-cutselection");
    if (!owner.waitForStarted() || !QTest::qWaitFor([&] { return offered(format); }, waitLimit))
        return { QStringLiteral("the clipboard never offered ") + format };

    PaneSessionSnapshot start;
    start.path = destination;
    PaneViewModel pane(start);
    if (!QTest::qWaitFor([&] { return pane.contentsRevision() > 0; }, waitLimit))
        return { QStringLiteral("the pane never listed its folder") };
    pane.paste();
    const QString arrived = destination + QStringLiteral("/report.txt");
    QStringList failures;
    if (!QTest::qWaitFor([&] { return QFile::exists(arrived) && operationsIdle(); }, waitLimit))
        failures << QStringLiteral("nothing arrived: ") + pane.errorMessage().value_or(QString());
    if (QFile::exists(file) == c.moves)
        failures << (c.moves ? QStringLiteral("the source stayed") : QStringLiteral("the source went"));
    // xclip, and this program offering, end once another program empties the clipboard.
    if (c.moves) {
        if (owner.state() != QProcess::NotRunning && !owner.waitForFinished(waitLimit))
            failures << QStringLiteral("the clipboard still offered the cut");
        if (offered(format))
            failures << QStringLiteral("the clipboard still lists the files");
    } else if (owner.state() != QProcess::Running || !offered(format)) {
        failures << QStringLiteral("the clipboard lost the copy");
    }
    owner.kill();
    owner.waitForFinished();
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--offer"))
        return offer(app, arguments.mid(1));
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: clipboard_paste_check FOLDER\n");
        return 2;
    }
    const Case cases[] = {
        { "GNOME cut", "cut", true },
        { "GNOME copy", "copy", false },
        { "KDE cut", nullptr, true },
    };
    int failed = 0;
    for (const Case &c : cases) {
        const QStringList failures = run(c, arguments.first());
        for (const QString &failure : failures)
            std::fprintf(stderr, "%s: %s\n", c.label, qPrintable(failure));
        failed += failures.isEmpty() ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
