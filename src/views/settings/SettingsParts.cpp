/*
 * Builds the shared widgets of the settings pages: small label and header factories, a painted
 * card, a selectable card and a slider that works in fractions. The factories return widgets owned
 * by the parent they are given. Both cards paint themselves and work out light or dark from their
 * palette at each paint. The selectable card and the slider show the state their owner sets:
 * selection comes in through a setter, and the slider turns fractions into whole steps and back.
 */
#include "views/settings/SettingsParts.h"

#include "app/Materials.h"
#include "app/ReadableColors.h"
#include "app/ThemedTints.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace SettingsParts {

bool isDark(const QWidget *widget)
{
    // Lightness runs from 0 to 255, so 128 splits the scale in half.
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

QString percentText(double fraction)
{
    // Rounded to a millionth of a per cent first, so that a binary fraction just under a whole
    // per cent (0.29 is 28.999…) reads as that whole number; 0.999 still reads 99.
    const double percent = std::trunc(std::round(fraction * 100.0 * 1e6) / 1e6);
    // Checked before the cast, because converting a double that does not fit into int is
    // undefined. A fraction of 3e7 is 3e9 per cent, above the int limit of 2147483647, and gets
    // the dash.
    if (!std::isfinite(percent) || std::abs(percent) > double(std::numeric_limits<int>::max()))
        return QStringLiteral("—%");
    return QString::number(int(percent)) + QLatin1Char('%');
}

QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    ThemedTints::symbol(*label, name, size, color);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *sectionHeader(const QString &text, const QString &symbolName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(symbol(symbolName, 16, QPalette::WindowText, row));
    auto *label = new QLabel(text, row);
    // A QLabel guesses the format by default and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(TextStyle::headline));
    layout->addWidget(label);
    layout->addStretch();
    return row;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(TextStyle::caption));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// The box gets no text of its own, so the name reaches the user only through the tooltip and
// assistive tools.
QCheckBox *toggle(const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setAccessibleName(name);
    box->setToolTip(name);
    return box;
}

} // namespace SettingsParts

SettingsCard::SettingsCard(QWidget *parent, int padding, int spacing)
    : QFrame(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(padding, padding, padding, padding);
    m_content->setSpacing(spacing);
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    const bool dark = SettingsParts::isDark(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 1-pixel pen is centred on the path, so half a pixel of inset keeps it whole: in a card
    // 100 wide the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, Materials::regular(dark));
    painter.setPen(QPen(Materials::primary(dark, 0.1), 1));
    painter.drawPath(shape);
}

ChoiceCard::ChoiceCard(const QColor &tint, const QColor &markColor, int radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(tint)
    , m_markColor(markColor)
    , m_radius(radius)
    , m_mark(new QLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refreshMark();
}

// Selection is separate from the button's own checked state, and a click does not change it; the
// owner calls this in answer to the click.
void ChoiceCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    refreshMark();
    update();
}

void ChoiceCard::refreshMark()
{
    // An empty ring for the cards not chosen, faint but still seen, in the theme in force.
    QColor faded = palette().color(QPalette::PlaceholderText);
    faded.setAlphaF(0.45f);
    ThemedTints::symbol(*m_mark, m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 16,
        m_selected ? m_markColor
                   : ReadableColors::on(faded, palette().color(QPalette::Window), ReadableColors::symbolContrast));
    // An unselected card's ring gets no accessible name, so it is not announced as a choice.
    m_mark->setAccessibleName(m_selected ? tr("Selected") : QString());
}

// Without a layout QWidget would report an invalid size, so a bare card falls back to a fixed one.
QSize ChoiceCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(120, 72);
}

QSize ChoiceCard::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(60, 40);
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    const bool dark = SettingsParts::isDark(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The path is inset by half of this width, 0.75 when selected, so the thicker outline also
    // stays inside the widget.
    const double line = m_selected ? 1.5 : 1.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), m_radius, m_radius);
    QColor fill = m_tint;
    fill.setAlphaF(0.12f);
    painter.fillPath(shape, m_selected ? fill : Materials::primary(dark, 0.035));
    QColor outline = m_tint;
    outline.setAlphaF(0.62f);
    painter.setPen(QPen(m_selected ? outline : Materials::primary(dark, 0.1), line));
    painter.drawPath(shape);
    if (hasFocus()) {
        // Drawn last, over the outline. The radius shrinks with the inset so the two curves stay
        // parallel.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), m_radius - 2, m_radius - 2);
    }
}

FractionSlider::FractionSlider(double minimum, double maximum, double step, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_step(step)
{
    // The slider counts steps from 0. Rounding matters: 0.3 / 0.1 comes out just under 3 and would
    // lose the last step if truncated. `step` must not be zero.
    setRange(0, int(std::lround((maximum - minimum) / step)));
    setSingleStep(1);
    // A tenth of the range; below 10 steps the division gives 0, so at least 1 is used.
    setPageStep(qMax(1, this->maximum() / 10));
    // `setFraction` blocks the signals, so only the user's moves get through.
    connect(this, &QSlider::valueChanged, this, [this] { Q_EMIT fractionChanged(fraction()); });
}

// With a minimum of 0 and a step of 0.1, position 3 sums to 0.30000000000000004 and is returned as
// 0.3.
double FractionSlider::fraction() const
{
    // Whole steps, without the binary noise of the sum.
    return std::round((m_minimum + value() * m_step) * 1e9) / 1e9;
}

// With a minimum of 0 and a step of 0.05, 0.52 is 10.4 steps and lands on 10, which reads back as
// 0.5. QSlider clamps a position outside its range.
void FractionSlider::setFraction(double value)
{
    const QSignalBlocker blocker(this);
    setValue(int(std::lround((value - m_minimum) / m_step)));
}

#include "moc_SettingsParts.cpp"
