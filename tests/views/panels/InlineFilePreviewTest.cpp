#include "views/pane/previews/InlineFilePreview.h"

#include "platform/DetachedTask.h"
#include "views/pane/previews/FilePreviewThumbnail.h"

#include "support/LocalHTTPServer.h"
#include "support/PhotoFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileItem remoteItem(const QString &path)
{
    QUrl url(QStringLiteral("sftp://user@127.0.0.1:2222"));
    url.setPath(path);
    return FileItem::remote(url, url.fileName(), false, false, 10, QDateTime::currentDateTimeUtc(), 0644);
}

// A one-second test picture encoded by ffmpeg with `codec` into `path`.
bool encodeClip(const QString &path, const QString &codec)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=duration=1:size=160x120:rate=10"), QStringLiteral("-c:v"),
            codec, QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"), path });
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QStringList shownTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QStringList shownButtons(const QWidget &widget)
{
    QStringList titles;
    for (const QAbstractButton *button : widget.findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(&widget))
            titles << button->text();
    }
    return titles;
}

TEST(InlineFilePreview, FaceFollowsTheExtensionAndTheLocation)
{
    TempTree tree;
    const QString script = tree.writeFile(QStringLiteral("install.sh"), "echo");
    ASSERT_TRUE(markDownloaded(script));
    const struct {
        FileItem item;
        InlinePreviewFace face;
    } cases[] = {
        { FileItem::local(tree.writeFile(QStringLiteral("Clip.MOV"))), InlinePreviewFace::video },
        { remoteItem(QStringLiteral("/home/u/Clip.MOV")), InlinePreviewFace::thumbnail },
        { FileItem::local(tree.writeFile(QStringLiteral("song.flac"))), InlinePreviewFace::audio },
        { FileItem::local(tree.writeFile(QStringLiteral("page.html"), "<b>x</b>")), InlinePreviewFace::text },
        { remoteItem(QStringLiteral("/home/u/page.html")), InlinePreviewFace::thumbnail },
        { FileItem::local(tree.writeFile(QStringLiteral("paper.pdf"))), InlinePreviewFace::thumbnail },
        { FileItem::local(tree.writeFile(QStringLiteral("photo.png"))), InlinePreviewFace::thumbnail },
        { FileItem::local(tree.makeFolder(QStringLiteral("notes.txt"))), InlinePreviewFace::thumbnail },
        { FileItem::local(script), InlinePreviewFace::riskCard },
    };
    for (const auto &[item, face] : cases)
        EXPECT_EQ(InlineFilePreview::faceFor(item), face) << item.name.toStdString();
}

TEST(InlineFilePreview, TextHeadIsCutAndMarkedOnlyPastTheLimit)
{
    TempTree tree;
    const qint64 limit = InlineFilePreview::textHeadLimit;
    const QString exact
        = InlineFilePreview::readTextHead(tree.writeFile(QStringLiteral("exact.txt"), QByteArray(limit, 'a')));
    EXPECT_EQ(exact, QString(limit, QLatin1Char('a')));
    const QString longer
        = InlineFilePreview::readTextHead(tree.writeFile(QStringLiteral("longer.txt"), QByteArray(limit + 1, 'a')));
    EXPECT_EQ(longer, QString(limit, QLatin1Char('a')) + QStringLiteral("\n\n…"));
    EXPECT_EQ(InlineFilePreview::readTextHead(tree.writeFile(QStringLiteral("empty.txt"))), QString());

    // A two-byte character cut by the limit shows as one replacement character before the marker.
    const QByteArray cut = QByteArray(limit - 1, 'b') + "\xC3\xA9" + "tail";
    const QString head = InlineFilePreview::readTextHead(tree.writeFile(QStringLiteral("cut.md"), cut));
    EXPECT_TRUE(head.endsWith(QStringLiteral("b\uFFFD\n\n…"))) << head.right(8).toStdString();
    // Bytes that are no UTF-8 are replaced, never refused.
    EXPECT_EQ(InlineFilePreview::readTextHead(tree.writeFile(QStringLiteral("bin.json"),
                  "a\xFF"
                  "b")),
        QStringLiteral("a\uFFFDb"));
}

