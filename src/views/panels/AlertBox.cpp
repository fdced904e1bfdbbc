/*
 * Builds a message box, gives each button its position in the caller's list as a property, and
 * opens it as a sheet; the position is read back from the clicked button. Text format and width
 * are set before the box opens and again when the message changes.
 */
#include "views/panels/AlertBox.h"

#include "views/common/ModalSheet.h"

#include <QLabel>
#include <QPushButton>

namespace AlertBox {

namespace {

    constexpr const char *indexProperty = "alertButtonIndex";

    QMessageBox *create(QWidget *parent, const QString &title, const QString &message)
    {
        auto *box = new QMessageBox(parent);
        box->setIcon(QMessageBox::NoIcon);
        box->setWindowTitle(title);
        box->setText(title);
        box->setInformativeText(message);
        return box;
    }

} // namespace

QMessageBox *open(
    QWidget *parent, const QString &title, const QString &message, const QList<Button> &buttons, Keys keys)
{
    QMessageBox *box = create(parent, title, message);
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        QPushButton *button = addButton(box, buttons[index].title, buttons[index].role);
        button->setProperty(indexProperty, int(index));
        // An index outside the list matches no button, and an empty escapeButton equals no index,
        // so Qt's own choice stays.
        if (index == keys.defaultButton)
            box->setDefaultButton(button);
        if (index == keys.escapeButton)
            box->setEscapeButton(button);
    }
    makeReadable(box);
    ModalSheet::open(*box);
    return box;
}

QPushButton *addButton(QMessageBox *box, const QString &title, QMessageBox::ButtonRole role)
{
    // Qt shows "&&" as one ampersand, so "Save & Quit" is passed on as "Save && Quit".
    return box->addButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), role);
}

int answer(const QMessageBox *box)
{
    const QAbstractButton *clicked = box->clickedButton();
    return clicked ? clicked->property(indexProperty).toInt() : -1;
}

void makeReadable(QMessageBox *box)
{
    // QMessageBox guesses the format of its texts, and its message label has no setting of its own.
    box->setTextFormat(Qt::PlainText);
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // The label exists only once the box has an informative text.
    if (auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        int lineWidth = 0;
        for (const QString &line : message->text().split(QLatin1Char('\n')))
            lineWidth = qMax(lineWidth, message->fontMetrics().horizontalAdvance(line));
        // The label's frame and margins take a few pixels more than the text itself.
        message->setMinimumWidth(qMin(lineWidth + 2 * message->margin() + 4, readableWidth));
    }
}

void setMessage(QMessageBox *box, const QString &message)
{
    box->setInformativeText(message);
    makeReadable(box);
}

} // namespace AlertBox
