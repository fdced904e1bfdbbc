#include "commands/FolderChooser.h"

#include "views/common/ModalSheet.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

struct FolderChooserText {
    Q_DECLARE_TR_FUNCTIONS(FolderChooser)
};

} // namespace

namespace FolderDialog {

void choose(const QUrl &start, std::function<void(const QUrl &)> chosen)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, FolderChooserText::tr("Move Here"));
    dialog->setWindowTitle(FolderChooserText::tr("Choose the destination folder to move the items"));
    dialog->setDirectory(start.isLocalFile() ? start.toLocalFile() : QDir::homePath());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [chosen = std::move(chosen)](const QString &folder) { chosen(QUrl::fromLocalFile(folder)); });
    ModalSheet::open(*dialog);
}

} // namespace FolderDialog
