#include "support/ContrastAudit.h"

#include "support/PaintedText.h"
#include "support/TextContrast.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

namespace {

constexpr double textContrast = 4.5;
constexpr double largeContrast = 3.0;
// A picture counts as a symbol when nearly all of its opaque pixels share one colour and it lets
// what is behind it show around its shape (a style's cached panel fills its box).
constexpr double symbolShare = 0.9;
constexpr double leastClearShare = 0.1;
constexpr int symbolColourSpread = 48;
constexpr int leastSymbolPixels = 12;

bool isLarge(const QFont &font)
{
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return pixels >= 24.0 || (pixels >= 18.66 && font.weight() >= QFont::Bold);
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The colour most of `pixels` share: the mean of the fullest bin, at 4 bits a channel.
QColor commonest(const QList<QRgb> &pixels)
{
    QHash<int, QList<QRgb>> bins;
    for (QRgb pixel : pixels)
        bins[(qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4 | qBlue(pixel) >> 4].append(pixel);
    const QList<QRgb> *fullest = nullptr;
    for (const QList<QRgb> &bin : std::as_const(bins)) {
        if (!fullest || bin.size() > fullest->size())
            fullest = &bin;
    }
    if (!fullest)
        return {};
    long red = 0, green = 0, blue = 0;
    for (QRgb pixel : *fullest) {
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    const long count = fullest->size();
    return QColor(int(red / count), int(green / count), int(blue / count));
}

QList<QRgb> pixelsIn(const QImage &shot, const QRect &area)
{
    QList<QRgb> pixels;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            pixels.append(shot.pixel(x, y));
    }
    return pixels;
}

// The ring of pixels just outside `area`: what a symbol, which covers much of its box, stands on.
QList<QRgb> pixelsAround(const QImage &shot, const QRect &area)
{
    constexpr int width = 2;
    QList<QRgb> pixels;
    const QRect outer = area.adjusted(-width, -width, width, width) & shot.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!area.contains(x, y))
                pixels.append(shot.pixel(x, y));
        }
    }
    return pixels;
}

// `picture` at the size it is drawn in `area`, its pixels one to one with the shot's.
QImage drawnMask(const QImage &picture, const QRect &area)
{
    return picture.convertToFormat(QImage::Format_ARGB32)
        .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool opaqueAt(const QImage &mask, int x, int y)
{
    return mask.rect().contains(x, y) && qAlpha(mask.pixel(x, y)) >= 160;
}

// What a symbol is read against: the pixels it leaves clear next to its shape, inside its box or
// just past it. A mark drawn on a backing of its own (a badge's disc, a white ring around a check
// over a picture) is seen against that backing, which need not reach past the mark's square box: a
// ring of pixels around the box would land beyond a round backing, on what the backing is there to
// keep the mark apart from.
QList<QRgb> pixelsBordering(const QImage &shot, const QRect &area, const QImage &mask)
{
    constexpr int reach = 2;
    QList<QRgb> pixels;
    for (int y = -reach; y < mask.height() + reach; ++y) {
        for (int x = -reach; x < mask.width() + reach; ++x) {
            const QPoint at = area.topLeft() + QPoint(x, y);
            if (!shot.rect().contains(at) || (mask.rect().contains(x, y) && qAlpha(mask.pixel(x, y)) >= 40))
                continue;
            bool borders = false;
            for (int dy = -reach; dy <= reach && !borders; ++dy) {
                for (int dx = -reach; dx <= reach && !borders; ++dx)
                    borders = opaqueAt(mask, x + dx, y + dy);
            }
            if (borders)
                pixels.append(shot.pixel(at));
        }
    }
    return pixels;
}

// The colour of a one-colour picture (a tinted symbol), with its strongest opacity.
std::optional<QColor> symbolColour(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> opaque;
    int alpha = 0;
    qsizetype clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) >= 160) {
                opaque.append(line[x]);
                alpha = std::max(alpha, qAlpha(line[x]));
            } else if (qAlpha(line[x]) < 40) {
                ++clear;
            }
        }
    }
    if (opaque.size() < leastSymbolPixels || double(clear) < leastClearShare * image.width() * image.height())
        return std::nullopt;
    QColor colour = commonest(opaque);
    const auto near = std::count_if(opaque.cbegin(), opaque.cend(),
        [&](QRgb pixel) { return distance(pixel, colour.rgb()) <= symbolColourSpread; });
    if (double(near) < symbolShare * double(opaque.size()))
        return std::nullopt;
    // A small symbol's strongest pixel is still softened by anti-aliasing; one drawn translucent on
    // purpose (a dimmed row's) is faint all over.
    colour.setAlpha(alpha >= 190 ? 255 : alpha);
    return colour;
}

