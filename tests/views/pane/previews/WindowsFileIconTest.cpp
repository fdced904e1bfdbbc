/*
 * Checks how an item becomes an icon: symbol, colour and label from the extension table, badges
 * for links and risky items, and the desktop theme's icon for AppImages. The theme tests work on
 * state shared by the whole process, namely the theme folder under $XDG_DATA_HOME, what Qt
 * remembers of it, and the icons workspaceIcon has kept. A ThemeIcon therefore has to exist before
 * the icon is looked up and be gone before the next test; the cache test runs on paths of its own.
 */
#include "views/pane/previews/WindowsFileIcon.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(WindowsFileIcon, ExtensionTablePicksSymbolColourAndLabel)
{
    // docx, csv and pptx share one symbol and are told apart by their label. tgz gets the same
    // plain row as an empty extension although gz has a symbol of its own, so the lookup takes the
    // extension whole.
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
    for (const auto &c : cases) {
        const FileTileStyle style = fileTileStyle(QString::fromLatin1(c.extension));
        EXPECT_EQ(style.symbol, QString::fromLatin1(c.symbol)) << c.extension;
        EXPECT_EQ(style.label, QString::fromLatin1(c.label)) << c.extension;
    }
    EXPECT_EQ(fileTileStyle(QStringLiteral("pdf")).color, QColor::fromRgbF(0.79f, 0.10f, 0.11f));
    EXPECT_EQ(fileTileStyle(QStringLiteral("unknown")).color, QColor::fromRgbF(0.72f, 0.72f, 0.72f));
}

TEST(WindowsFileIcon, LinksAndRiskyItemsCarryBadges)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("folder"));
    tree.makeLink(QStringLiteral("to-folder"), tree.path(QStringLiteral("folder")));
    // The target does not exist, so nothing but the link's own name is left to choose the text
    // symbol from; the badge turns from the arrow to the warning triangle.
    tree.makeLink(QStringLiteral("notes.txt"), tree.path(QStringLiteral("missing")));
    tree.writeFile(QStringLiteral("report.PDF"), "%PDF");
    const QString script = tree.writeFile(QStringLiteral("invoice.pdf.sh"), "#!/bin/sh\n");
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
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read. The tile covers 8 to 23 on
        // both axes, so (16, 18) lies inside it and (2, 2) outside.
        QPainter painter(&image);
        WindowsFileIcon { FileItem::local(tree.path(QStringLiteral("folder"))), 16 }.paint(
            &painter, QRectF(8, 8, 16, 16), Qt::white);
    }
    EXPECT_GT(qAlpha(image.pixel(16, 18)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
}

namespace {

// Qt reads an icon theme once and keeps what it found: a theme written or removed later is seen
// only once it is told to look again.
void rescanIconThemes()
{
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
}

// An icon theme of the test's own under $XDG_DATA_HOME/icons (the fallback theme every desktop
// searches) with one solid 48 px icon of `color` named `name`, seen at once; gone again, for the
// tests after it in the same process, when the object goes.
class ThemeIcon {
public:
    ThemeIcon(const QString &name, const QColor &color)
    {
        // The folder must not exist yet, since the destructor removes it whole with whatever it
        // holds.
        EXPECT_FALSE(QFileInfo::exists(m_theme)) << "another test left its theme";
        QDir().mkpath(m_theme + QStringLiteral("/48x48/mimetypes"));
        QFile index(m_theme + QStringLiteral("/index.theme"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/mimetypes\n\n"
                    "[48x48/mimetypes]\nSize=48\nContext=MimeTypes\nType=Fixed\n");
        index.close();
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(color);
        EXPECT_TRUE(icon.save(m_theme + QStringLiteral("/48x48/mimetypes/") + name + QStringLiteral(".png")));
        // Comes last, when index and icon are both on disk; a scan before that could remember a
        // theme without the icon.
        rescanIconThemes();
    }
    ~ThemeIcon()
    {
        QDir(m_theme).removeRecursively();
        rescanIconThemes();
    }

private:
    // XDG_DATA_HOME has to be set to a folder that the tests may write to and clear, because the
    // theme is created and deleted below it.
    const QString m_theme = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/hicolor");
};

// The colour of `icon` painted as a 58 px tile, near its top-left corner (clear of the badges).
QColor glyphColour(const WindowsFileIcon &icon)
{
    QImage image(58, 58, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRectF(0, 0, 58, 58), nullptr);
    painter.end();
    return image.pixelColor(12, 12);
}

} // namespace

TEST(WindowsFileIcon, AnAppImageAndALinkToOneShowTheThemeIconOfTheirType)
{
    const ThemeIcon theme(QStringLiteral("application-vnd.appimage"), Qt::magenta);
    TempTree tree;
    tree.writeFile(QStringLiteral("Tool.AppImage"), "not run");
    tree.makeLink(QStringLiteral("tool-link"), tree.path(QStringLiteral("Tool.AppImage")));
    tree.writeFile(QStringLiteral("notes.txt"), "n");

    for (const char *name : { "Tool.AppImage", "tool-link" }) {
        const WindowsFileIcon icon { FileItem::local(tree.path(QLatin1String(name))), 58 };
        // The link has no extension and still leads to the AppImage's path, so it is the target
        // that decides. An empty mainSymbol means that the theme icon is drawn in place of a
        // symbol.
        EXPECT_EQ(icon.applicationPath(), tree.path(QStringLiteral("Tool.AppImage"))) << name;
        EXPECT_TRUE(icon.mainSymbol().isEmpty()) << name;
        EXPECT_EQ(glyphColour(icon), QColor(Qt::magenta)) << name;
    }
    const WindowsFileIcon text { FileItem::local(tree.path(QStringLiteral("notes.txt"))), 58 };
    EXPECT_TRUE(text.applicationPath().isEmpty());
    EXPECT_NE(glyphColour(text), QColor(Qt::magenta));
}

// Depends on the ThemeIcon of the test before being gone: with it in place the lookup would
// succeed and mainSymbol would be empty.
TEST(WindowsFileIcon, AnAppImageWithoutAThemeIconTakesTheTableRow)
{
    TempTree tree;
    const WindowsFileIcon icon { FileItem::local(tree.writeFile(QStringLiteral("Tool.AppImage"), "x")), 58 };
    EXPECT_EQ(icon.mainSymbol(), QStringLiteral("doc.fill"));
}

// Eviction goes by first lookup, not by last use. Paths 0 to 511 fill the cache; 512 pushes out 0
// even though 0 was just asked for again; 0 then comes back as the newest and pushes out 1. Icons
// kept from earlier tests do not disturb the count, since the 512 new paths push them out first.
TEST(WindowsFileIcon, TheIconCacheKeeps512PathsAndForgetsTheFirstAskedFirst)
{
    const auto path = [](int index) { return QStringLiteral("/apps/App%1.AppImage").arg(index); };
    for (int index = 0; index < 512; ++index)
        workspaceIcon(path(index));
    // A hit changes nothing: the first is still the oldest.
    workspaceIcon(path(0));
    EXPECT_TRUE(hasWorkspaceIcon(path(0)));
    workspaceIcon(path(512));
    EXPECT_FALSE(hasWorkspaceIcon(path(0)));
    EXPECT_TRUE(hasWorkspaceIcon(path(1)));
    EXPECT_TRUE(hasWorkspaceIcon(path(512)));
    // Asked again, it is looked up again and the next oldest goes.
    workspaceIcon(path(0));
    EXPECT_TRUE(hasWorkspaceIcon(path(0)));
    EXPECT_FALSE(hasWorkspaceIcon(path(1)));
}
