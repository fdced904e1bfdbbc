#include "views/common/SaveNameDialog.h"

#include "platform/DetachedTask.h"
#include "platform/PathNames.h"
#include "views/common/ModalSheet.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>

SaveNameDialog::SaveNameDialog(
    QWidget *parent, const QString &title, const QString &start, CompletedPath completedPath, Refusal refusal)
    : QFileDialog(parent, title, start)
    , m_completedPath(std::move(completedPath))
    , m_refusal(std::move(refusal))
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The question comes from here, about the name that will be written.
    setOption(QFileDialog::DontConfirmOverwrite);
    // A link is asked about, and refused, under the name the user gave, not its target's.
    setOption(QFileDialog::DontResolveSymlinks);
}

void SaveNameDialog::accept()
{
    if (m_looking)
        return;
    const QStringList given = selectedFiles();
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // Qt's dialog goes up a folder for "..": no name to look at.
    if (given.isEmpty() || (edit && edit->text() == QLatin1String(".."))) {
        QFileDialog::accept();
        return;
    }
    const QString path = m_completedPath ? m_completedPath(given.first(), selectedNameFilter()) : given.first();
    lookAndAnswer(this, given.first(), path);
}

namespace {

struct SaveNameLook {
    bool isFolder = false;
    QString refusal;
    bool exists = false;
};

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<SaveNameLook()> lookAtSaveName(
    const QString &given, const QString &path, const SaveNameDialog::Refusal &refusal)
{
    return [given, path, refusal] {
        SaveNameLook look;
        struct stat info { };
        look.isFolder = ::stat(QFile::encodeName(given).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        if (look.isFolder)
            return look;
        if (refusal)
            look.refusal = refusal(path);
        // Anything there, a link that leads nowhere included, is replaced only when the user agrees.
        look.exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
        return look;
    };
}

} // namespace

QCoro::Task<> SaveNameDialog::lookAndAnswer(QPointer<SaveNameDialog> dialog, QString given, QString path)
{
    dialog->m_looking = true;
    const SaveNameLook look = co_await awaitDetached(lookAtSaveName(given, path, dialog->m_refusal));
    // Cancel may have closed the dialog meanwhile.
    if (!dialog)
        co_return;
    dialog->m_looking = false;
    if (look.isFolder) {
        dialog->setDirectory(given);
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear();
    } else if (!look.refusal.isEmpty()) {
        dialog->refuse(look.refusal);
    } else if (look.exists) {
        dialog->askToReplace(path);
    } else {
        dialog->finish(path, false);
    }
}

void SaveNameDialog::refuse(const QString &reason)
{
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), reason, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Ok)->setText(tr("OK"));
    ModalSheet::open(*box);
}

void SaveNameDialog::askToReplace(const QString &path)
{
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(),
        tr("“%1” already exists. Do you want to replace it?").arg(PathNames::lastComponent(path)),
        QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    QPushButton *replace = box->addButton(tr("Replace"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Return keeps the file: replacing it takes a deliberate choice.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QDialog::finished, this, [this, box, replace, path] {
        if (box->clickedButton() == replace)
            finish(path, true);
    });
    ModalSheet::open(*box);
}

void SaveNameDialog::finish(const QString &path, bool replaces)
{
    m_replacesExisting = replaces;
    Q_EMIT filesSelected({ path });
    QDialog::accept();
}
