#pragma once

#include <QString>
#include <QTextDocument>

// The text a user reads in a tooltip: Qt draws a tooltip that looks like markup as rich text, so
// "<b>x</b>" reads "x" and "<img src=…>" reads as nothing (and loads a picture).
inline QString toolTipAsRead(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}
