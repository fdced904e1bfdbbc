// The drawing renderer's answer as the application reads it, from stand-in renderers that answer,
// stall, die or lie about what they send, and where the helper programs are found. The real
// renderer's drawings are the thumbnail tests'.
#include "platform/DrawingRenderer.h"
#include "platform/FileAccess.h"
#include "platform/HelperProgram.h"
#include "platform/UniqueFd.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The header is four 32-bit numbers in the machine's order (these tests run on little-endian
// machines): the drawing's own width and height, then the picture's.
TEST(DrawingRenderer, ARendererThatStallsDiesOrLiesIsEndedAndWaitedFor)
{
    TempTree tree;
    const UniqueFd drawing = FileAccess::openForReading(tree.writeFile(QStringLiteral("logo.svg"), "<svg/>"));
    const QString pid = tree.path(QStringLiteral("pid"));
    const struct {
        const char *name;
        QByteArray script;
        DrawingRenderer::Outcome expected;
        bool waitsForTheLimit;
    } cases[] = {
        { "answers",
            "printf '\\006\\0\\0\\0\\003\\0\\0\\0\\002\\0\\0\\0\\001\\0\\0\\0\\0\\0\\377\\377\\377\\0\\0\\377'",
            DrawingRenderer::Outcome::drawn, false },
        { "stalls", "exec sleep 600", DrawingRenderer::Outcome::tooSlow, true },
        { "dies", "kill -SEGV $$", DrawingRenderer::Outcome::unreadable, false },
        { "stops short of its picture",
            "printf '\\002\\0\\0\\0\\001\\0\\0\\0\\002\\0\\0\\0\\001\\0\\0\\0\\0\\0\\377\\377'",
            DrawingRenderer::Outcome::unreadable, false },
        // A picture larger than the box it was given: refused before anything is allocated for it.
        { "announces more than its box",
            "printf '\\100\\0\\0\\0\\100\\0\\0\\0\\100\\0\\0\\0\\100\\0\\0\\0'; exec sleep 600",
            DrawingRenderer::Outcome::unreadable, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pid);
        const QString program = standInHelper(tree, QStringLiteral("renderer"), pid, c.script);
        QElapsedTimer timer;
        timer.start();
        const DrawingRenderer::Result result = DrawingRenderer::draw(
            drawing, { 32, 32 }, DrawingRenderer::Fit::fill, std::chrono::steady_clock::now() + 2s, program);
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(result.outcome, c.expected);
        EXPECT_LT(elapsed, 2000 + 5000);
        if (c.waitsForTheLimit) {
            EXPECT_GE(elapsed, 2000);
        }
        EXPECT_TRUE(processIsGone(pid));
        if (c.expected == DrawingRenderer::Outcome::drawn) {
            EXPECT_EQ(result.naturalSize, QSize(6, 3));
            ASSERT_EQ(result.image.size(), QSize(2, 1));
            EXPECT_EQ(result.image.pixelColor(0, 0), QColor(Qt::red));
            EXPECT_EQ(result.image.pixelColor(1, 0), QColor(Qt::blue));
        } else {
            EXPECT_TRUE(result.image.isNull());
        }
    }

    const DrawingRenderer::Result missing = DrawingRenderer::draw(drawing, { 32, 32 }, DrawingRenderer::Fit::fill,
        std::chrono::steady_clock::now() + 2s, tree.path(QStringLiteral("missing/corvalent-drawing-renderer")));
    EXPECT_EQ(missing.outcome, DrawingRenderer::Outcome::unavailable);
    EXPECT_EQ(missing.error.toStdString(), "No such file or directory");
}

// The build tree's helpers serve the build tree's own programs; a program elsewhere with none
// beside it has none, whatever a build folder holds.
TEST(HelperProgram, OnlyAProgramOfTheBuildTreeFallsBackOnItsHelpers)
{
    const QString ownFolder = QCoreApplication::applicationDirPath();
    const QString ofTheBuild = HelperProgram::installed("corvalent-drawing-renderer", ownFolder);
    ASSERT_FALSE(ofTheBuild.isEmpty());
    EXPECT_TRUE(ofTheBuild.endsWith(QStringLiteral("/libexec/corvalent/corvalent-drawing-renderer")));

    TempTree tree;
    const QString installedProgram = tree.makeFolder(QStringLiteral("prefix/bin"));
    EXPECT_EQ(HelperProgram::installed("corvalent-drawing-renderer", installedProgram), QString());
    // Beside an installed program, its own.
    const QString helper = tree.writeFile(QStringLiteral("prefix/libexec/corvalent/corvalent-drawing-renderer"), "");
    ASSERT_TRUE(QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(HelperProgram::installed("corvalent-drawing-renderer", installedProgram), helper);
}
