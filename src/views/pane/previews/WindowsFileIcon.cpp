/*
 * Draws the square tile icon of a file item and answers which symbols make it up. paint() and
 * mainSymbol() settle the main glyph in the same order: application icon, folder, then extension
 * style. Badges go on afterwards, the link's first and the risk's over it. Colours pass through
 * readableSymbol() with whatever lies behind them, and the resulting pixmaps are kept in static
 * caches keyed by the adjusted colour, so a new background simply leads to new entries. The name
 * and risk queries share their helpers with the painting, so a change to the order of cases has to
 * be made in both paint() and mainSymbol().
 */
#include "views/pane/previews/WindowsFileIcon.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/PaneViewModel.h"
#include "platform/DesktopIconTheme.h"
#include "platform/PathNames.h"

#include <QHash>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPainter>

#include <cmath>

namespace {

// `white` runs from 0 (black) to 1 (white), the range fromRgbF accepts.
QColor grey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

struct StyleRow {
    QStringList extensions;
    FileTileStyle style;
};

// Built on the first call and then shared. The colours are the raw hues; paint() adapts them to
// the background, so nothing here depends on the theme. The extensions have to be lower case, as
// fileTileStyle() compares them exactly.
const QList<StyleRow> &styleTable()
{
    static const QList<StyleRow> rows {
        { { "doc", "docx", "rtf", "odt" }, { "doc.fill", QColor::fromRgbF(0.16f, 0.34f, 0.75f), "W" } },
        { { "xls", "xlsx", "csv" }, { "doc.fill", QColor::fromRgbF(0.12f, 0.53f, 0.29f), "X" } },
        { { "ppt", "pptx" }, { "doc.fill", QColor::fromRgbF(0.82f, 0.28f, 0.11f), "P" } },
        { { "pdf" }, { "doc.fill", QColor::fromRgbF(0.79f, 0.10f, 0.11f), "PDF" } },
        { { "png", "jpg", "jpeg", "gif", "bmp", "tiff", "heic", "webp", "svg", "ico" },
            { "photo.fill", QColor::fromRgbF(0, 0.55f, 0.55f), {} } },
        { { "mp3", "wav", "aac", "flac", "m4a", "ogg" }, { "music.note", QColor::fromRgbF(0.48f, 0.22f, 0.68f), {} } },
        { { "mp4", "mov", "avi", "mkv", "wmv", "m4v", "webm" },
            { "play.rectangle.fill", QColor::fromRgbF(0.75f, 0.16f, 0.22f), {} } },
        { { "zip", "rar", "7z", "tar", "gz", "bz2", "xz", "iso" }, { "doc.zipper", ColorPalette::gold, {} } },
        { { "txt", "md", "log" }, { "doc.plaintext.fill", grey(0.55), {} } },
        { { "app", "exe", "msi", "dmg", "pkg" }, { "square.grid.2x2.fill", ColorPalette::indigo, {} } },
        { { "swift", "js", "ts", "py", "html", "css", "c", "cpp", "h", "java", "json", "xml", "sh", "rb", "go", "php" },
            { "chevron.left.forwardslash.chevron.right", QColor::fromRgbF(0.25f, 0.35f, 0.55f), {} } },
        { { "ttf", "otf" }, { "textformat", grey(0.35), {} } },
    };
    return rows;
}

// Rendering an SVG per row would dominate painting a long list: keep each tinted symbol once.
QPixmap cachedSymbol(const QString &name, int pixels, const QColor &color)
{
    static QHash<QString, QPixmap> cache;
    // rgba() includes the alpha, so a translucent tint gets its own entry. The size counts device
    // pixels: a 16-point tile at ratio 1 and an 8-point tile at ratio 2 share one pixmap.
    const QString key
        = name + QLatin1Char('|') + QString::number(color.rgba()) + QLatin1Char('|') + QString::number(pixels);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QPixmap pixmap = Symbols::pixmap(name, pixels, color, 1.0);
    cache.insert(key, pixmap);
    return pixmap;
}

QColor readableSymbol(const QColor &hue, const QColor &background)
{
    return ReadableColors::on(hue, background, ReadableColors::symbolContrast);
}

// The folder glyph: the folder symbol filled top to bottom with the light-gold to gold gradient
// (each made to read on `background`), over a faint bronze shadow half a point down.
QPixmap folderGlyph(int pixels, const QColor &background)
{
    static QHash<QString, QPixmap> cache;
    const QColor top = readableSymbol(ColorPalette::lightGold, background);
    const QColor bottom = readableSymbol(ColorPalette::gold, background);
    // The background is left out of the key because it acts only through the two adjusted colours;
    // backgrounds that give the same pair share one glyph.
    const QString key = QString::number(pixels) + QLatin1Char('|') + QString::number(top.rgba()) + QLatin1Char('|')
        + QString::number(bottom.rgba());
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QColor shadow = ColorPalette::bronze;
    shadow.setAlphaF(0.4f);
    // The offset is in image pixels and at least one: 16 pixels give 1, 64 give 2.
    painter.drawPixmap(
        QPointF(0, std::max(1.0, pixels / 32.0)), Symbols::pixmap(QStringLiteral("folder.fill"), pixels, shadow));
    // Black is only a placeholder: the fill below replaces the colour and keeps the symbol's
    // alpha.
    QImage glyph = Symbols::pixmap(QStringLiteral("folder.fill"), pixels, Qt::black).toImage();
    {
        QPainter tint(&glyph);
        // SourceIn multiplies the gradient by the alpha already in the image, so it stays inside
        // the folder's shape with its smooth edges. The block ends this painter before the glyph
        // is drawn.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(0, 0, 0, pixels);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        tint.fillRect(glyph.rect(), gradient);
    }
    painter.drawImage(0, 0, glyph);
    painter.end();
    const QPixmap result = QPixmap::fromImage(image);
    cache.insert(key, result);
    return result;
}

// Draws a disc in the window's background colour and the symbol on it. `size` is the tile's side,
// not the badge's: a 16-point tile has a padding of 1, so an 8-point frame gets a disc 10 wide and
// a symbol 6 wide. The symbol's colour is adapted to the disc, not to the row. Pen and brush are
// left changed; paint() restores them.
void paintBadge(QPainter *painter, const QRectF &frame, qreal size, const QString &symbol, const QColor &color)
{
    const QColor disc = ColorPalette::windowBackground();
    painter->setPen(Qt::NoPen);
    painter->setBrush(disc);
    // Past the badge's frame, so that the disc rings the mark wide enough to keep it apart from
    // the tile beneath, on which its hue need not read.
    const qreal padding = std::max(0.055 * size, 1.0);
    painter->drawEllipse(frame.adjusted(-padding, -padding, padding, padding));
    const QRectF inner = frame.adjusted(padding, padding, -padding, -padding);
    const qreal dpr = painter->device()->devicePixelRatioF();
    // An empty source rectangle means the whole pixmap, scaled into the target.
    painter->drawPixmap(
        inner, cachedSymbol(symbol, qMax(1, qRound(inner.width() * dpr)), readableSymbol(color, disc)), QRectF());
}

std::optional<SuspiciousFileRiskLevel> riskLevel(const FileItem &item)
{
    const auto assessment = suspiciousFileAssessment(item);
    if (!assessment)
        return std::nullopt;
    return assessment->level();
}

// Levels other than caution share the triangle; paint() tells them apart by colour alone.
QString riskSymbol(SuspiciousFileRiskLevel level)
{
    return level == SuspiciousFileRiskLevel::caution ? QStringLiteral("exclamationmark.circle.fill")
                                                     : QStringLiteral("exclamationmark.triangle.fill");
}

constexpr qsizetype workspaceIconLimit = 512;

struct WorkspaceIconCache {
    // `icons` and `order` hold the same paths, each once, so they must be changed together.
    QHash<QString, QIcon> icons;
    QList<QString> order; // first asked first
};

WorkspaceIconCache &workspaceIconCache()
{
    static WorkspaceIconCache cache;
    return cache;
}

QIcon themeIconOf(const QString &path)
{
    // Has to come before the theme lookups below.
    DesktopIconTheme::ensureSearched();
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The specific icon name is tried before the generic one, and a name the theme lacks is passed
    // over.
    for (const QString &name : { type.iconName(), type.genericIconName() }) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

} // namespace

QIcon workspaceIcon(const QString &path)
{
    WorkspaceIconCache &cache = workspaceIconCache();
    if (auto found = cache.icons.constFind(path); found != cache.icons.constEnd())
        return *found;
    // A null result is stored too, so a path without a theme icon is not looked up again until it
    // is dropped.
    const QIcon icon = themeIconOf(path);
    // Room is made before the insertion, so the cache never exceeds the limit.
    if (cache.order.size() >= workspaceIconLimit)
        cache.icons.remove(cache.order.takeFirst());
    cache.icons.insert(path, icon);
    cache.order.append(path);
    return icon;
}

bool hasWorkspaceIcon(const QString &path)
{
    return workspaceIconCache().icons.contains(path);
}

// The first row that lists the extension wins. The caller does the lower-casing: "PDF" passed as
// it is would get the fallback.
FileTileStyle fileTileStyle(const QString &lowerExtension)
{
    if (!lowerExtension.isEmpty()) {
        for (const StyleRow &row : styleTable()) {
            if (row.extensions.contains(lowerExtension))
                return row.style;
        }
    }
    return { QStringLiteral("doc.fill"), grey(0.72), {} };
}

QString WindowsFileIcon::applicationPath() const
{
    if (PaneViewModel::isApplicationFile(item))
        return item.path();
    // A link counts only if its target exists, is not a directory and ends in AppImage in whatever
    // case.
    const QString &target = item.symlinkTargetPath();
    if (item.isSymbolicLink && item.symlinkTargetExists && !item.symlinkTargetIsDirectory
        && PathNames::extension(target).compare(QLatin1String("AppImage"), Qt::CaseInsensitive) == 0)
        return target;
    return {};
}

// Asks workspaceIcon() as paint() does, which may add the path to the cache. An application whose
// icon is null falls through to the folder and extension cases.
QString WindowsFileIcon::mainSymbol() const
{
    if (const QString application = applicationPath(); !application.isEmpty() && !workspaceIcon(application).isNull())
        return {};
    if (item.isBrowsableFolder())
        return QStringLiteral("folder.fill");
    return fileTileStyle(item.pathExtension().toLower()).symbol;
}

QString WindowsFileIcon::linkBadgeSymbol() const
{
    if (!item.isSymbolicLink)
        return {};
    return item.symlinkTargetExists ? QStringLiteral("arrow.up.right")
                                    : QStringLiteral("exclamationmark.triangle.fill");
}

QString WindowsFileIcon::riskBadgeSymbol() const
{
    const auto level = riskLevel(item);
    return level ? riskSymbol(*level) : QString();
}

// The painter's state is saved and restored around the whole drawing, as the font, pen, brush and
// render hints all change on the way.
void WindowsFileIcon::paint(QPainter *painter, const QRectF &rect, const QColor &background) const
{
    const QRectF tile(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Symbols are rendered at device resolution: size 16 at ratio 1.5 gives 24 pixels, drawn into
    // a 16-point tile.
    const int pixels = qMax(1, qRound(size * dpr));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    const QString application = applicationPath();
    const QIcon applicationIcon = application.isEmpty() ? QIcon() : workspaceIcon(application);
    if (!applicationIcon.isNull()) {
        // QIcon takes a whole-number rectangle. toAlignedRect() rounds outwards, so a tile from
        // 10.5 to 26.5 is painted from 10 to 27.
        applicationIcon.paint(painter, tile.toAlignedRect());
    } else if (item.isBrowsableFolder()) {
        painter->drawPixmap(tile, folderGlyph(pixels, background), QRectF());
    } else {
        const FileTileStyle style = fileTileStyle(item.pathExtension().toLower());
        const QColor color = readableSymbol(style.color, background);
        painter->drawPixmap(tile, cachedSymbol(style.symbol, pixels, color), QRectF());
        if (!style.label.isEmpty()) {
            QFont font = painter->font();
            font.setBold(true);
            // One letter gets a larger font than a longer label, so that "PDF" fits: at size 16
            // that is 7 pixels against 4.
            font.setPixelSize(qMax(1, qRound((style.label.size() == 1 ? 0.42 : 0.26) * size)));
            painter->setFont(font);
            // Chosen against the adjusted tint, which is what really lies behind the text, not
            // against the table's hue.
            painter->setPen(ReadableColors::titleOn(color));
            painter->drawText(tile.translated(0, 0.1 * size), Qt::AlignCenter, style.label);
        }
    }
    // The floor of 8 keeps badges legible on small tiles: size 16 would give 6.72, while size 32
    // gives 13.44.
    const qreal badgeSide = std::max(0.42 * size, 8.0);
    const QRectF corner(tile.right() - badgeSide, tile.bottom() - badgeSide, badgeSide, badgeSide);
    if (item.isSymbolicLink) {
        paintBadge(painter, corner, size, linkBadgeSymbol(),
            item.symlinkTargetExists ? ColorPalette::blue : ColorPalette::rose);
    }
    if (const auto level = riskLevel(item)) {
        const QColor color = *level == SuspiciousFileRiskLevel::caution ? ColorPalette::amber
            : *level == SuspiciousFileRiskLevel::elevated               ? ColorPalette::rose
                                                                        : QColor(Qt::red);
        // Moved up and left by 0.23 of the size, link or no link, so its place is constant. At
        // size 16 that is 3.68 points against a badge of 8, so it overlaps a link badge and,
        // painted later, covers part of it.
        paintBadge(painter, corner.translated(-0.23 * size, -0.23 * size), size, riskSymbol(*level), color);
    }
    painter->restore();
}
