#pragma once

#include <QPalette>
#include <QWidget>

#include <variant>

// A panel that lays a colour at an opacity behind what it holds: an accent's wash, or a role of the
// palette (the primary text colour at 5 % behind a folder row), in a rectangle with rounded
// corners. The colour is taken as it is drawn, so it follows a theme switch, and the palette the
// panel's children inherit stays the window's, so their text colours are worked out against it.
class WashPanel : public QWidget {
public:
    using Color = std::variant<QPalette::ColorRole, QColor>;

    WashPanel(const Color &color, qreal opacity, qreal radius, QWidget *parent = nullptr);

    // The colour laid, at its opacity.
    QColor wash() const;
    void setColor(const Color &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Color m_color;
    qreal m_opacity;
    qreal m_radius;
};
