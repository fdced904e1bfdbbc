/*
 * Draws bundled SVG shapes in one colour at the pixel size a screen needs. Requests for a picture
 * go through pixmap, which uses an unlocked cache on the application's thread and draws afresh on
 * other threads. readablePixmap first has the symbol drawn in black, to measure how solid its
 * strokes come out.
 */
#include "app/Symbols.h"

#include "app/ReadableColors.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

#include <algorithm>

namespace Symbols {
namespace {

    QString resourcePath(const QString &name)
    {
        return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
    }

    constexpr qsizetype keptRenderings = 512;

    QPixmap rendered(const QString &name, int pixels, const QColor &color, qreal devicePixelRatio)
    {
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(resourcePath(name));
        QPainter painter(&image);
        renderer.render(&painter);
        // SourceIn keeps the alpha already drawn and replaces its colour, so the fill must come
        // after the shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        painter.end();
        QPixmap result = QPixmap::fromImage(image);
        result.setDevicePixelRatio(devicePixelRatio);
        return result;
    }

} // namespace

bool exists(const QString &name)
{
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return rendered(name, pixels, color, devicePixelRatio);
    static QHash<QString, QPixmap> kept;
    // The ratio is part of the key because size 32 at 1.0 and size 16 at 2.0 both give 32 pixels,
    // yet are laid out at different sizes.
    const QString key = name + QLatin1Char('|') + QString::number(pixels) + QLatin1Char('|')
        + QString::number(color.rgba64()) + QLatin1Char('|') + QString::number(devicePixelRatio);
    if (const auto found = kept.constFind(key); found != kept.cend())
        return *found;
    // A full cache is emptied whole rather than entry by entry.
    if (kept.size() >= keptRenderings)
        kept.clear();
    return *kept.insert(key, rendered(name, pixels, color, devicePixelRatio));
}

QPixmap readablePixmap(
    const QString &name, int size, const QColor &hue, const QColor &background, double minimum, qreal devicePixelRatio)
{
    const QImage shape = pixmap(name, size, Qt::black, devicePixelRatio).toImage();
    int strongest = 0;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x)
            strongest = std::max(strongest, qAlpha(shape.pixel(x, y)));
    }
    // Nothing was drawn, and the coverage divided by below would be zero.
    if (strongest == 0)
        return pixmap(name, size, hue, devicePixelRatio);
    // The colour as its strongest pixel shows it, made to read, then given back the coverage.
    const double coverage = strongest / 255.0;
    QColor shown = hue;
    shown.setAlphaF(float(hue.alphaF() * coverage));
    QColor readable = ReadableColors::on(shown, background, minimum);
    // With a strongest alpha of 153 the coverage is 0.6: an opaque hue is measured at 0.6 and
    // divided back to 1.0. Where the opacity was raised to 0.8, the quotient of 1.33 is capped at
    // 1.0.
    readable.setAlphaF(float(std::min(1.0, readable.alphaF() / coverage)));
    return pixmap(name, size, readable, devicePixelRatio);
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, size, color, 1.0));
    result.addPixmap(pixmap(name, size, color, 2.0));
    return result;
}

} // namespace Symbols
