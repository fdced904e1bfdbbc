#pragma once

#include <QWidget>

class QColor;
class QDialog;
class QFrame;
class QLabel;

// What the inspection sheets share: the window's backdrop behind the whole sheet, a toolbar row on
// the ultra-thin material, the tool's title and the panel shown when there is nothing to show.
namespace InspectSheetParts {

// Lays the application's window background under the whole of `sheet` and gives the transparent
// surface above it, filling the sheet, that takes the sheet's contents.
QWidget *installBackdrop(QDialog &sheet);

// A row filled with the ultra-thin material of the scheme in force.
class MaterialRow : public QWidget {
public:
    explicit MaterialRow(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The symbol and the title of a tool, in the title-3 font at semibold weight, in violet.
QWidget *toolTitle(const QString &symbol, const QString &title, QWidget *parent);

// A plain one-pixel vertical line.
QFrame *verticalDivider(QWidget *parent);

// Shows `symbol` in `icon`, tinted `color` as it reads in the theme in force, as high as a line of
// `text`.
void setSymbol(QLabel &icon, const QString &symbol, const QColor &color, const QLabel &text);

// A busy indicator over `text`, centred in the space available.
QWidget *progressPanel(QLabel *text, QWidget *parent);

// A symbol, a title and a description centred in the space available.
QWidget *unavailablePanel(const QString &symbol, const QString &title, const QString &description, QWidget *parent);

} // namespace InspectSheetParts