// Where `widget` shows in its window: its rectangle cut by each of its parents'.
QRect shownArea(const QWidget &widget)
{
    const QWidget *window = widget.window();
    if (&widget == window)
        return window->rect();
    QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
    for (const QWidget *parent = widget.parentWidget(); parent && parent != window; parent = parent->parentWidget())
        area &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return area & window->rect();
}

// Most of `area` shows: a run scrolled or cut away is not read.
bool mostlyShown(const QRect &area, const QRect &shown)
{
    const QRect part = area & shown;
    return !area.isEmpty() && 2 * part.width() * part.height() >= area.width() * area.height();
}

QString nameOf(const QWidget &widget)
{
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += QLatin1Char('#') + widget.objectName();
    return name;
}

} // namespace

QList<ContrastShortfall> contrastShortfalls(QWidget &window, const ShowsFiles &showsFiles)
{
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget *> widgets { &window };
    widgets += window.findChildren<QWidget *>();
    QList<ContrastShortfall> shortfalls;
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled())
            continue;
        const QRect shown = shownArea(*widget);
        if (shown.isEmpty())
            continue;
        const PaintedContent content = paintedContent(*widget);
        for (const PaintedRun &run : content.runs) {
            const QRect area = run.area.toAlignedRect();
            if (run.text.trimmed().isEmpty() || run.colour.alpha() == 0 || !mostlyShown(area, shown))
                continue;
            const QColor background = commonest(pixelsIn(shot, area & shown));
            const double required = isLarge(run.font) ? largeContrast : textContrast;
            const double ratio = contrastRatio(run.colour, background);
            if (ratio < required)
                shortfalls.append({ {}, run.text, nameOf(*widget), run.colour, background, ratio, required, area });
        }
        if (showsFiles && showsFiles(*widget))
            continue;
        for (const PaintedPicture &picture : content.pictures) {
            const QRect area = picture.area.toAlignedRect();
            if (!mostlyShown(area, shown))
                continue;
            const std::optional<QColor> colour = symbolColour(picture.image);
            if (!colour)
                continue;
            const QImage mask = drawnMask(picture.image, area);
            const QList<QRgb> bordering = pixelsBordering(shot, area, mask);
            const QColor background = commonest(bordering.isEmpty() ? pixelsAround(shot, area) : bordering);
            const double ratio = contrastRatio(*colour, background);
            if (ratio < largeContrast) {
                shortfalls.append({ {}, QStringLiteral("symbol %1×%2").arg(area.width()).arg(area.height()),
                    nameOf(*widget), *colour, background, ratio, largeContrast, area });
            }
        }
    }
    return shortfalls;
}

std::string describe(const ContrastShortfall &each)
{
    return QStringLiteral("%1%2 \"%3\": %4 on %5, %6:1 (needs %7) at %8,%9 %10×%11")
        .arg(each.theme.isEmpty() ? QString() : each.theme + QStringLiteral(": "), each.widget, each.what,
            each.colour.name(QColor::HexArgb), each.background.name())
        .arg(each.ratio, 0, 'f', 2)
        .arg(each.required, 0, 'f', 1)
        .arg(each.area.x())
        .arg(each.area.y())
        .arg(each.area.width())
        .arg(each.area.height())
        .toStdString();
}

std::string describe(const QList<ContrastShortfall> &shortfalls)
{
    std::string lines;
    for (const ContrastShortfall &each : shortfalls)
        lines += "\n  " + describe(each);
    return lines;
}
