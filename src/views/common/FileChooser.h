#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QFileDialog;
class QWidget;

// The one way the app asks the user for local folders and files: Qt's file dialog, opened as a
// sheet (ModalSheet) over the window of `over`, with no nested event loop. The answer is read from
// filesSelected, which Qt's own dialog and the platform's both emit once the user confirms (Qt's
// own never emits urlSelected). `chosen` runs then, with the dialog still open, never on Cancel,
// and not at all once `over` is gone.
namespace FileChooser {

enum class Pick {
    folder, // one existing folder
    file, // one existing file
    filesAndFolders, // existing files and folders together, several at once; always Qt's own dialog
    saveName, // one name to write, new or existing (the dialog asks before an existing one)
};

struct Request {
    Pick pick = Pick::folder;
    QString title = {};
    // The confirm button's text; empty: the dialog's own ("Choose", "Open", "Save").
    QString acceptLabel = {};
    // Where the dialog opens: a folder, or a file whose folder it shows with the file selected;
    // empty: the folder it showed last.
    QString start = {};
    // The name proposed in the name field.
    QString proposedName = {};
    // A line above the folder list.
    QString message = {};
    // "Title (*.ext …)" entries, the first chosen at first; empty: every file.
    QStringList nameFilters = {};
    bool showHidden = false;
};

struct Choice {
    // Absolute paths, in the dialog's order; never empty. A single pick has one.
    QStringList paths;
    // The name filter chosen in the dialog, empty without filters.
    QString nameFilter;
    const QString &path() const { return paths.constFirst(); }
    QUrl url() const { return QUrl::fromLocalFile(path()); }
    QList<QUrl> urls() const;
};

// Opens the dialog and returns it, already shown; it deletes itself once it closes.
QFileDialog *open(QWidget *over, const Request &request, std::function<void(const Choice &)> chosen);

} // namespace FileChooser
