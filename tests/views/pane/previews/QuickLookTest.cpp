/*
 * Writes files into a temporary tree, has a controller show them in a real preview window, and
 * checks the face, message and pixels that come of each. Most tests go through one helper, which
 * shows a single file, waits for the window to paint and hands back the content the window holds.
 * The byte builders at the top make PNG and WAV data in memory, so that cut or oversized variants
 * can be derived on the spot. The pane tests start from a selection instead and use the
 * process-wide controller; its panel provider captures the fixture, so it has to be cleared before
 * the fixture's window is destroyed.
 */
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "pane/opening/QuickLookController.h"
#include "platform/DownloadMark.h"
#include "remote/RemoteTestSupport.h"
#include "support/HeifFixtures.h"
#include "support/LocalHTTPServer.h"
#include "views/pane/previews/QuickLookWindow.h"

#include "pane/gallery/GalleryFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtEndian>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Lays out one PNG chunk: length, type, data, checksum. The length counts the data alone while the
// checksum covers type and data, so an empty IEND chunk is 12 bytes long with a length of 0.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    // PNG numbers are big-endian. Each cast keeps the low eight bits of the shifted value, so 13
    // is written as 00 00 00 0D.
    chunk.append(char(data.size() >> 24))
        .append(char(data.size() >> 16))
        .append(char(data.size() >> 8))
        .append(char(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk.append(typed);
    // CRC-32 computed bit by bit, without a table: the register starts with all bits set and is
    // inverted once more at the end, as PNG requires.
    quint32 crc = 0xffffffffu;
    for (const char byte : typed) {
        crc ^= quint8(byte);
        // Subtracting the lowest bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in only when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return chunk;
}

// A PNG that claims `side` × `side` pixels and holds none of them.
QByteArray hugePngHeader(quint32 side)
{
    // An IHDR chunk holds exactly 13 bytes: width at 0, height at 4, then five single bytes. The
    // last three stay zero, which means the standard compression and filtering and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(side, header.data());
    qToBigEndian(side, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // The signature is given its length of 8 explicitly. The checksums are computed as for a real
    // picture, so it is the claimed size and the pixel data that are wrong, not the chunk framing.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(64, '\0'))
        + pngChunk("IEND", {});
}

// Encodes a picture of one colour without touching the disk. The buffer writes straight into
// `bytes`, which is declared first and so outlives it.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One second of 16-bit mono silence.
QByteArray wavOfSilence()
{
    // 8000 samples of two bytes each make 16000 bytes for the one second.
    const quint32 rate = 8000, dataBytes = rate * 2;
    QByteArray wav("RIFF");
    // WAV numbers are little-endian whatever the host's own order, so they are converted into a
    // small array before they are appended.
    const auto le32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto le16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36. With 16000 data bytes it is 16036, and the whole
    // file has 16044.
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    // The format chunk's 16 bytes follow: PCM, one channel, the sample rate, bytes per second
    // (16000), bytes per sample frame (2) and bits per sample. The last three must agree with each
    // other.
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(dataBytes);
    wav.append(QByteArray(dataBytes, '\0'));
    return wav;
}

// Whether a descriptor of this process is open on the file at `path`.
bool isOpenHere(const QString &path)
{
    // Linux lists the open descriptors of the calling process here, each as a link to what it is
    // open on.
    const QString descriptors = QStringLiteral("/proc/self/fd");
    // Links to sockets and pipes lead to no path that exists, and QDir counts such links as system
    // entries.
    for (const QString &name : QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (isSameFile(descriptors + QLatin1Char('/') + name, path))
            return true;
    }
    return false;
}

// Gives each test its own controller and window, so the list shown by one test is not seen by the
// next.
class QuickLookTest : public ::testing::Test {
protected:
    QuickLookTest()
    {
        // Set in the constructor's body, when the window already exists. Without a provider `show`
        // would keep no list and open nothing.
        controller.setPanelProvider([this] { return &window; });
    }
    // Clears the shared controller, not the fixture's own, which goes away with the fixture. A
    // pane test installs a provider capturing this object there, and a failed ASSERT leaves that
    // test before its own clean-up.
    ~QuickLookTest() override { QuickLookController::shared().setPanelProvider({}); }

    // Shows one file and waits until its face is painted.
    const PreviewContent &preview(const QString &path)
    {
        // The spy's `wait` counts only signals that arrive after it is called, so the paint has to
        // come from the event loop and not from within `show`. A timeout is recorded as a failure,
        // but the content is still returned.
        QSignalSpy painted(&window, &QuickLookWindow::previewPainted);
        controller.show({ QUrl::fromLocalFile(path) });
        EXPECT_TRUE(painted.wait(20000)) << path.toStdString();
        // A reference to what the window holds, not a snapshot: read it before previewing the next
        // file.
        return window.content();
    }

    TempTree tree;
    // Must stay above the window, which is built on it. Members are destroyed in reverse order, so
    // the window goes first.
    QuickLookController controller;
    QuickLookWindow window { controller };
};

// Follows one list through opening, closing and replacement. `toggle` opens a closed panel and
// closes an open one, while `show` replaces the list and opens it.
TEST_F(QuickLookTest, TheControllerServesTheListLastShown)
{
    EXPECT_EQ(controller.urlCount(), 0);
    const QList<QUrl> three { QUrl::fromLocalFile(tree.writeFile(QStringLiteral("1.txt"), "1")),
        QUrl::fromLocalFile(tree.writeFile(QStringLiteral("2.txt"), "2")),
        QUrl::fromLocalFile(tree.writeFile(QStringLiteral("3.txt"), "3")) };
    // An empty list does not open the window.
    controller.show({});
    EXPECT_FALSE(window.isVisible());
    controller.toggle(three);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(controller.urlCount(), 3);
    EXPECT_EQ(controller.previewItem(2), three.at(2));
    // Three items have the indexes 0 to 2; one past the end gives an empty URL.
    EXPECT_EQ(controller.previewItem(3), QUrl());
    controller.toggle(three);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(controller.urlCount(), 3); // closing keeps the list
    controller.show({ three.at(1) });
    EXPECT_EQ(controller.urls(), QList<QUrl> { three.at(1) });
    EXPECT_TRUE(window.isVisible());

    // Without a panel nothing is installed.
    QuickLookController withoutPanel;
    withoutPanel.show(three);
    EXPECT_EQ(withoutPanel.urlCount(), 0);
}

// It opens over the window it was asked from and inside the screen's available area, its frame
// included, even over a window near the screen's corner; a large picture does not hold it at the
// size it first had, so the user can make it smaller.
TEST_F(QuickLookTest, ItOpensOverTheActiveWindowInsideTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    // The window is asked to reach about 200 pixels past the right and the bottom edge. Its centre
    // is then some 150 pixels from the right edge and 50 from the bottom, so a preview centred
    // there and larger than 300 × 100 has to be moved into the corner.
    main.setGeometry(available.right() - 500, available.bottom() - 300, 700, 500);
    main.show();
    main.activateWindow();
    // The preview is placed over the active window, so activation must have arrived before
    // anything is shown.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &main; }));
    const QString photo = tree.path(QStringLiteral("large.png"));
    ASSERT_TRUE(GalleryFixtures::fourColours(3000, 2000).save(photo));
    EXPECT_EQ(preview(photo).face, PreviewFace::image);
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    // Centred over the window, then moved only as far as the area asks.
    EXPECT_EQ(window.frameGeometry().bottomRight(), available.bottomRight());

    // A widget cannot be resized below its minimum size, so getting exactly 420 × 300 shows that
    // the 3000 × 2000 picture imposes none that is larger.
    window.resize(420, 300);
    EXPECT_EQ(window.size(), QSize(420, 300));
    window.hide();
}

TEST_F(QuickLookTest, EachKindOfFileGetsItsFaceAndBadFilesAMessage)
{
    window.resize(800, 600);
    const PreviewContent &png = preview(tree.writeFile(QStringLiteral("red.png"), pngOf({ 2400, 1200 }, Qt::red)));
    EXPECT_EQ(png.face, PreviewFace::image);
    EXPECT_EQ(png.imageSize, QSize(2400, 1200));
    // 2400 × 1200 fitted into 800 × 600 is at most 800 × 400, while `imageSize` goes on telling
    // the size of the file's own picture.
    EXPECT_LE(png.image.width(), 800); // scaled to the window, off the GUI thread
    EXPECT_EQ(png.image.pixelColor(10, 10), QColor(Qt::red));

    QByteArray text(5 * 1024 * 1024, 'x');
    // Breaks the 5 MiB into lines of 99 letters, with a newline as every hundredth byte, instead
    // of one enormous line.
    for (qsizetype i = 99; i < text.size(); i += 100)
        text[i] = '\n';
    const PreviewContent &large = preview(tree.writeFile(QStringLiteral("large.log"), text));
    EXPECT_EQ(large.face, PreviewFace::text);
    // The text is plain ASCII, so its size in characters is also the number of bytes kept.
    EXPECT_EQ(large.text.size(), textPreviewLimit);
    EXPECT_TRUE(large.truncated);

    // HTML is text: nothing in it runs or is fetched.
    const PreviewContent &html = preview(tree.writeFile(
        QStringLiteral("page.html"), "<html><img src=\"http://127.0.0.1:9/x.png\"><script>alert(1)</script></html>"));
    EXPECT_EQ(html.face, PreviewFace::text);
    EXPECT_TRUE(html.text.contains(QStringLiteral("<script>")));

    const QString pdf = tree.path(QStringLiteral("report.pdf"));
    {
        // The inner scope matters: leaving it destroys the painter and then the writer, which
        // completes the PDF before it is previewed.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Quarterly report"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page two"));
    }
    EXPECT_EQ(preview(pdf).face, PreviewFace::pdf);
    EXPECT_EQ(window.pdfPageCount(), 2);

    EXPECT_EQ(preview(tree.writeFile(QStringLiteral("silence.wav"), wavOfSilence())).face, PreviewFace::media);

    const QByteArray whole = pngOf({ 300, 300 }, Qt::blue);
    // Half a PNG may still give a partial picture or may be refused. Either is accepted, but a
    // face other than the image without a message is not.
    const PreviewContent &truncated = preview(tree.writeFile(QStringLiteral("cut.png"), whole.left(whole.size() / 2)));
    EXPECT_TRUE(truncated.face == PreviewFace::image || !truncated.message.isEmpty());

    // At four bytes a pixel, 40000 × 40000 would take 6.4 GB, so the file has to end in a message
    // instead of a picture.
    const PreviewContent &huge = preview(tree.writeFile(QStringLiteral("huge.png"), hugePngHeader(40000)));
    EXPECT_EQ(huge.face, PreviewFace::info);
    EXPECT_TRUE(huge.message.startsWith(QStringLiteral("The picture could not be shown: ")))
        << huge.message.toStdString();
    EXPECT_EQ(huge.item.name, QStringLiteral("huge.png"));

    // The length of 4 is needed because the first byte is zero and would otherwise end the string
    // at once. A file of no known kind is not an error: it gets the information face with no
    // message.
    const PreviewContent &other
        = preview(tree.writeFile(QStringLiteral("data.bin"), QByteArray("\x00\x01\x02\xff", 4)));
    EXPECT_EQ(other.face, PreviewFace::info);
    EXPECT_TRUE(other.message.isEmpty());
}

// A phone's photo shows upright, scaled to the window; a damaged or oversized one shows why not.
TEST_F(QuickLookTest, AHEICPhotoShowsUprightAndAHostileOneItsReason)
{
    window.resize(800, 600);
    const QString photo = tree.path(QStringLiteral("IMG_0006.HEIC"));
    ASSERT_TRUE(HeifFixtures::encode(photo, GalleryFixtures::fourColours(1600, 800), 6));
    const PreviewContent &shown = preview(photo);
    EXPECT_EQ(shown.face, PreviewFace::image);
    // The 1600 × 800 source is reported as 800 × 1600, so the turn is already counted in
    // `imageSize`. Fitted to a height of 600, it is at most 300 wide.
    EXPECT_EQ(shown.imageSize, QSize(800, 1600));
    EXPECT_LE(shown.image.height(), 600);
    // The sizes would be the same for a quarter turn either way; only the order of the colours
    // tells which way the picture was turned.
    EXPECT_EQ(GalleryFixtures::quadrants(shown.image),
        QList<QColor>(
            { GalleryFixtures::blue, GalleryFixtures::red, GalleryFixtures::yellow, GalleryFixtures::green }));

    const QByteArray bytes = tree.read(QStringLiteral("IMG_0006.HEIC"));
    // Both cases are made from the photo that has just been shown, so the refusal comes from the
    // cut or from the declared 16000 × 16000, which is 256 million pixels.
    const std::pair<QByteArray, const char *> hostile[] = {
        { bytes.left(bytes.size() / 2), "The picture could not be shown: the file is damaged or not a picture" },
        { HeifFixtures::withDeclaredSize(bytes, { 16000, 16000 }),
            "The picture could not be shown: the picture is too large" },
    };
    for (const auto &[contents, message] : hostile) {
        // Both cases are written to the same path, so the second message also shows that the first
        // result is not reused for it.
        const PreviewContent &refused = preview(tree.writeFile(QStringLiteral("hostile.heic"), contents));
        EXPECT_EQ(refused.face, PreviewFace::info);
        EXPECT_EQ(refused.message, QLatin1String(message));
        EXPECT_EQ(refused.item.name, QStringLiteral("hostile.heic"));
    }
}

// Nothing stops a drawing once it is drawing: drawings are drawn in a child process ended at the
// time limit, and one that takes longer shows its icon and says why, also under a picture's name.
TEST_F(QuickLookTest, ADrawingThatTakesTooLongShowsItsIcon)
{
    window.resize(800, 600);
    const PreviewContent &logo = preview(tree.writeFile(QStringLiteral("logo.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><rect width='200' height='100' "
        "fill='#ff0000'/><text x='10' y='50'>Logo</text></svg>"));
    EXPECT_EQ(logo.face, PreviewFace::image) << logo.message.toStdString();
    EXPECT_EQ(logo.imageSize, QSize(200, 100));
    // A picture smaller than the window keeps its own size; it is not enlarged to 800 × 600.
    EXPECT_EQ(logo.image.size(), QSize(200, 100));
    // Near the bottom right corner, away from the text that starts at x = 10.
    EXPECT_EQ(logo.image.pixelColor(195, 95), QColor(Qt::red));

    for (const char *name : { "strokes.svg", "strokes.png" }) {
        SCOPED_TRACE(name);
        const QString path = tree.writeFile(QLatin1String(name), drawingSlowToDraw());
        QElapsedTimer clock;
        clock.start();
        const PreviewContent &slow = preview(path);
        // The lower bound shows that the time limit ended the drawing and not an earlier error.
        // The upper one allows 8 seconds for everything around it and stays below the 20 seconds
        // that `preview` waits.
        EXPECT_GE(clock.elapsed(), 10000);
        EXPECT_LT(clock.elapsed(), 10000 + 8000);
        EXPECT_EQ(slow.face, PreviewFace::info);
        EXPECT_EQ(slow.message.toStdString(), "The picture could not be shown: it takes too long to draw");
        EXPECT_EQ(slow.item.name, QLatin1String(name));
    }
}

// The player finds a file's format by its contents and would fetch what a playlist names: only a
// file that starts as a known container reaches it; others get the information face.
TEST_F(QuickLookTest, OnlyAKnownContainerReachesThePlayer)
{
    LocalHTTPServer server;
    // The playlist names an address on the test's own server, so a player that followed it would
    // show up in the request count.
    const QByteArray playlist
        = "#EXTM3U\n#EXTINF:10,\n" + server.url(QStringLiteral("/receipt.ts")).toEncoded() + "\n#EXT-X-ENDLIST\n";
    const struct {
        const char *name;
        QByteArray contents;
    } fakes[] = {
        { "holiday.mp4", playlist },
        { "song.mp3", playlist },
        { "clip.webm", playlist },
        // The player skips a tag and reads what follows it.
        { "tagged.mp3", id3v2Tag(QByteArray(100, '\0')) + playlist },
    };
    for (const auto &[name, contents] : fakes) {
        SCOPED_TRACE(name);
        const PreviewContent &fake = preview(tree.writeFile(QLatin1String(name), contents));
        EXPECT_EQ(fake.face, PreviewFace::info);
        EXPECT_EQ(fake.message.toStdString(),
            "This file cannot be played: its contents are not a known audio or video format");
        // Checks the players that exist; having none at all passes too.
        for (const QMediaPlayer *player : window.findChildren<QMediaPlayer *>())
            EXPECT_TRUE(player->source().isEmpty());
    }
    EXPECT_EQ(server.requestCount(), 0);

    const QString real = tree.path(QStringLiteral("real.mp4"));
    // `execute` returns the program's exit code, or a negative number when it could not be started
    // or crashed, so a machine without ffmpeg fails here and not in the checks below.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"),
                  { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"),
                      QStringLiteral("0.4"), real }),
        0);
    EXPECT_EQ(preview(real).face, PreviewFace::media);
    const QList<QMediaPlayer *> players = window.findChildren<QMediaPlayer *>();
    ASSERT_EQ(players.size(), 1);
    // Compared as files and not as strings, because the player's source need not be spelled like
    // the path that was previewed.
    EXPECT_TRUE(isSameFile(players.constFirst()->source().toLocalFile(), real));
}

// The player reads the very file whose first bytes were checked: a playlist put at the path since
// never reaches it, and the film made by ffmpeg loads, lasts as long as it was made to and plays
// to its end.
TEST_F(QuickLookTest, ThePlayerReadsTheFileThatWasChecked)
{
    const QString film = tree.path(QStringLiteral("film.mp4"));
    // One second at ten frames a second, so a frame lasts 100 ms. The checks on duration and
    // position below allow one frame less than the full second.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"),
                  { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"),
                      QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"), film }),
        0);
    window.show();
    EXPECT_EQ(preview(film).face, PreviewFace::media);
    const QList<QMediaPlayer *> players = window.findChildren<QMediaPlayer *>();
    ASSERT_EQ(players.size(), 1);
    QMediaPlayer &player = *players.constFirst();
    const QString checked = tree.path(QStringLiteral("film.checked"));
    // A hard link gives the checked film a second name. The rename below takes its first name
    // away, and without the link there would be no path left to compare with.
    ASSERT_EQ(::link(QFile::encodeName(film).constData(), QFile::encodeName(checked).constData()), 0);
    const QString playlist
        = tree.writeFile(QStringLiteral("playlist"), "#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:9/receipt.ts\n");
    // Replaces the directory entry, not the film's contents: the path now leads to the playlist,
    // while the film lives on under its second name.
    ASSERT_EQ(::rename(QFile::encodeName(playlist).constData(), QFile::encodeName(film).constData()), 0);

    // This holds only if the source is tied to the file that was opened; a source naming the
    // original path would now lead to the playlist.
    EXPECT_TRUE(isSameFile(player.source().toLocalFile(), checked));
    // The duration can be relied on only once the media has loaded.
    ASSERT_TRUE(waitUntil([&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; }));
    EXPECT_GE(player.duration(), 900);
    EXPECT_LE(player.duration(), 1200);
    player.play();
    EXPECT_TRUE(waitUntil([&] { return player.mediaStatus() == QMediaPlayer::EndOfMedia; }));
    EXPECT_GE(player.position(), 900);

    // Once the window shows another file, nothing holds the film open any more.
    EXPECT_TRUE(isOpenHere(checked));
    preview(tree.writeFile(QStringLiteral("notes.txt"), "notes"));
    // The descriptor was found open just before the switch, so its absence now is due to the new
    // file. It is waited for because the release may come after the new face is painted.
    EXPECT_TRUE(waitUntil([&] { return !isOpenHere(checked); }));
}

// Covers the pane's own rules in front of the shared controller: nothing selected, a risky item
// among others, and one harmless file asked for twice.
TEST_F(QuickLookTest, APaneRefusesRiskyItemsAndTogglesLocalOnes)
{
    PaneViewModel pane;
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "notes");
    const QString script = tree.writeFile(QStringLiteral("install.sh"), "#!/bin/sh\n");
    ASSERT_TRUE(markDownloaded(script));
    pane.navigate(QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2; }));
    // The shared controller, as the pane uses it, shows this test's window.
    QuickLookController::shared().setPanelProvider([this] { return &window; });

    pane.quickLookSelection(); // nothing selected: nothing happens
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(pane.errorMessage(), std::nullopt);

    // One risky item refuses the whole selection: `notes.txt` is not shown on its own either.
    pane.setSelection({ QUrl::fromLocalFile(notes), QUrl::fromLocalFile(script) });
    pane.quickLookSelection();
    EXPECT_EQ(pane.errorMessage(),
        QStringLiteral("Quick Look is disabled for install.sh because it is a potentially risky file. Use the file "
                       "details to review the warning before opening it."));
    EXPECT_FALSE(window.isVisible());

    pane.setSelection({ QUrl::fromLocalFile(notes) });
    pane.quickLookSelection();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QuickLookController::shared().urls(), QList<QUrl> { QUrl::fromLocalFile(notes) });
    // The same request again closes the window, since the pane toggles.
    pane.quickLookSelection();
    EXPECT_FALSE(window.isVisible());
    QuickLookController::shared().setPanelProvider({});
}

