#pragma once

#include <QProxyStyle>

class QToolButton;

// The style of symbol-only buttons (navigation row, details toggle): at least 28 × 28, and while
// pressed a faint rounded background in the text colour with the symbol shrunk to 0.93. Only tool
// buttons are affected; everything else is drawn by the application style.
class IconButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int minimumSide = 28;
    static constexpr qreal pressedScale = 0.93;

    // One instance for the whole application, created on first use.
    static IconButtonStyle *shared();
    // A button of this style showing only its symbol, `symbolSize` pixels square; `title` is what a
    // screen reader says.
    static QToolButton *makeButton(QWidget *parent, const QString &title, int symbolSize);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget = nullptr) const override;

private:
    IconButtonStyle();
};
