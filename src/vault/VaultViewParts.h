#pragma once

#include "views/window/TextStyle.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

class QPushButton;

// The pieces the vault window, its rows and its password sheet share.
namespace VaultViewParts {

// A symbol `size` pixels square in `color`.
QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent);
void setSymbol(QLabel &label, const QString &name, int size, const QColor &color);
// A symbol and a plain-text label side by side, in the label's style and colour (the palette's
// text colour when `color` is invalid). The text label is named "titledText".
QWidget *titledSymbol(const QString &name, const QString &text, TextStyle style, QFont::Weight weight,
    const QColor &color, QWidget *parent);
void setTextColor(QLabel &label, const QColor &color);
// A push button filled with `tint` and white text; not the default button unless its sheet makes
// it one, so Return in a field of the window presses nothing.
QPushButton *prominentButton(const QString &title, const QColor &tint, QWidget *parent);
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
