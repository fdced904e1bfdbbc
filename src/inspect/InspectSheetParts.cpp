/*
 * Builds the widgets that the inspection sheets have in common, coloured through the shared theme
 * helpers. The functions hand back widgets already parented, so the caller only places them and
 * does not delete them. The two panels centre their contents between equal stretches, and symbols
 * beside a text take their height from that text's font.
 */
#include "inspect/InspectSheetParts.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/SheetParts.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace InspectSheetParts {

// Call it once, on a sheet that has no layout yet, since the grid becomes the sheet's own layout.
// The caller then lays out its contents on the returned widget.
QWidget *installBackdrop(QDialog &sheet)
{
    auto *stack = new QGridLayout(&sheet);
    stack->setContentsMargins(0, 0, 0, 0);
    // A sheet is never translucent: the backdrop paints what the window would show.
    auto *background = new CorvalentBackground(
        BackgroundManager::shared(), ThemeManager::shared(), AppearanceSettings::shared(), false, &sheet);
    auto *front = new QWidget(&sheet);
    stack->addWidget(background, 0, 0);
    // Both widgets share one grid cell, so they overlap at full size; raise() keeps the contents
    // above the backdrop.
    stack->addWidget(front, 0, 0);
    front->raise();
    return front;
}

MaterialRow::MaterialRow(QWidget *parent)
    : QWidget(parent)
{
}

void MaterialRow::paintEvent(QPaintEvent *)
{
    // The theme is read at each paint, so a repaint after a change of scheme is enough to show the
    // new material.
    QPainter(this).fillRect(rect(), Materials::ultraThin(ThemeManager::shared().isDark(), 1.0));
}

QWidget *toolTitle(const QString &symbol, const QString &title, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The text is made before the icon because its font gives the icon's height; the row still
    // places the icon first.
    QLabel *text = SheetParts::label(title, TextStyle::title3, QFont::DemiBold, false, box);
    ThemedTints::text(*text, ColorPalette::indigo);
    auto *icon = new QLabel(box);
    ThemedTints::symbol(*icon, symbol, QFontMetrics(text->font()).height(), ColorPalette::indigo);
    row->addWidget(icon);
    row->addWidget(text);
    return box;
}

QFrame *verticalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame is drawn in the widget's foreground role, so this sets the colour of the line.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

void setSymbol(QLabel &icon, const QString &symbol, const QColor &color, const QLabel &text)
{
    ThemedTints::symbol(icon, symbol, QFontMetrics(text.font()).height(), color);
}

QWidget *progressPanel(QLabel *text, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->addStretch(1);
    auto *spinner = new QProgressBar(panel);
    // An equal minimum and maximum of 0 make the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    // The panel takes over the label and deletes it with itself; a caller may keep the pointer to
    // change the text, but no longer than the panel lives.
    text->setParent(panel);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

QWidget *unavailablePanel(const QString &symbol, const QString &title, const QString &description, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(8);
    column->addStretch(1);
    auto *icon = new QLabel(panel);
    ThemedTints::symbol(*icon, symbol, 40, QPalette::PlaceholderText);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel *heading = SheetParts::label(title, TextStyle::title3, QFont::DemiBold, false, panel);
    // The object names let findChild reach the two labels, as the function returns only the panel.
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *detail = SheetParts::label(description, TextStyle::callout, QFont::Normal, true, panel);
    detail->setObjectName(QStringLiteral("unavailableDescription"));
    detail->setAlignment(Qt::AlignCenter);
    // Lets a long description break into lines instead of widening the panel.
    detail->setWordWrap(true);
    column->addWidget(detail);
    column->addStretch(1);
    return panel;
}

} // namespace InspectSheetParts