// Uses the shared controller because that is the one a pane talks to. It outlives every fixture,
// so the destructor takes the provider back while the window it returns still exists, even after a
// failed ASSERT.
class RemoteQuickLookTest : public RemoteFolderTest {
protected:
    ~RemoteQuickLookTest() override { controller.setPanelProvider({}); }

    TempTree tree;
    QuickLookController &controller = QuickLookController::shared();
    QuickLookWindow window { controller };
};

TEST_F(RemoteQuickLookTest, RemoteItemsAreDownloadedOneByOneThenShown)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ QStringLiteral("folder") }, { QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt") });
    controller.setPanelProvider([this] { return &window; });
    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    pane.navigate(at(""));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 4; }, 30000));
    pane.setSelection({ at(QStringLiteral("1.txt")), at(QStringLiteral("2.txt")), at(QStringLiteral("3.txt")),
        at(QStringLiteral("folder")) });
    // Removed after the pane has listed it, so the item can still be selected but its download
    // fails.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/2.txt")));

    pane.quickLookSelection();
    // The operation is already running when the call returns, which is what lets the second
    // request below be refused.
    ASSERT_TRUE(ProgressCenter::shared().isRunning());
    EXPECT_EQ(ProgressCenter::shared().labelText(), QStringLiteral("Preparing remote preview…"));
    pane.quickLookSelection(); // a second request meanwhile
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Wait for the current file operation to finish."));

    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }, 30000));
    const FileOperationActivity &activity = ProgressCenter::shared().activities().first();
    EXPECT_EQ(activity.title, QStringLiteral("Preparing remote preview…"));
    EXPECT_EQ(activity.completionMessage, QStringLiteral("Remote preview ready"));
    // Of four selected items two arrive, one fails and the folder is neither: 2 + 1 + 1 = 4.
    EXPECT_EQ(activity.succeededCount, 2);
    EXPECT_EQ(activity.failedCount, 1);
    EXPECT_EQ(activity.totalCount, 4); // the folder counts in the total, and neither way
    ASSERT_TRUE(pane.errorMessage());
    EXPECT_TRUE(pane.errorMessage()->startsWith(QStringLiteral("2.txt: "))) << pane.errorMessage()->toStdString();

    EXPECT_TRUE(window.isVisible());
    // The failed item leaves no gap and the order is kept, so index 1 is `3.txt`.
    ASSERT_EQ(controller.urlCount(), 2);
    // Each remote file's text is its own name, which tells which one a local copy came from.
    EXPECT_EQ(readTestFile(controller.previewItem(0).toLocalFile()), "1.txt");
    EXPECT_EQ(readTestFile(controller.previewItem(1).toLocalFile()), "3.txt");
    controller.setPanelProvider({});
}

