#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

// Message boxes as the app shows them: window-modal, deleted on close, title and message as plain
// text (names from disks and servers are never read as markup), and a message that wraps at a
// readable width. Qt wraps the message to the width of the title and buttons, so a short title
// with one button gave a column about 150 pixels wide.
namespace AlertBox {

struct Button {
    QString title;
    QMessageBox::ButtonRole role;
};

// The buttons, by index, that Return and Escape press; without an escape button Qt picks one by role.
struct Keys {
    int defaultButton = 0;
    std::optional<int> escapeButton;
};

// Opens (without a nested event loop) a box titled `title` with `message` below it. `answer`
// tells which button closed it.
QMessageBox *open(
    QWidget *parent, const QString &title, const QString &message, const QList<Button> &buttons, Keys keys = {});

// Adds a button whose title shows as written: an "&" in it is no shortcut mark.
QPushButton *addButton(QMessageBox *box, const QString &title, QMessageBox::ButtonRole role);

// The index in the order given to `open` of the button that closed `box`; -1 when it was closed
// another way (Escape without an escape button, the window's close button).
int answer(const QMessageBox *box);

// Makes both labels plain text and widens the message to its one-line width, at most
// `readableWidth`; call after the texts change.
void makeReadable(QMessageBox *box);
void setMessage(QMessageBox *box, const QString &message);

inline constexpr int readableWidth = 420;

} // namespace AlertBox
