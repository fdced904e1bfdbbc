#include "platform/DownloadMark.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/xattr.h>

TEST(DownloadMark, ReadsTheOriginAttributeThroughAFinalLink)
{
    TempTree tree;
    const QString marked = tree.writeFile(QStringLiteral("setup.run"), "#!/bin/sh\n");
    const QByteArray origin = "https://example.org/setup.run";
    ASSERT_EQ(::setxattr(QFile::encodeName(marked).constData(), DownloadMark::attributeName, origin.constData(),
                  size_t(origin.size()), 0),
        0);
    const QString plain = tree.writeFile(QStringLiteral("notes.txt"), "notes");
    tree.makeLink(QStringLiteral("link"), QStringLiteral("setup.run"));

    EXPECT_TRUE(DownloadMark::isMarked(marked));
    EXPECT_TRUE(DownloadMark::isMarked(tree.path(QStringLiteral("link"))));
    EXPECT_FALSE(DownloadMark::isMarked(plain));
    EXPECT_FALSE(DownloadMark::isMarked(tree.path(QStringLiteral("missing"))));
    EXPECT_FALSE(DownloadMark::isMarked(QString()));
}
