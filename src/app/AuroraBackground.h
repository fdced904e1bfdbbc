#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

// The soft gradient backdrop behind the About window, the default window background and the
// settings page: a base colour and three gradient layers, drawn fresh at any size. It has no
// motion of its own; only a change of colour scheme (the palette turning dark or light)
// cross-fades the layers to their new values.
class AuroraBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int schemeChangeDurationMs = 350;

    struct RadialLayer {
        QColor color; // the inner stop; the outer stop is the same colour, clear
        QPointF unitCenter; // in the view's unit square, (0, 0) top-left
        qreal startRadius; // filled with `color` up to here
        qreal endRadius; // clear from here on
    };
    struct LinearLayer {
        QColor color; // the end stop at the bottom-right corner; the top-left corner is clear
    };
    struct Layers {
        QColor base;
        RadialLayer tealGlow;
        RadialLayer purpleGlow;
        LinearLayer blueWash;
    };

    static Layers layers(bool dark);
    // The layers part-way (0..1) from `from` to `to`.
    static Layers blend(const Layers &from, const Layers &to, qreal progress);
    static void paintLayers(QPainter &painter, const QRectF &rect, const Layers &layers);
    // Paints only `area` (in the painter's coordinates) of the backdrop laid out over `rect`.
    static void paintLayers(QPainter &painter, const QRectF &rect, const Layers &layers, const QRect &area);
    static bool paletteIsDark(const QPalette &palette);

    explicit AuroraBackground(QWidget *parent = nullptr);

    bool isDark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_dark;
    Layers m_from;
    Layers m_shown;
    QVariantAnimation *m_fade;
};
