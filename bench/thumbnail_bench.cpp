// Thumbnails of every picture of a folder through the thumbnail service, as the grid asks for
// them: all requested at once from the GUI thread, each answered on the service's pool. A round
// with an empty cache makes and stores every thumbnail; a round after it reads them back. The
// cache lives in a temporary home. Prints "<count> <empty seconds>... / <cached seconds>...",
// the fastest of each kind counting.
//
//   thumbnail_bench FOLDER PIXELS ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "platform/ThumbnailService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QCoro::Task<> request(ThumbnailService &service, QUrl url, int pixels, qsizetype &made, qsizetype &answered)
{
    const Thumbnail thumbnail = co_await service.thumbnail(url, pixels);
    if (!thumbnail.image.isNull())
        ++made;
    ++answered;
}

// Seconds until every file has its answer, and how many were pictures; -1 when one failed.
double round(ThumbnailService &service, const QList<QUrl> &files, int pixels)
{
    qsizetype made = 0;
    qsizetype answered = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QUrl &file : files)
        request(service, file, pixels, made, answered);
    if (!spinUntil([&] { return answered == files.size(); }, 600000) || made != files.size())
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

int measure(const QStringList &arguments)
{
    const QDir folder(arguments[0]);
    const int pixels = qMax(1, arguments[1].toInt());
    const int rounds = roundCount(arguments[2]);
    QList<QUrl> files;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        files.append(QUrl::fromLocalFile(folder.filePath(name)));

    ThumbnailService service;
    QStringList empty;
    QStringList cached;
    for (int index = 0; index < rounds; ++index) {
        QDir(ThumbnailCache::defaultRoot()).removeRecursively();
        const double made = round(service, files, pixels);
        const double read = round(service, files, pixels);
        if (made < 0 || read < 0) {
            std::fprintf(stderr, "thumbnail_bench: not every file gave a thumbnail\n");
            return 1;
        }
        empty.append(QString::number(made, 'f', 3));
        cached.append(QString::number(read, 'f', 3));
    }
    std::printf("%lld %s / %s\n", static_cast<long long>(files.size()), qPrintable(empty.join(QLatin1Char(' '))),
        qPrintable(cached.join(QLatin1Char(' '))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    return runBench<QGuiApplication>(argc, argv, 3, "thumbnail_bench FOLDER PIXELS ROUNDS", measure);
}
