// Draws the application icon's SVG as a square PNG of the given size, for the icon theme's fixed
// sizes. Usage: corvalent_icon_render SOURCE.svg OUTPUT.png SIZE
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // No application object: drawing a picture needs no display, and the build has none.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    bool sizeRead = false;
    const int size = arguments.value(3).toInt(&sizeRead);
    if (arguments.size() != 4 || !sizeRead || size <= 0) {
        std::fprintf(stderr, "usage: corvalent_icon_render SOURCE.svg OUTPUT.png SIZE\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(arguments[2], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
