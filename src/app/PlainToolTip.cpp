#include "app/PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped inside a paragraph that keeps every blank: always rich text, and markup-free.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