// The manager goes between two downloads: the next item fails instead of reaching for it, and
// what came down before is shown.
TEST_F(RemoteQuickLookTest, AManagerGoneBetweenTwoDownloadsFailsTheRest)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({}, { QStringLiteral("1.txt"), QStringLiteral("2.txt") });
    controller.setPanelProvider([this] { return &window; });
    auto pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
    pane->navigate(at(""));
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 2; }, 30000));
    pane->setSelection({ at(QStringLiteral("1.txt")), at(QStringLiteral("2.txt")) });
    // The progress centre is shared and outlives the test. Tying the connection to this object
    // ends it with the test, so later progress cannot run the lambda.
    QObject context;
    // The detail naming `2.txt` marks the moment when the first file is down and the second is
    // about to start. Should the signal come again with the same detail, resetting an empty
    // pointer does nothing.
    QObject::connect(&ProgressCenter::shared(), &ProgressCenter::changed, &context, [&] {
        if (ProgressCenter::shared().detail() == QStringLiteral("2.txt"))
            manager.reset();
    });

    pane->quickLookSelection();
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }, 30000));
    // Confirms that the manager really went during the operation; the counts below depend on it.
    EXPECT_FALSE(manager);
    const FileOperationActivity &activity = ProgressCenter::shared().activities().first();
    EXPECT_EQ(activity.title, QStringLiteral("Preparing remote preview…"));
    EXPECT_EQ(activity.succeededCount, 1);
    EXPECT_EQ(activity.failedCount, 1);
    EXPECT_EQ(pane->errorMessage(), QStringLiteral("2.txt: The operation was cancelled."));
    ASSERT_EQ(controller.urlCount(), 1);
    EXPECT_EQ(readTestFile(controller.previewItem(0).toLocalFile()), "1.txt");
    controller.setPanelProvider({});
}

} // namespace

