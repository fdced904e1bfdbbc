/*
 * Builds the small widgets of the vault's views, each new one owned by the parent passed in.
 * titledSymbol() makes its text label first, because the symbol takes its size from that label's
 * font, then gets the symbol through symbol() and setSymbol(). The card paints its own background
 * at each paint, so it reads the theme afresh. The path label keeps its whole text apart from the
 * text on show, and cuts it anew whenever the text or the width changes.
 */
#include "vault/VaultViewParts.h"

#include "app/Materials.h"
#include "app/PlainToolTip.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "views/common/ProminentButton.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace VaultViewParts {

QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setSymbol(*label, name, size, color);
    return label;
}

// Also serves a label already on screen: a new size replaces the fixed one set before.
void setSymbol(QLabel &label, const QString &name, int size, const ThemedTints::SymbolColor &color)
{
    ThemedTints::symbol(label, name, size, color);
    label.setFixedSize(size, size);
}

QWidget *titledSymbol(const QString &name, const QString &text, TextStyle style, QFont::Weight weight,
    const QColor &color, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel *title = SheetParts::label(text, style, weight, false, box);
    title->setObjectName(QStringLiteral("titledText"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An invalid colour leaves the label with its own text colour; the symbol then takes the
    // WindowText role below.
    if (color.isValid())
        ThemedTints::text(*title, color);
    const ThemedTints::SymbolColor tint
        = color.isValid() ? ThemedTints::SymbolColor(color) : ThemedTints::SymbolColor(QPalette::WindowText);
    // One line of the title's font high and aligned to the top, so the symbol stays beside the
    // first line when the text wraps.
    row->addWidget(symbol(name, QFontMetrics(title->font()).height(), tint, box), 0, Qt::AlignTop);
    row->addWidget(title, 1);
    return box;
}

QPushButton *plainButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // A push button inside a QDialog is auto-default unless told otherwise, and Return could then
    // press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

ProminentButton *prominentButton(const QString &title, const QColor &tint, QWidget *parent)
{
    auto *button = new ProminentButton(title, tint, parent);
    button->setDefault(false);
    return button;
}

} // namespace VaultViewParts

VaultCard::VaultCard(Surface surface, int radius, QWidget *parent)
    : QFrame(parent)
    , m_surface(surface)
    , m_radius(radius)
{
}

void VaultCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    const bool dark = ThemeManager::shared().isDark();
    painter.fillPath(
        shape, m_surface == Surface::material ? Materials::regular(dark) : Materials::primary(dark, 0.055));
}

VaultPathLabel::VaultPathLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets the layout make the label narrower than its text; a long path
    // would otherwise push the window wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void VaultPathLabel::setFullText(const QString &text)
{
    m_text = text;
    setToolTip(plainToolTip(text));
    elide();
}

QSize VaultPathLabel::minimumSizeHint() const
{
    // The width of four ellipses, whatever the text, is the least the label asks for; the height
    // stays QLabel's.
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height() };
}

void VaultPathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void VaultPathLabel::elide()
{
    // Cut from m_text, not from the text shown, so a wider label gets back what a narrower one
    // lost.
    setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}