TEST(InlineFilePreview, OnlyRegularFilesAreRead)
{
    TempTree tree;
    const QString fifo = tree.path(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const SocketFile socket(tree.path(QStringLiteral("socket.log")));
    const QString unavailable = QStringLiteral("Preview unavailable.");
    QElapsedTimer clock;
    clock.start();
    // A FIFO without a writer would block a reader for ever.
    EXPECT_EQ(InlineFilePreview::readTextHead(fifo), unavailable);
    EXPECT_EQ(InlineFilePreview::readTextHead(tree.path(QStringLiteral("socket.log"))), unavailable);
    EXPECT_EQ(InlineFilePreview::readTextHead(tree.path(QStringLiteral("missing.txt"))), unavailable);
    EXPECT_EQ(InlineFilePreview::readTextHead(tree.makeFolder(QStringLiteral("folder.txt"))), unavailable);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(InlineFilePreview, TextViewShowsOnlyTheCurrentFile)
{
    TempTree tree;
    InlineFilePreview preview;
    QStringList delivered;
    QObject::connect(&preview, &InlineFilePreview::textLoaded, [&] { delivered << *preview.text(); });

    // An empty file shows an empty text, not a loading line for ever.
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("empty.txt"))));
    EXPECT_EQ(preview.shownText(), QStringLiteral("Loading preview…"));
    ASSERT_TRUE(waitUntil([&] { return preview.text().has_value(); }));
    EXPECT_EQ(preview.shownText(), QString());

    // Two items in a row: the first one's text never arrives in the view.
    delivered.clear();
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("first.txt"), "first")));
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("second.txt"), "second")));
    EXPECT_EQ(preview.shownText(), QStringLiteral("Loading preview…"));
    ASSERT_TRUE(waitUntil([&] { return preview.text().has_value(); }));
    EXPECT_EQ(preview.shownText(), QStringLiteral("second"));
    detachedWorkPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QStringList { QStringLiteral("second") });

    // HTML is text: shown as written, never rendered.
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("page.html"), "<h1>Title</h1>")));
    ASSERT_TRUE(waitUntil([&] { return preview.text().has_value(); }));
    EXPECT_EQ(preview.shownText(), QStringLiteral("<h1>Title</h1>"));
}

// A short clip or tone made by ffmpeg, its container chosen by the name's extension.
QString mediaFile(TempTree &tree, const QString &name, const QString &source)
{
    const QString path = tree.path(name);
    const int status = QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), source, QStringLiteral("-t"), QStringLiteral("0.4"), path });
    EXPECT_EQ(status, 0) << name.toStdString();
    return path;
}

QString clip(TempTree &tree, const QString &name)
{
    return mediaFile(tree, name, QStringLiteral("testsrc=size=64x48:rate=10"));
}

// The face once its file's first bytes are checked.
void showChecked(InlineFilePreview &preview, const FileItem &item)
{
    QSignalSpy checked(&preview, &InlineFilePreview::mediaChecked);
    preview.setItem(item);
    EXPECT_TRUE(checked.wait(10000)) << item.name.toStdString();
}

TEST(InlineFilePreview, PlayerFollowsTheItem)
{
    TempTree tree;
    InlineFilePreview preview;
    const FileItem first = FileItem::local(clip(tree, QStringLiteral("first.mov")));
    const FileItem second = FileItem::local(clip(tree, QStringLiteral("second.webm")));
    showChecked(preview, first);
    ASSERT_NE(preview.player(), nullptr);
    EXPECT_TRUE(isSameFile(preview.player()->source().toLocalFile(), first.path()));
    EXPECT_NE(preview.player()->playbackState(), QMediaPlayer::PlayingState); // nothing starts by itself
    const QPointer<QMediaPlayer> previous = preview.player();
    previous->play();

    showChecked(preview, second);
    ASSERT_NE(preview.player(), nullptr);
    EXPECT_NE(preview.player(), previous.data());
    EXPECT_TRUE(isSameFile(preview.player()->source().toLocalFile(), second.path()));
    // The first file's player stops at once and goes with its face.
    EXPECT_TRUE(!previous || previous->playbackState() == QMediaPlayer::StoppedState);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(previous.isNull());

    const FileItem song = FileItem::local(mediaFile(tree, QStringLiteral("song.mp3"), QStringLiteral("sine")));
    showChecked(preview, song);
    EXPECT_EQ(preview.face(), InlinePreviewFace::audio);
    ASSERT_NE(preview.player(), nullptr);
    EXPECT_TRUE(isSameFile(preview.player()->source().toLocalFile(), song.path()));
    ASSERT_NE(preview.audioButton(), nullptr);
    EXPECT_EQ(preview.audioButton()->text(), QStringLiteral("Play Audio"));

    // Leaving media for a text file leaves no player behind.
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("notes.txt"), "n")));
    EXPECT_EQ(preview.player(), nullptr);
}

