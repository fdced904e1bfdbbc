#include "platform/MediaContainer.h"
#include "platform/UniqueFd.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

// An ID3 tag says nothing of what follows it, and the player skips it: after a tag of the size it
// states, only a known audio frame or container counts.
TEST(MediaContainer, LooksPastAnID3TagAtWhatFollows)
{
    TempTree tree;
    const QByteArray frame("\xff\xfb\x90\x64\x00\x00\x00\x00\x00\x00\x00\x00", 12); // MPEG-1 layer III
    const QByteArray playlist = "#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:9/receipt.ts\n#EXT-X-ENDLIST\n";
    const QByteArray padding(100, '\0');
    QByteArray notSevenBits = id3v2Tag(padding) + frame;
    notSevenBits[9] = char(0x80 | 100);
    const struct {
        const char *name;
        QByteArray contents;
        bool playable;
    } cases[] = {
        { "song.mp3", id3v2Tag(padding) + frame, true },
        { "untagged.mp3", frame, true },
        { "tagged.flac", id3v2Tag(padding) + QByteArray("fLaC\0\0\0\x22\x10\0\x10\0", 12), true },
        // Version 4's footer repeats the header after the tag.
        { "footer.mp3", id3v2Tag(padding, 0x10) + QByteArray("3DI\x04\x00\x10\x00\x00\x00\x64", 10) + frame, true },
        { "playlist.mp3", id3v2Tag(padding) + playlist, false },
        { "twice.mp3", id3v2Tag(padding) + id3v2Tag(padding) + frame, false },
        { "short.mp3", id3v2Tag(QByteArray(4000, '\0')).left(200) + frame, false },
        { "odd-size.mp3", notSevenBits, false },
        { "bare-playlist.mp3", playlist, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            MediaContainer::openPlayableFile(tree.writeFile(QLatin1String(c.name), c.contents)).isValid(), c.playable);
    }

    // ffmpeg tags what it writes.
    const QString encoded = tree.path(QStringLiteral("encoded.mp3"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"),
                  { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=duration=0.3"), QStringLiteral("-metadata"),
                      QStringLiteral("title=Song"), encoded }),
        0);
    ASSERT_TRUE(fileBytes(encoded).startsWith("ID3"));
    EXPECT_TRUE(MediaContainer::openPlayableFile(encoded).isValid());
}
