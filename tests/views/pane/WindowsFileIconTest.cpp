/*
 * Checks how a file's icon is chosen and painted. The first test asks a plain lookup from
 * extension to symbol, colour and label; the second builds icons from entries on disk, where a
 * link adds one badge and a risky file another. Those entries are made in a temporary tree before
 * the icons that describe them. The painting step draws into an image in memory, so it needs no
 * window.
 */
#include "views/pane/WindowsFileIcon.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(WindowsFileIcon, ExtensionTablePicksSymbolColourAndLabel)
{
    // "tgz" and the empty extension both end at the plain document symbol without a label,
    // although "gz" has a symbol of its own.
    const struct {
        const char *extension;
        const char *symbol;
        const char *label;
    } cases[] = {
        { "docx", "doc.fill", "W" },
        { "csv", "doc.fill", "X" },
        { "pptx", "doc.fill", "P" },
        { "pdf", "doc.fill", "PDF" },
        { "heic", "photo.fill", "" },
        { "flac", "music.note", "" },
        { "webm", "play.rectangle.fill", "" },
        { "gz", "doc.zipper", "" },
        { "log", "doc.plaintext.fill", "" },
        { "exe", "square.grid.2x2.fill", "" },
        { "php", "chevron.left.forwardslash.chevron.right", "" },
        { "otf", "textformat", "" },
        { "tgz", "doc.fill", "" },
        { "", "doc.fill", "" },
    };
    // The rows share the same two checks, so the extension is streamed to tell which row failed.
    for (const auto &c : cases) {
        const FileTileStyle style = fileTileStyle(QString::fromLatin1(c.extension));
        EXPECT_EQ(style.symbol, QString::fromLatin1(c.symbol)) << c.extension;
        EXPECT_EQ(style.label, QString::fromLatin1(c.label)) << c.extension;
    }
    // The expected colours are built from floats too, so both sides go through the same rounding
    // inside QColor.
    EXPECT_EQ(fileTileStyle(QStringLiteral("pdf")).color, QColor::fromRgbF(0.79f, 0.10f, 0.11f));
    EXPECT_EQ(fileTileStyle(QStringLiteral("unknown")).color, QColor::fromRgbF(0.72f, 0.72f, 0.72f));
}

TEST(WindowsFileIcon, LinksAndRiskyItemsCarryBadges)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("folder"));
    tree.makeLink(QStringLiteral("to-folder"), tree.path(QStringLiteral("folder")));
    // The target is never created, so this link is broken; the text symbol expected below comes
    // from the link's own name.
    tree.makeLink(QStringLiteral("notes.txt"), tree.path(QStringLiteral("missing")));
    tree.writeFile(QStringLiteral("report.PDF"), "%PDF");
    const QString script = tree.writeFile(QStringLiteral("invoice.pdf.sh"), "#!/bin/sh\n");
    // Adds the owner's execute bit and keeps the permissions the file already has.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

    const WindowsFileIcon link { FileItem::local(tree.path(QStringLiteral("to-folder"))), 16 };
    EXPECT_EQ(link.mainSymbol(), QStringLiteral("folder.fill"));
    EXPECT_EQ(link.linkBadgeSymbol(), QStringLiteral("arrow.up.right"));
    const WindowsFileIcon broken { FileItem::local(tree.path(QStringLiteral("notes.txt"))), 16 };
    EXPECT_EQ(broken.mainSymbol(), QStringLiteral("doc.plaintext.fill"));
    EXPECT_EQ(broken.linkBadgeSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
    const WindowsFileIcon pdf { FileItem::local(tree.path(QStringLiteral("report.PDF"))), 16 };
    EXPECT_EQ(pdf.mainSymbol(), QStringLiteral("doc.fill"));
    EXPECT_TRUE(pdf.linkBadgeSymbol().isEmpty());
    EXPECT_TRUE(pdf.riskBadgeSymbol().isEmpty());
    const WindowsFileIcon risky { FileItem::local(script), 16 };
    EXPECT_FALSE(risky.riskBadgeSymbol().isEmpty());

    // Painting draws the glyph inside the tile and nothing outside it.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the check for an empty corner would
    // read leftovers.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        WindowsFileIcon { FileItem::local(tree.path(QStringLiteral("folder"))), 16 }.paint(
            &painter, QRectF(8, 8, 16, 16), nullptr);
    }
    // The tile spans 8 to 24 on both axes, so (16, 18) lies just below its centre and (2, 2)
    // outside it.
    EXPECT_GT(qAlpha(image.pixel(16, 18)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
}
