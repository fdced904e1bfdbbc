#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QWidget;

// What a user reads in a window, measured as drawn: every run of text and every one-colour symbol
// that its shown and enabled widgets paint, against the pixels the window shows behind it. Text
// needs 4.5:1; large text (24 px, or 18.66 px bold) and symbols 3:1. Disabled controls are left
// out: they are meant to recede.
struct ContrastShortfall {
    // "light" or "dark", where a test names it.
    QString theme;
    // The text, or "symbol" and its size.
    QString what;
    // The class and object name of the widget that paints it.
    QString widget;
    QColor colour;
    QColor background;
    double ratio = 0;
    double required = 0;
    // In the window's coordinates.
    QRect area;
};

// Whether the pictures a widget paints show files (their icons and thumbnails, in the file's own
// colours) rather than the interface's symbols: those are left out, their texts are not.
using ShowsFiles = std::function<bool(const QWidget &)>;

// The texts and symbols of `window` (a window or sheet, shown) below what they need.
QList<ContrastShortfall> contrastShortfalls(QWidget &window, const ShowsFiles &showsFiles = {});

// One line that names the shortfall and where it is.
std::string describe(const ContrastShortfall &shortfall);
// An indented line for each, for a test's message.
std::string describe(const QList<ContrastShortfall> &shortfalls);
