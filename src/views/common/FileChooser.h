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
    saveName, // one name to write, new or existing (the dialog asks before an existing one; SaveNameDialog)
};

struct Request {
    Pick pick = Pick::folder;
    QString title = {};
    // The confirm button's text; empty: the dialog's own ("Choose", "Open", "Save").
    QString acceptLabel = {};
    // Where the dialog opens: a folder, or a file whose folder it shows with the file selected;
    // empty: the folder it showed last (without hidden entries: the folder above its first hidden
    // one). A folder pick given a path that does not exist (yet) opens on the nearest folder above
    // it that does.
    QString start = {};
    // The name proposed in the name field.
    QString proposedName = {};
    // A wrapped line above the dialog's controls.
    QString message = {};
    // "Title (*.ext …)" entries, the first chosen at first; empty: every file.
    QStringList nameFilters = {};
    // Off: no hidden entry is listed, even one an earlier dialog showed and Qt remembered, but for
    // the folder shown and those above it.
    bool showHidden = false;
    // A saveName pick only: the path written for the one the user gave under the name filter chosen,
    // when the app completes names; the question before replacing a file, and the answer, are
    // about that path. Empty: the path as given.
    std::function<QString(const QString &path, const QString &nameFilter)> completedPath = {};
    // A saveName pick only: why the (completed) path may not be chosen, said in the dialog, which
    // stays open for another name; empty when it may. Runs on the thread pool: it may look at disks.
    std::function<QString(const QString &path)> refusal = {};
};

struct Choice {
    // Absolute paths, in the dialog's order; never empty. A single pick has one.
    QStringList paths;
    // The name filter chosen in the dialog, empty without filters.
    QString nameFilter;
    // A saveName pick: a file exists at the path, and the user agreed to replace it.
    bool replacesExisting = false;
    const QString &path() const { return paths.constFirst(); }
    QUrl url() const { return QUrl::fromLocalFile(path()); }
    QList<QUrl> urls() const;
};

// Opens the dialog and returns it, already shown; it deletes itself once it closes.
QFileDialog *open(QWidget *over, const Request &request, std::function<void(const Choice &)> chosen);

} // namespace FileChooser
