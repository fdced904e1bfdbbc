#include "platform/PathNames.h"

#include <gtest/gtest.h>

TEST(PathNames, ExtensionNeedsADotInsideTheName)
{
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
    EXPECT_EQ(PathNames::lastComponent(u"/"), QStringLiteral("/"));
    EXPECT_EQ(PathNames::parent(u"/a/b"), QStringLiteral("/a"));
    EXPECT_EQ(PathNames::parent(u"/a/b/"), QStringLiteral("/a"));
    EXPECT_EQ(PathNames::parent(u"/a"), QStringLiteral("/"));
    EXPECT_EQ(PathNames::parent(u"/"), QStringLiteral("/"));
}

TEST(PathNames, SingleComponentsAndChildren)
{
    for (const QString &name : { QStringLiteral("a"), QStringLiteral(" a "), QStringLiteral(".a"), QStringLiteral("...") })
        EXPECT_TRUE(PathNames::isSingleComponent(name)) << name.toStdString();
    for (const QString &name : { QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
             QStringLiteral("/"), QStringLiteral("a") + QChar(u'\0') })
        EXPECT_FALSE(PathNames::isSingleComponent(name)) << name.toStdString();
    EXPECT_EQ(PathNames::child(u"/a", u"b"), QStringLiteral("/a/b"));
    EXPECT_EQ(PathNames::child(u"/a/", u"b"), QStringLiteral("/a/b"));
    EXPECT_EQ(PathNames::child(u"/", u"b"), QStringLiteral("/b"));
}
