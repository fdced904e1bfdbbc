#include "commands/DownloadDialogs.h"

#include "views/common/ModalSheet.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

struct DownloadDialogText {
    Q_DECLARE_TR_FUNCTIONS(DownloadDialogs)
};

QFileDialog *dialogOverActiveWindow(const QString &title, std::function<void(const QUrl &)> chosen)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setWindowTitle(title);
    dialog->setDirectory(QDir::homePath());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [chosen = std::move(chosen)](const QString &path) { chosen(QUrl::fromLocalFile(path)); });
    return dialog;
}

} // namespace

namespace DownloadDialogs {

void chooseFolder(std::function<void(const QUrl &)> chosen)
{
    QFileDialog *dialog = dialogOverActiveWindow(DownloadDialogText::tr("Choose Download Folder"), std::move(chosen));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::LookIn, DownloadDialogText::tr("Selected SFTP items will be downloaded here."));
    ModalSheet::open(*dialog);
}

void chooseZipFile(std::function<void(const QUrl &)> chosen)
{
    QFileDialog *dialog
        = dialogOverActiveWindow(DownloadDialogText::tr("Save SFTP Download as ZIP"), std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(DownloadDialogText::tr("SFTP Download.zip"));
    ModalSheet::open(*dialog);
}

} // namespace DownloadDialogs