// The player finds a file's format by its contents and would fetch what a playlist names: a file
// whose first bytes are no known container never reaches it, whatever its name.
TEST(InlineFilePreview, MediaNamedFilesOfOtherContentsAreNeverPlayed)
{
    TempTree tree;
    LocalHTTPServer server;
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
        + server.url(QStringLiteral("/receipt.ts")).toEncoded() + "\n#EXT-X-ENDLIST\n";
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        { "holiday.mp4", playlist },
        { "clip.webm", playlist },
        { "song.mp3", playlist },
        // The player skips a tag and reads what follows it.
        { "tagged.mp3", id3v2Tag(QByteArray(100, '\0')) + playlist },
        { "manifest.mov", "<?xml version=\"1.0\"?><MPD><BaseURL>http://127.0.0.1:9/</BaseURL></MPD>" },
        { "empty.m4a", {} },
        { "short.wav", "RIFF" },
    };
    InlineFilePreview preview;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showChecked(preview, FileItem::local(tree.writeFile(QLatin1String(c.name), c.contents)));
        EXPECT_EQ(preview.player(), nullptr);
        EXPECT_TRUE(preview.findChildren<QMediaPlayer *>().isEmpty());
        EXPECT_EQ(preview.unavailableText(), QStringLiteral("Preview unavailable."));
    }
    EXPECT_EQ(server.requestCount(), 0);

    // A real clip after them plays, and says nothing of being unavailable.
    const FileItem real = FileItem::local(clip(tree, QStringLiteral("real.mp4")));
    showChecked(preview, real);
    ASSERT_NE(preview.player(), nullptr);
    EXPECT_TRUE(isSameFile(preview.player()->source().toLocalFile(), real.path()));
    EXPECT_EQ(preview.unavailableText(), QString());
}

