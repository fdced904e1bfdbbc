#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

// A button in the bordered prominent style: filled with its tint (the palette's highlight unless
// given one), its title and symbol in a colour that reads on that fill (ReadableColors::titleOn),
// worked out as it is drawn, so it follows a theme switch. Disabled, it is drawn as the style's
// ordinary disabled button: it never looks pressable, and never like the enabled one.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString &title, QWidget *parent = nullptr);
    // An invalid `tint` is the highlight of the palette in force.
    ProminentButton(const QString &title, const QColor &tint, QWidget *parent = nullptr);

    // The fill while enabled.
    QColor fill() const;
    // The title's colour while enabled.
    QColor titleColor() const;
    // A symbol before the title, in the title's colour; none for an empty name.
    void setSymbol(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_tint;
    QString m_symbol;
};