// Calls the loader directly on another thread first, then goes through the window, so loading and
// showing are checked separately.
TEST_F(QuickLookTest, APDFIsOpenedWhereTheFileIsReadAndShownOnTheWindowsThread)
{
    const QString pdf = tree.path(QStringLiteral("manual.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 0; page < 3; ++page) {
            // A new writer already has its first page, so only the second and third need a page
            // break: two breaks make three pages.
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
        }
    }
    // Has the opening marker of a PDF and nothing a document could be built from, so it is taken
    // for one and then fails to open.
    const QString damaged = tree.writeFile(QStringLiteral("damaged.pdf"), "%PDF-1.4\nnothing more");
    // Read on a worker, as the window reads it.
    const auto readElsewhere = [](const QString &path) {
        PreviewContent content;
        // The calling thread blocks in `join`, so the loader must finish without help from its
        // event loop. The join also makes it correct to read `content` afterwards without a lock.
        std::thread reader([&] { content = loadPreviewContent(path, QSize(800, 600)); });
        reader.join();
        return content;
    };

    const PreviewContent opened = readElsewhere(pdf);
    EXPECT_EQ(opened.face, PreviewFace::pdf);
    ASSERT_TRUE(opened.pdf);
    EXPECT_EQ(opened.pdf->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(opened.pdf->pageCount(), 3);
    // A QObject belongs to the thread that created it until it is moved. The window uses the
    // document on the application's thread, so it must belong there by the time the loader
    // returns.
    EXPECT_EQ(opened.pdf->thread(), QCoreApplication::instance()->thread());

    const PreviewContent refused = readElsewhere(damaged);
    EXPECT_EQ(refused.face, PreviewFace::info);
    EXPECT_FALSE(refused.pdf);
    EXPECT_EQ(refused.message, QStringLiteral("The PDF document could not be opened."));

    // The window shows the document it was given.
    EXPECT_EQ(preview(pdf).face, PreviewFace::pdf);
    EXPECT_EQ(window.pdfPageCount(), 3);
    EXPECT_EQ(preview(damaged).face, PreviewFace::info);
    // The three pages of the document shown before must not remain behind the message.
    EXPECT_EQ(window.pdfPageCount(), 0);
}
