#include "views/common/FileChooser.h"

#include "views/common/ModalSheet.h"
#include "views/common/SaveNameDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <optional>

namespace {

// Takes files and folders together: whatever is selected when the confirm button is pressed. A
// path typed to a folder still goes there, as in any file dialog.
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    {
        if (const QString typed = typedFolder(); !typed.isEmpty()) {
            setDirectory(typed);
            findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->clear();
            // The typed path selected the folder in the listing left behind: it is not a choice.
            if (auto *listing = findChild<QAbstractItemView *>(QStringLiteral("listView")))
                listing->selectionModel()->clearSelection();
            return;
        }
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return;
        // A name that does not exist gets the dialog's own "not found" answer.
        if (!std::all_of(chosen.begin(), chosen.end(), [](const QString &path) { return QFileInfo::exists(path); })) {
            QFileDialog::accept();
            return;
        }
        // QFileDialog::accept would open a chosen folder instead of answering with it.
        Q_EMIT filesSelected(chosen);
        QDialog::accept();
    }

private:
    QString typedFolder() const
    {
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QString text = edit ? edit->text().trimmed() : QString();
        if (!text.contains(QLatin1Char('/')) && text != QLatin1String("~"))
            return {};
        if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
            text.replace(0, 1, QDir::homePath());
        const QFileInfo folder(directory().absoluteFilePath(text));
        return folder.isDir() ? folder.absoluteFilePath() : QString();
    }
};

// The rows of a dialog that shows no hidden entries. Qt's own dialog lists a hidden folder that
// it was once asked for (the remembered folder ~/.ssh, after the key chooser) even with hidden
// entries off, in this and every later run; here a hidden entry is never a row, but for the folder
// shown and those above it, which the dialog needs in order to show it.
class VisibleEntries : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSourceModel(QAbstractItemModel *model) override
    {
        QSortFilterProxyModel::setSourceModel(model);
        if (auto *files = qobject_cast<QFileSystemModel *>(model))
            connect(files, &QFileSystemModel::rootPathChanged, this, [this] { invalidateRowsFilter(); });
    }
    // The dialog's own order: folders first, then by its column.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QModelIndex entry = files->index(row, 0, parent);
        if (!files->fileInfo(entry).isHidden())
            return true;
        const QString path = files->filePath(entry);
        const QString shown = files->rootPath();
        return shown == path || shown.startsWith(path + QLatin1Char('/'));
    }
};

// The folder above the first hidden folder of `path`; none when no folder of it is hidden.
std::optional<QString> aboveFirstHiddenFolder(const QString &path)
{
    const QStringList names = QDir::cleanPath(path).split(QLatin1Char('/'));
    for (qsizetype index = 1; index < names.size(); ++index) {
        if (names[index].startsWith(QLatin1Char('.')))
            return index == 1 ? QStringLiteral("/") : names.first(index).join(QLatin1Char('/'));
    }
    return std::nullopt;
}

// Keeps hidden entries out of a dialog that does not show them, whatever an earlier one showed:
// the remembered folder it opens on when given none, the folders of its "Look in" history, and
// its rows.
void hideHiddenEntries(QFileDialog &dialog, bool startGiven)
{
    if (!startGiven) {
        if (const std::optional<QString> visible = aboveFirstHiddenFolder(dialog.directory().absolutePath()))
            dialog.setDirectory(*visible);
    }
    QStringList history = dialog.history();
    if (history.removeIf([](const QString &folder) { return aboveFirstHiddenFolder(folder).has_value(); }) > 0)
        dialog.setHistory(history);
    // Qt's own dialog only: a platform's lists its own rows.
    if (dialog.findChild<QFileSystemModel *>())
        dialog.setProxyModel(new VisibleEntries(&dialog));
}

// The folder a folder pick opens on: `start` itself, or while it does not exist yet the nearest
// folder above it that does. Given a missing path, Qt types its last name into the name field, and
// the dialog refuses to choose until the user clears it.
QString existingFolder(const QString &start)
{
    if (start.isEmpty())
        return start;
    QString folder = QDir::cleanPath(QFileInfo(start).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return {};
        folder = above;
    }
    return folder;
}

// The message goes on a line of its own above the dialog's controls, wrapped to the dialog's width;
// in the place of a label of the grid it would squeeze the box beside it.
void showMessage(QFileDialog &dialog, const QString &message)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return; // the platform's dialog: it has no place for one
    struct Placed {
        QLayoutItem *item;
        int row, column, rows, columns;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed entry {};
        grid->getItemPosition(grid->count() - 1, &entry.row, &entry.column, &entry.rows, &entry.columns);
        entry.item = grid->takeAt(grid->count() - 1);
        placed << entry;
    }
    QList<int> stretches;
    for (int row = 0; row < grid->rowCount(); ++row)
        stretches << grid->rowStretch(row);
    for (int row = 0; row < stretches.size(); ++row)
        grid->setRowStretch(row + 1, stretches[row]);
    grid->setRowStretch(0, 0);
    for (const Placed &entry : std::as_const(placed))
        grid->addItem(entry.item, entry.row + 1, entry.column, entry.rows, entry.columns);
    auto *label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("chooserMessage"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}

QFileDialog *makeDialog(QWidget *parent, const FileChooser::Request &request)
{
    using FileChooser::Pick;
    if (request.pick == Pick::filesAndFolders) {
        auto *dialog = new FilesAndFoldersDialog(parent, request.title, request.start);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        return dialog;
    }
    if (request.pick == Pick::saveName)
        return new SaveNameDialog(parent, request.title, request.start, request.completedPath, request.refusal);
    auto *dialog = new QFileDialog(
        parent, request.title, request.pick == Pick::folder ? existingFolder(request.start) : request.start);
    switch (request.pick) {
    case Pick::folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case Pick::file:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Pick::saveName:
    case Pick::filesAndFolders:
        break;
    }
    return dialog;
}

} // namespace

namespace FileChooser {

QList<QUrl> Choice::urls() const
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

QFileDialog *open(QWidget *over, const Request &request, std::function<void(const Choice &)> chosen)
{
    QFileDialog *dialog = makeDialog(over ? over->window() : nullptr, request);
    if (!request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (!request.message.isEmpty())
        showMessage(*dialog, request.message);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    // Set every time: no dialog takes hidden items from one opened before it.
    dialog->setFilter(request.showHidden ? dialog->filter() | QDir::Hidden : dialog->filter() & ~QDir::Hidden);
    if (!request.showHidden)
        hideHiddenEntries(*dialog, !request.start.isEmpty());
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);
    QObject::connect(dialog, &QFileDialog::filesSelected, over ? static_cast<QObject *>(over) : dialog,
        [dialog, filtered = !request.nameFilters.isEmpty(), chosen = std::move(chosen)](const QStringList &paths) {
            if (paths.isEmpty())
                return;
            const auto *save = dynamic_cast<const SaveNameDialog *>(dialog);
            chosen({ paths, filtered ? dialog->selectedNameFilter() : QString(), save && save->replacesExisting() });
        });
    ModalSheet::open(*dialog);
    return dialog;
}

} // namespace FileChooser
