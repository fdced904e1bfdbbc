/*
 * Makes the small widgets from which the sheets are put together. The functions that return a
 * widget create it under the given parent, which owns it, and leave placing it to the caller;
 * showElidedPath() changes a label that already exists. Colours are passed on as palette roles
 * rather than fixed values.
 */
#include "sftp_tools/SheetParts.h"

#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "views/common/WashPanel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace SheetParts {

// The row is returned without a parent layout and must be added to one; its widgets already belong
// to `sheet`.
QHBoxLayout *header(QDialog *sheet, const QString &symbolName, const QString &title)
{
    auto *row = new QHBoxLayout;
    row->addWidget(symbol(symbolName, 20, QPalette::WindowText, sheet));
    auto *label = new QLabel(title, sheet);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch();
    auto *close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    // The button shows only an icon, so this name is what a screen reader can announce.
    close->setAccessibleName(QCoreApplication::translate("SheetParts", "Close"));
    close->setIconSize(QSize(18, 18));
    ThemedTints::symbol(*close, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    QObject::connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
    row->addWidget(close);
    return row;
}

QWidget *box(QWidget *parent, qreal opacity, int radius, int inset)
{
    auto *frame = new WashPanel(QPalette::WindowText, opacity, radius, parent);
    frame->setObjectName(QStringLiteral("sheetBox"));
    frame->setContentsMargins(inset, inset, inset, inset);
    return frame;
}

QLabel *caption(const QString &text, QWidget *parent, qreal scale)
{
    auto *label = new QLabel(text, parent);
    // Captions may show file names; as plain text, one such as "<b>a</b>" appears literally
    // instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

void showElidedPath(QLabel *label, const QString &path, int width)
{
    label->setTextFormat(Qt::PlainText);
    // Measured with the font the label has now, so a caller that changes the font must do it
    // before this call.
    label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, width));
    label->setToolTip(plainToolTip(path));
}

QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    ThemedTints::symbol(*label, name, size, color);
    return label;
}

} // namespace SheetParts
