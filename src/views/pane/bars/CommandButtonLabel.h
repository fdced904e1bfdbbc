#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// The look of a command: a tinted symbol (16 px, in an 18 px high band) above a one-line title in
// the small caption font, centred in an area at least 40 × 38. Painted by command buttons and by
// the buttons that open the command bar's menus; holds no state.
struct CommandButtonLabel {
    static constexpr int minimumWidth = 40;
    static constexpr int minimumHeight = 38;
    static constexpr int symbolSize = 16;
    static constexpr int symbolBand = 18;
    static constexpr int spacing = 2;

    QString title; // already translated
    QString systemImage;
    QColor color;

    // The caption-2 font derived from the widget's font.
    static QFont titleFont(const QFont &base);
    QSize sizeHint(const QFont &base) const;
    // Paints centred in `rect`; a title wider than `rect` is elided on its one line.
    void paint(QPainter *painter, const QRect &rect, const QWidget *widget) const;
};
