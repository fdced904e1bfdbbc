#pragma once

#include "app/ThemedTints.h"
#include "views/window/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QSlider>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// The pieces every settings page is built of.
namespace SettingsParts {

// Whether the widget is drawn in the dark scheme (its palette's window colour is dark).
bool isDark(const QWidget *widget);
// The whole number of per cent a fraction stands for, truncated, and "%"; a value without a whole
// number (not finite, or far out of range) reads as "—%" rather than stopping the page.
QString percentText(double fraction);
QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent);
// A label and symbol in the headline font, the title above a page's section.
QWidget *sectionHeader(const QString &text, const QString &symbolName, QWidget *parent);
// A wrapping plain-text label in the caption font and the secondary colour.
QLabel *note(const QString &text, QWidget *parent);
// A switch whose label is hidden; `name` is its accessible name.
QCheckBox *toggle(const QString &name, QWidget *parent);

} // namespace SettingsParts

// The boxed section of a settings page: its content padded on all sides on a rounded rectangle of
// the regular material, outlined by a hairline of the primary colour.
class SettingsCard : public QFrame {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget *parent = nullptr, int padding = 17, int spacing = 10);
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

// A large choice button (a theme, a sidebar mode, a background mode): a rounded card tinted and
// outlined in its colour while selected, with a check mark that follows the selection. The caller
// lays out its content in `content()` and adds `mark()` where it belongs.
class ChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceCard(const QColor &tint, const QColor &markColor, int radius, QWidget *parent = nullptr);
    QLabel *mark() const { return m_mark; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void refreshMark();

    QColor m_tint;
    QColor m_markColor;
    int m_radius;
    QLabel *m_mark;
    bool m_selected = false;
};

// A horizontal slider over a range of fractions in fixed steps.
class FractionSlider : public QSlider {
    Q_OBJECT
public:
    FractionSlider(double minimum, double maximum, double step, QWidget *parent = nullptr);
    double fraction() const;
    // Shows the nearest step; signals nothing.
    void setFraction(double value);

Q_SIGNALS:
    // Only for the user's moves.
    void fractionChanged(double value);

private:
    double m_minimum;
    double m_step;
};
