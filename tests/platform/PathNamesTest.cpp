/*
 * Checks the text rules for paths and the conversion between native file name bytes and QString.
 * The path tests compare results for literal strings, so no file has to exist. The name tests send
 * bytes through decode and back through encode, using Qt's own UTF-8 decoder to judge which inputs
 * must carry escapes. The last test cuts decoded names to a byte limit and measures the result by
 * encoding it again.
 */
#include "platform/PathNames.h"
#include "platform/NativeNames.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(PathNames, ExtensionNeedsADotInsideTheName)
{
    // Only the last component counts: the dot in "/home/u.d/notes" belongs to a folder and gives
    // nothing, while the trailing slash of "photo.jpeg/" is ignored. Case is kept, so "GZ" stays
    // upper case.
    const struct {
        const char *path;
        const char *extension;
    } cases[] = {
        { "report.pdf", "pdf" },
        { "archive.TAR.GZ", "GZ" },
        { "a.tar.gz", "gz" },
        { ".bashrc", "" },
        { "a.", "" },
        { "README", "" },
        { "..", "" },
        { ".config.bak", "bak" },
        { "a..b", "b" },
        { "/home/u/.hidden/notes.txt", "txt" },
        { "/home/u.d/notes", "" },
        { "/home/u/photo.jpeg/", "jpeg" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PathNames::extension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
}

TEST(PathNames, LastComponentAndParent)
{
    EXPECT_EQ(PathNames::lastComponent(u"/a/b.txt"), QStringLiteral("b.txt"));
    EXPECT_EQ(PathNames::lastComponent(u"/a/b/"), QStringLiteral("b"));
    // The root has no name to strip, so it is its own last component and, below, its own parent.
    EXPECT_EQ(PathNames::lastComponent(u"/"), QStringLiteral("/"));
    EXPECT_EQ(PathNames::parent(u"/a/b"), QStringLiteral("/a"));
    EXPECT_EQ(PathNames::parent(u"/a/b/"), QStringLiteral("/a"));
    EXPECT_EQ(PathNames::parent(u"/a"), QStringLiteral("/"));
    EXPECT_EQ(PathNames::parent(u"/"), QStringLiteral("/"));
}

TEST(PathNames, SingleComponentsAndChildren)
{
    for (const QString &name :
        { QStringLiteral("a"), QStringLiteral(" a "), QStringLiteral(".a"), QStringLiteral("...") })
        EXPECT_TRUE(PathNames::isSingleComponent(name)) << name.toStdString();
    for (const QString &name : { QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
             QStringLiteral("/"), QStringLiteral("a") + QChar(u'\0') })
        EXPECT_FALSE(PathNames::isSingleComponent(name)) << name.toStdString();
    EXPECT_EQ(PathNames::child(u"/a", u"b"), QStringLiteral("/a/b"));
    // A parent that already ends in a slash, the root included, gets no second one.
    EXPECT_EQ(PathNames::child(u"/a/", u"b"), QStringLiteral("/a/b"));
    EXPECT_EQ(PathNames::child(u"/", u"b"), QStringLiteral("/b"));
}

TEST(NativeNames, EveryByteStringComesBackWhole)
{
    // Some literals are split because a hex escape takes in every hex digit after it, and "b" is
    // one.
    const QByteArray cases[] = {
        "plain.txt", "caf\xc3\xa9", "caf\xe9", "\xff\xfe\x80",
        "a\xed\xa0\x80"
        "b", // an encoded surrogate is not UTF-8
        "\xf0\x9f\x98\x80\xff", // a pair, then a byte that needs escaping
        "\xf0\x9f\x98", // cut short
        "\xef\xbb\xbf"
        "bom",
        "\xef\xbb\xbf"
        "bom\xff",
        "\xc0\xaf", // overlong
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\xed\xb3\xbf", // the very escape of 0xFF, encoded: bytes, not an escape
    };
    for (const QByteArray &bytes : cases) {
        const QString text = NativeNames::decode(bytes);
        EXPECT_EQ(NativeNames::encode(text), bytes) << bytes.toHex().toStdString();
        // Stateless makes a sequence cut short an error instead of holding it for a next call;
        // ConvertInitialBom keeps a leading mark in the text, as decode must.
        QStringDecoder strict(
            QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = strict(bytes);
        // Ask only after the conversion to QString above, which is what runs the decoder.
        const bool valid = !strict.hasError();
        EXPECT_EQ(NativeNames::hasEscapes(text), !valid) << bytes.toHex().toStdString();
        if (valid) {
            EXPECT_EQ(text, decoded);
        }
        EXPECT_FALSE(NativeNames::hasEscapes(NativeNames::displayed(text)));
    }
    EXPECT_EQ(NativeNames::displayed(NativeNames::decode("caf\xe9.txt")), QStringLiteral("caf\uFFFD.txt"));
    EXPECT_EQ(NativeNames::decode("\xef\xbb\xbf"
                                  "a")
                  .size(),
        2)
        << "a leading byte-order mark is kept";
}

TEST(NativeNames, CutsOnCharacterBoundaries)
{
    // Four bytes in UTF-8 but two UTF-16 units: with a limit of 7, three bytes remain after the
    // first face, so the second goes whole, not by half a pair.
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    const struct {
        QString name;
        qsizetype limit;
        QString expected;
    } cases[] = {
        { QStringLiteral("abc"), 3, QStringLiteral("abc") },
        { QStringLiteral("abc"), 2, QStringLiteral("ab") },
        { QStringLiteral("a\u00e9"), 2, QStringLiteral("a") },
        { QStringLiteral("\u65e5\u65e5"), 5, QStringLiteral("\u65e5") },
        { face + face, 7, face },
        { NativeNames::decode("a\xff\xfe"), 2, NativeNames::decode("a\xff") },
    };
    for (const auto &c : cases) {
        const QString cut = NativeNames::cutToBytes(c.name, c.limit);
        EXPECT_EQ(cut, c.expected) << c.name.toStdString();
        EXPECT_LE(NativeNames::encode(cut).size(), c.limit);
    }
}
