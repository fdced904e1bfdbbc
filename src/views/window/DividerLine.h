#pragma once

#include <QWidget>

class ThemeManager;

// A one-pixel separator at a given opacity of the scheme's separator colour, horizontal (a row
// divider) or vertical (between the sidebar and the panes).
class DividerLine : public QWidget {
    Q_OBJECT
public:
    DividerLine(Qt::Orientation orientation, double opacity, ThemeManager &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_opacity;
    ThemeManager &m_theme;
};
