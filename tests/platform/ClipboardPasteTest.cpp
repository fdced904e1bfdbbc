/*
 * Fills clipboard data in the ways that other programs do and checks which single kind of paste is
 * read from it. Local files win over an image, and an image over the text of a web address; data
 * that fits none of these gives nothing. The table runs each case through both read and
 * carriesLocalFiles, which have to agree about files. The cases after it cover null data, mixed
 * lists and the exact address and bytes handed back.
 */
#include "platform/ClipboardPaste.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The buffer writes straight into the byte array, so the array holds the whole encoded picture
// once save returns.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One pixel differs from the rest, so a flipped or shifted picture would not compare equal. The
// format has no alpha channel, and the tests convert a decoded picture to it before comparing.
QImage sample()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(0, 0, QColor(250, 0, 0));
    return image;
}

} // namespace

TEST(ClipboardPaste, TakesTheFirstKindInTheOrderOfPreference)
{
    // The space is written as %20 in the encoded lists, so the files compare equal only if the
    // reader decodes the address.
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a b"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/c"));
    const QByteArray png = encoded(sample(), "PNG");
    using Kind = ClipboardPaste::Kind;
    const struct {
        const char *label;
        std::function<void(QMimeData &)> fill;
        Kind kind;
    } cases[] = {
        { "files beat an image and text",
            [&](QMimeData &d) {
                d.setUrls({ a, b });
                d.setData(QStringLiteral("image/png"), png);
                d.setText(QStringLiteral("https://example.org/x"));
            },
            Kind::files },
        { "GNOME's list alone",
            [&](QMimeData &d) {
                // This format has the operation, "cut" or "copy", on its first line and then one
                // encoded address per line.
                d.setData(
                    QStringLiteral("x-special/gnome-copied-files"), "cut\n" + a.toEncoded() + "\n" + b.toEncoded());
            },
            Kind::files },
        { "a web link in the uri-list is no file, but an address",
            [&](QMimeData &d) { d.setUrls({ QUrl(QStringLiteral("https://example.org/page")) }); }, Kind::webAddress },
        { "PNG beats text",
            [&](QMimeData &d) {
                d.setData(QStringLiteral("image/png"), png);
                d.setText(QStringLiteral("https://example.org/x"));
            },
            Kind::image },
        { "BMP is converted", [&](QMimeData &d) { d.setData(QStringLiteral("image/bmp"), encoded(sample(), "BMP")); },
            Kind::image },
        { "an in-process QImage", [&](QMimeData &d) { d.setImageData(sample()); }, Kind::image },
        { "undecodable image bytes", [&](QMimeData &d) { d.setData(QStringLiteral("image/jpeg"), "not a jpeg"); },
            Kind::nothing },
        { "https with spaces and a line end",
            [&](QMimeData &d) { d.setText(QStringLiteral("  https://127.0.0.1:8443/a.bin \n")); }, Kind::webAddress },
        { "HTTP in capitals", [&](QMimeData &d) { d.setText(QStringLiteral("HTTP://Example.org/")); },
            Kind::webAddress },
        { "another scheme", [&](QMimeData &d) { d.setText(QStringLiteral("ftp://example.org/a")); }, Kind::nothing },
        { "a path", [&](QMimeData &d) { d.setText(QStringLiteral("/home/u/file.txt")); }, Kind::nothing },
        { "plain words", [&](QMimeData &d) { d.setText(QStringLiteral("hello there")); }, Kind::nothing },
        { "an address without a host", [&](QMimeData &d) { d.setText(QStringLiteral("https:///x")); }, Kind::nothing },
    };
    for (const auto &c : cases) {
        // Fresh data for each case keeps the formats set by one from deciding the next.
        QMimeData data;
        c.fill(data);
        const ClipboardPaste paste = ClipboardPaste::read(&data);
        EXPECT_EQ(paste.kind, c.kind) << c.label;
        // The quick question must give the same answer as the full reading, also for a web link in
        // the uri-list, which is not a local file.
        EXPECT_EQ(ClipboardPaste::carriesLocalFiles(&data), c.kind == Kind::files) << c.label;
        if (paste.kind == Kind::files) {
            EXPECT_EQ(paste.files, (QList<QUrl> { a, b })) << c.label;
        }
        if (paste.kind == Kind::image) {
            // The result is PNG whatever came in, so the BMP and the in-process picture must have
            // been encoded on the way.
            EXPECT_TRUE(paste.png.startsWith("\x89PNG")) << c.label;
            // PNG loses nothing, so the decoded picture can be compared pixel by pixel with the
            // sample.
            EXPECT_EQ(QImage::fromData(paste.png).convertToFormat(QImage::Format_RGB32), sample()) << c.label;
        }
    }
    // Null data counts as an empty clipboard and must not be dereferenced.
    EXPECT_EQ(ClipboardPaste::read(nullptr).kind, Kind::nothing);
    EXPECT_FALSE(ClipboardPaste::carriesLocalFiles(nullptr));

    // A local file after a comment and a web link still counts; GNOME's "copy" line is no file.
    QMimeData mixed;
    // In a uri-list, lines end in CRLF and those that begin with # are comments. Here just the
    // third line names a local file.
    mixed.setData(QStringLiteral("text/uri-list"), "# dragged\r\nhttps://example.org/x\r\n" + b.toEncoded() + "\r\n");
    EXPECT_TRUE(ClipboardPaste::carriesLocalFiles(&mixed));
    EXPECT_EQ(ClipboardPaste::localFiles(&mixed), QList<QUrl> { b });
    QMimeData webAndGnome;
    webAndGnome.setUrls({ QUrl(QStringLiteral("https://example.org/x")) });
    webAndGnome.setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + a.toEncoded());
    // The uri-list holds no local file, but that must not end the search: the path stands in the
    // other format.
    EXPECT_TRUE(ClipboardPaste::carriesLocalFiles(&webAndGnome));
    QMimeData gnomeWord;
    gnomeWord.setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nhttps://example.org/x");
    EXPECT_FALSE(ClipboardPaste::carriesLocalFiles(&gnomeWord));

    QMimeData text;
    text.setText(QStringLiteral("  https://127.0.0.1:8443/a.bin \n"));
    // The blanks and the line end around the text are gone from the address, while its port and
    // path are kept.
    EXPECT_EQ(ClipboardPaste::read(&text).address, QUrl(QStringLiteral("https://127.0.0.1:8443/a.bin")));
    // PNG bytes are taken as they are, not decoded and encoded again.
    QMimeData asIs;
    // Decoding and encoding again would drop the bytes after the picture's end, so finding them in
    // the result shows that the data was passed through.
    asIs.setData(QStringLiteral("image/png"), png + "trailing");
    EXPECT_EQ(ClipboardPaste::read(&asIs).png, png + "trailing");
}
