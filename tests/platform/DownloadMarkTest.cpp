/*
 * Sets the origin attribute on one file and checks that it is found by path, through a link, and
 * by name from an open folder, while unmarked, missing and empty paths count as not marked.
 */
#include "platform/DownloadMark.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

TEST(DownloadMark, ReadsTheOriginAttributeThroughAFinalLink)
{
    TempTree tree;
    const QString marked = tree.writeFile(QStringLiteral("setup.run"), "#!/bin/sh\n");
    const QByteArray origin = "https://example.org/setup.run";
    // The size leaves out the terminating zero. The test stops here if the file system takes no
    // such attribute, since the later answers would then mean nothing.
    ASSERT_EQ(::setxattr(QFile::encodeName(marked).constData(), DownloadMark::attributeName, origin.constData(),
                  size_t(origin.size()), 0),
        0);
    const QString plain = tree.writeFile(QStringLiteral("notes.txt"), "notes");
    // The target is relative, so it is resolved from the folder that holds the link.
    tree.makeLink(QStringLiteral("link"), QStringLiteral("setup.run"));

    EXPECT_TRUE(DownloadMark::isMarked(marked));
    EXPECT_TRUE(DownloadMark::isMarked(tree.path(QStringLiteral("link"))));
    EXPECT_FALSE(DownloadMark::isMarked(plain));
    EXPECT_FALSE(DownloadMark::isMarked(tree.path(QStringLiteral("missing"))));
    EXPECT_FALSE(DownloadMark::isMarked(QString()));

    // The same answers for entries looked up from their open folder.
    const int folder = ::open(QFile::encodeName(tree.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const struct {
        const char *name;
        bool marked;
    } cases[] = { { "setup.run", true }, { "link", true }, { "notes.txt", false }, { "missing", false } };
    // isMarkedAt gets the folder's descriptor and the bare name, and the full path besides.
    for (const auto &test : cases)
        EXPECT_EQ(DownloadMark::isMarkedAt(folder, test.name, tree.path(QLatin1String(test.name))), test.marked)
            << test.name;
    ::close(folder);
}
