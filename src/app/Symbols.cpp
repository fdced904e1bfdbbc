#include "app/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace Symbols {
namespace {

    QString resourcePath(const QString &name)
    {
        return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
    }

} // namespace

bool exists(const QString &name)
{
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    QPainter painter(&image);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, size, color, 1.0));
    result.addPixmap(pixmap(name, size, color, 2.0));
    return result;
}

} // namespace Symbols
