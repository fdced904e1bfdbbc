#include "views/common/FileChooser.h"

#include "views/common/ModalSheet.h"
#include "views/common/SaveNameDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>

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
    auto *dialog = new QFileDialog(parent, request.title, request.start);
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
        dialog->setLabelText(QFileDialog::LookIn, request.message);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (request.showHidden)
        dialog->setFilter(dialog->filter() | QDir::Hidden);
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
