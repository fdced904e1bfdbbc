/*
 * Creates separators and labels for sheets; the parent passed in owns them through Qt.
 */
#include "views/window/SheetParts.h"

#include <QFrame>
#include <QLabel>

namespace SheetParts {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the foreground role's colour, so this role sets its shade.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel *label(const QString &text, TextStyle style, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(style, weight));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace SheetParts
