/*
 * Keeps tinted texts and symbols in step with the theme by registering, per widget, a function
 * that works the colour out again from a palette. Texts share the key "text" and symbols the key
 * "symbol", so a later tint of the same kind replaces the earlier one on that widget. Text tints
 * are written into the widget's own palette, which itself counts as a palette change; symbols only
 * replace a pixmap or icon.
 */
#include "app/ThemedTints.h"

#include "app/PaletteFollower.h"
#include "app/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <functional>

namespace ThemedTints {

namespace {

    void tintText(QWidget &widget, const std::function<QColor(const QPalette &)> &readableOn)
    {
        followPalette(widget, "text", [&widget, readableOn] {
            QPalette palette = widget.palette();
            // The surfaces are the theme's, worked out from the palette the widget inherits: its own
            // holds the tint, whose faint wash (a card's) is lighter than the text colour's.
            const QWidget *parent = widget.isWindow() ? nullptr : widget.parentWidget();
            const QColor readable = readableOn(parent ? parent->palette() : QApplication::palette(&widget));
            bool changed = false;
            for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
                for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
                    if (palette.color(group, role) != readable) {
                        palette.setColor(group, role, readable);
                        changed = true;
                    }
                }
            }
            // Setting the palette runs this function again. The second pass finds the colours in
            // place and stops here, which keeps it from repeating without end.
            if (changed)
                widget.setPalette(palette);
        });
    }

} // namespace

void text(QWidget &widget, const QColor &hue, double minimum)
{
    tintText(
        widget, [hue, minimum](const QPalette &palette) { return ReadableColors::onSurfaces(hue, palette, minimum); });
}

void textOnWash(QWidget &widget, const SymbolColor &hue, const QColor &wash)
{
    // The palette passed in is the inherited one, so a role given as the hue is read without the
    // tint set earlier. The role's colour is adjusted for the wash as well.
    tintText(widget, [hue, wash](const QPalette &palette) {
        const auto *role = std::get_if<QPalette::ColorRole>(&hue);
        return ReadableColors::on(role ? palette.color(*role) : std::get<QColor>(hue),
            ReadableColors::laidOver(wash, ReadableColors::worstSurface(palette)));
    });
}

void plainText(QWidget &widget)
{
    // The follower has to end first, or the palette change on the next line would make it tint the
    // text again.
    stopFollowingPalette(widget, "text");
    // An empty palette sets no role, so this drops all colours set on the widget itself, not just
    // the tint.
    widget.setPalette(QPalette());
}

QColor resolve(const SymbolColor &color, const QPalette &palette)
{
    // A role's colour is returned as it stands, without a contrast check; only an accent hue is
    // adjusted.
    if (const auto *role = std::get_if<QPalette::ColorRole>(&color))
        return palette.color(*role);
    return ReadableColors::onSurfaces(std::get<QColor>(color), palette, ReadableColors::symbolContrast);
}

void symbol(QLabel &label, const QString &name, int size, const SymbolColor &color)
{
    followPalette(label, "symbol", [&label, name, size, color] {
        label.setPixmap(Symbols::pixmap(name, size, resolve(color, label.palette()), label.devicePixelRatioF()));
    });
}

void symbolOnWash(QLabel &label, const QString &name, int size, const QColor &hue, const QColor &wash)
{
    followPalette(label, "symbol", [&label, name, size, hue, wash] {
        const QColor behind = ReadableColors::laidOver(wash, ReadableColors::worstSurface(label.palette()));
        label.setPixmap(Symbols::pixmap(
            name, size, ReadableColors::on(hue, behind, ReadableColors::symbolContrast), label.devicePixelRatioF()));
    });
}

void symbol(QAbstractButton &button, const QString &name, const SymbolColor &color)
{
    followPalette(button, "symbol", [&button, name, color] {
        // The icon size is read at each run, so a size changed later counts from the next palette
        // change on. At least 1 is asked for, even if the width is zero.
        button.setIcon(Symbols::icon(name, resolve(color, button.palette()), std::max(button.iconSize().width(), 1)));
    });
}

} // namespace ThemedTints