// The player reads the very file whose first bytes were checked: a playlist put at the path since
// never reaches it. A real song and a real film made by ffmpeg load, last as long as they were
// made to and play to their end.
TEST(InlineFilePreview, ThePlayerReadsTheFileThatWasChecked)
{
    TempTree tree;
    const QString movie = tree.path(QStringLiteral("film.mp4"));
    ASSERT_TRUE(encodeClip(movie, QStringLiteral("mjpeg")));
    const struct {
        QString path;
        InlinePreviewFace face;
        qint64 minimumMs, maximumMs;
    } cases[] = {
        { mediaFile(tree, QStringLiteral("song.mp3"), QStringLiteral("sine")), InlinePreviewFace::audio, 350, 600 },
        { movie, InlinePreviewFace::video, 900, 1200 },
    };
    const QString playlist
        = tree.writeFile(QStringLiteral("playlist"), "#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:9/receipt.ts\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        InlineFilePreview preview;
        preview.show();
        showChecked(preview, FileItem::local(c.path));
        EXPECT_EQ(preview.face(), c.face);
        ASSERT_NE(preview.player(), nullptr);
        const QString checked = c.path + QStringLiteral(".checked");
        ASSERT_EQ(::link(QFile::encodeName(c.path).constData(), QFile::encodeName(checked).constData()), 0);
        ASSERT_TRUE(QFile::copy(playlist, c.path + QStringLiteral(".new")));
        ASSERT_EQ(::rename(QFile::encodeName(c.path + QStringLiteral(".new")).constData(),
                      QFile::encodeName(c.path).constData()),
            0);

        EXPECT_TRUE(isSameFile(preview.player()->source().toLocalFile(), checked));
        ASSERT_TRUE(waitUntil([&] { return preview.player()->mediaStatus() == QMediaPlayer::LoadedMedia; }));
        EXPECT_GE(preview.player()->duration(), c.minimumMs);
        EXPECT_LE(preview.player()->duration(), c.maximumMs);
        preview.player()->play();
        EXPECT_TRUE(waitUntil([&] { return preview.player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
        EXPECT_GE(preview.player()->position(), c.minimumMs);
    }
}

// An answer for an earlier item never builds a player for the current one.
TEST(InlineFilePreview, AnEarlierItemsCheckIsDropped)
{
    TempTree tree;
    InlineFilePreview preview;
    QSignalSpy checked(&preview, &InlineFilePreview::mediaChecked);
    preview.setItem(FileItem::local(clip(tree, QStringLiteral("first.mp4"))));
    const FileItem fake = FileItem::local(tree.writeFile(QStringLiteral("second.mp4"), "#EXTM3U\n"));
    preview.setItem(fake);
    ASSERT_TRUE(checked.wait(10000));
    detachedWorkPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(preview.player(), nullptr);
    EXPECT_EQ(preview.unavailableText(), QStringLiteral("Preview unavailable."));
}

// The machine has no decoder for H.264 (the GStreamer plugins installed here do not decode it):
// a real container the player cannot play says so instead of a black box with a button that
// "plays" it. A Motion JPEG clip plays and keeps its button.
TEST(InlineFilePreview, AFileThatCannotBePlayedHereSaysSo)
{
    TempTree tree;
    const QString h264 = tree.path(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(encodeClip(h264, QStringLiteral("libx264")));
    const QString mjpeg = tree.path(QStringLiteral("camera.mov"));
    ASSERT_TRUE(encodeClip(mjpeg, QStringLiteral("mjpeg")));
    {
        InlineFilePreview preview;
        preview.resize(300, 240);
        preview.show();
        showChecked(preview, FileItem::local(h264));
        ASSERT_NE(preview.player(), nullptr);
        EXPECT_TRUE(waitUntil(
            [&] { return shownTexts(preview).contains(QStringLiteral("This video cannot be played here.")); }, 10000))
            << shownTexts(preview).join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(preview.player(), nullptr);
        EXPECT_TRUE(shownButtons(preview).isEmpty()) << shownButtons(preview).join(QLatin1Char(' ')).toStdString();
    }

    InlineFilePreview preview;
    preview.show();
    showChecked(preview, FileItem::local(mjpeg));
    ASSERT_NE(preview.player(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return preview.player()->mediaStatus() == QMediaPlayer::LoadedMedia; }, 10000));
    EXPECT_EQ(shownButtons(preview), QStringList { QStringLiteral("Play") });
}

// Pictures, PDFs and every file on a server get the thumbnail face: a local picture shows its
// thumbnail, a remote one the placeholder, and each new item has its own request.
TEST(InlineFilePreview, ThumbnailFaceShowsThePictureOfTheItem)
{
    TempTree tree;
    const QString wide = tree.path(QStringLiteral("wide.png"));
    ASSERT_TRUE(PhotoFixtures::writePicture(wide, { 800, 400 }, "png"));
    InlineFilePreview preview;
    preview.resize(222, 200);
    preview.show();

    preview.setItem(FileItem::local(wide));
    ASSERT_EQ(preview.face(), InlinePreviewFace::thumbnail);
    FilePreviewThumbnail *local = preview.thumbnailView();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->item()->url(), QUrl::fromLocalFile(wide));
    QSignalSpy arrived(local, &FilePreviewThumbnail::thumbnailChanged);
    ASSERT_TRUE(arrived.wait());
    EXPECT_EQ(local->thumbnail().size(), QSize(240, 120));
    const QColor shown = local->grab().toImage().pixelColor(local->width() / 2, local->height() / 2);
    EXPECT_EQ(shown, QColor(Qt::darkCyan));

    // The same picture on a server: the service refuses remote files, the placeholder stays.
    QUrl remote(QStringLiteral("sftp://user@127.0.0.1:2222/home/u/wide.png"));
    preview.setItem(
        FileItem::remote(remote, QStringLiteral("wide.png"), false, false, 10, QDateTime::currentDateTimeUtc(), 0644));
    ASSERT_EQ(preview.face(), InlinePreviewFace::thumbnail);
    FilePreviewThumbnail *onServer = preview.thumbnailView();
    ASSERT_NE(onServer, nullptr);
    EXPECT_EQ(onServer->item()->url(), remote);
    ASSERT_TRUE(waitUntil([&] { return onServer->requestsInFlight() == 0; }));
    EXPECT_TRUE(onServer->thumbnail().isNull());

    // A text file leaves the thumbnail face, and its view goes.
    preview.setItem(FileItem::local(tree.writeFile(QStringLiteral("notes.txt"), "n")));
    EXPECT_EQ(preview.thumbnailView(), nullptr);
}

} // namespace
