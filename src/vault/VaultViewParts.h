#pragma once

#include "app/ThemedTints.h"
#include "views/window/TextStyle.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

class ProminentButton;
class QPushButton;

// The pieces the vault window, its rows and its password sheet share.
namespace VaultViewParts {

// A symbol `size` pixels square in `color`, drawn again on a theme switch.
QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent);
void setSymbol(QLabel &label, const QString &name, int size, const ThemedTints::SymbolColor &color);
// A symbol and a plain-text label side by side, in the label's style and the accent `color` as it
// reads in the theme in force (the palette's text colour when `color` is invalid). The text label
// is named "titledText".
QWidget *titledSymbol(const QString &name, const QString &text, TextStyle style, QFont::Weight weight,
    const QColor &color, QWidget *parent);
// A prominent button filled with `tint` (ProminentButton); not the default button unless its sheet
// makes it one, so Return in a field of the window presses nothing.
ProminentButton *prominentButton(const QString &title, const QColor &tint, QWidget *parent);
QPushButton *plainButton(const QString &title, QWidget *parent);

} // namespace VaultViewParts

// A rounded rectangle in the scheme in force: the form's card on the regular material, a vault
// row on a faint wash of the text colour.
class VaultCard : public QFrame {
    Q_OBJECT
public:
    enum class Surface { material, faint };
    VaultCard(Surface surface, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Surface m_surface;
    int m_radius;
};

// A one-line plain-text label that cuts a long text in the middle, so both ends of a path stay
// readable; the whole text is its tooltip.
class VaultPathLabel : public QLabel {
    Q_OBJECT
public:
    explicit VaultPathLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_text; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
};
