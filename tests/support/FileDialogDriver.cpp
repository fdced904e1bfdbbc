/*
 * Finds a running QFileDialog in the widget tree and works it with real clicks and key presses.
 * The widgets are looked up by the object names Qt gives them inside its own dialog, so a native
 * platform dialog cannot be driven. waitForDialog and clickEntry poll through waitUntil until the
 * dialog or the entry shows, while listedNames reads what is there at once. typeAndAnswer puts a
 * timer around typeAndReturn, because the key press may not return before a message is closed.
 */
#include "support/FileDialogDriver.h"

#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

QFileDialog *visibleDialog(QWidget *window)
{
    // Looked at first, since a dialog that is not modal can only be found as a child.
    if (window) {
        for (QFileDialog *dialog : window->findChildren<QFileDialog *>())
            if (dialog->isVisible())
                return dialog;
    }
    // The cast gives null for no modal widget and for one of another kind, such as a message box.
    auto *modal = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return modal && modal->isVisible() ? modal : nullptr;
}

// The list or the detail view, whichever the dialog shows.
QAbstractItemView *shownView(QFileDialog &dialog)
{
    // The names keep out other item views, such as the dialog's sidebar.
    for (auto *view : dialog.findChildren<QAbstractItemView *>())
        if (view->isVisible()
            && (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")))
            return view;
    return nullptr;
}

QModelIndex entryIndex(QAbstractItemView &view, const QString &name)
{
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    // An invalid index keeps clickEntry waiting.
    return {};
}

} // namespace

namespace FileDialogDriver {

QFileDialog *waitForDialog(QWidget *window)
{
    QFileDialog *dialog = nullptr;
    // The result needs no check: on a timeout the last poll has left `dialog` null.
    waitUntil([&] { return (dialog = visibleDialog(window)) != nullptr; });
    return dialog;
}

void goUp(QFileDialog &dialog)
{
    dialog.findChild<QToolButton *>(QStringLiteral("toParentButton"))->click();
}

void typeAndReturn(QFileDialog &dialog, const QString &text)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // Typed as a user types, into the focused field of the active dialog: only then does Qt's
    // dialog drop the entry an earlier name selected in its list, which would otherwise be the
    // answer instead of the name typed.
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the dialog never became the active window";
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool clickEntry(QFileDialog &dialog, const QString &name)
{
    QAbstractItemView *view = nullptr;
    QModelIndex index;
    // View and index are fetched anew on each poll, as the folder's entries arrive while the event
    // loop runs.
    if (!waitUntil([&] { return (view = shownView(dialog)) && (index = entryIndex(*view, name)).isValid(); }))
        return false;
    // Must come before visualRect: an entry scrolled out of sight has its rectangle outside the
    // viewport, and the click would miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return view->selectionModel()->isSelected(index);
}

QStringList listedNames(QFileDialog &dialog)
{
    QStringList names;
    if (QAbstractItemView *view = shownView(dialog)) {
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    }
    return names;
}

QPushButton *acceptButton(QFileDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
}

QPushButton *cancelButton(QFileDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel);
}

QString typeAndAnswer(QFileDialog &dialog, const QString &text, const QString &button)
{
    std::optional<QString> seen;
    QTimer answerer;
    // The QPointer turns null if the dialog is deleted while the timer still runs, and `seen`
    // limits the answers to one message.
    QObject::connect(&answerer, &QTimer::timeout, [&seen, &button, shown = QPointer(&dialog)] {
        if (seen || !shown)
            return;
        for (QMessageBox *box : shown->findChildren<QMessageBox *>()) {
            if (!box->isVisible())
                continue;
            // Read before the click, which may end the box.
            seen = box->text();
            const QList<QAbstractButton *> buttons = box->buttons();
            // Compares the whole label, so an "&" marking a shortcut counts as part of it.
            const auto titled = std::find_if(buttons.begin(), buttons.end(),
                [&](const QAbstractButton *candidate) { return candidate->text() == button; });
            if (titled != buttons.end()) {
                (*titled)->click();
            } else {
                seen = QStringLiteral("no button %1: %2").arg(button, *seen);
                box->reject();
            }
            return;
        }
    });
    // Started before the key press, since a message with its own event loop would keep any later
    // line from running.
    answerer.start(20);
    typeAndReturn(dialog, text);
    waitUntil([&] { return seen.has_value(); });
    return seen.value_or(QStringLiteral("no message"));
}

} // namespace FileDialogDriver
