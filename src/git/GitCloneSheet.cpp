/*
 * Collects a source and a destination for a clone and passes them to a callback. Each edit of
 * either field runs updateControls, which decides whether Clone can be pressed; pressing it closes
 * the sheet and then makes the call. The folder given at the start serves twice, as the beginning
 * of the suggested destination and as the base for relative paths in the folder chooser.
 */
#include "git/GitCloneSheet.h"

#include "git/GitViewParts.h"
#include "views/common/FileChooser.h"
#include "views/common/ModalSheet.h"
#include "views/window/SheetParts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cloneSheetWidth = 560;
} // namespace

// For a default destination of /home/me the field starts as /home/me/cloned-repository, while
// m_folder stays /home/me.
GitCloneSheet::GitCloneSheet(const QUrl &defaultDestination, CloneAction onClone, QWidget *parent)
    : QDialog(parent)
    , m_onClone(std::move(onClone))
    , m_folder(defaultDestination.toLocalFile())
{
    setWindowTitle(tr("Clone Git Repository"));
    setFixedWidth(cloneSheetWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    stack->addWidget(SheetParts::label(tr("Clone Git Repository"), TextStyle::headline, QFont::DemiBold, false, this));

    m_source = new QLineEdit(this);
    m_source->setPlaceholderText(tr("Repository URL or local path"));
    stack->addWidget(m_source);

    auto *destinationRow = new QHBoxLayout;
    m_destination = new QLineEdit(defaultDestination.toLocalFile() + QStringLiteral("/cloned-repository"), this);
    m_destination->setPlaceholderText(tr("New destination folder"));
    m_choose = GitViewParts::button(tr("Choose…"), this);
    connect(m_choose, &QPushButton::clicked, this, &GitCloneSheet::chooseDestination);
    destinationRow->addWidget(m_destination, 1);
    destinationRow->addWidget(m_choose);
    stack->addLayout(destinationRow);

    QLabel *note = SheetParts::label(tr("Choose a new or empty destination folder. Corvalent does not send "
                                        "credentials; Git uses your existing SSH keys or credential helper."),
        TextStyle::caption, QFont::Normal, true, this);
    note->setWordWrap(true);
    stack->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = GitViewParts::button(tr("Cancel"), this);
    m_clone = GitViewParts::prominentButton(tr("Clone"), this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clone, &QPushButton::clicked, this, [this] {
        // Closed first: the clone's progress and errors belong to the window below.
        const QString source = m_source->text();
        const QString destination = m_destination->text();
        // The callback and both texts are copied into locals before accept(), so the call that
        // follows does not depend on the sheet, which deletes itself on closing.
        CloneAction onClone = m_onClone;
        accept();
        onClone(source, destination);
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clone);
    stack->addLayout(buttons);

    connect(m_source, &QLineEdit::textChanged, this, &GitCloneSheet::updateControls);
    connect(m_destination, &QLineEdit::textChanged, this, &GitCloneSheet::updateControls);
    // The source starts empty, so this first call leaves Clone disabled until something is typed.
    updateControls();
}

// The returned pointer is good only while the sheet is open; a caller that keeps it longer has to
// track its deletion.
GitCloneSheet *GitCloneSheet::present(QWidget *parent, const QUrl &defaultDestination, CloneAction onClone)
{
    auto *sheet = new GitCloneSheet(defaultDestination, std::move(onClone), parent);
    ModalSheet::open(*sheet);
    return sheet;
}

void GitCloneSheet::updateControls()
{
    // Trimming serves the check alone: a text of spaces counts as blank, but the callback gets the
    // untrimmed text.
    m_clone->setEnabled(!m_source->text().trimmed().isEmpty() && !m_destination->text().trimmed().isEmpty());
}

// The chosen folder becomes the destination itself; cancelling keeps the text. The dialog opens
// on the destination, or on the nearest folder above it while it does not exist yet; a relative
// destination lies in the window's folder, as the clone takes it.
void GitCloneSheet::chooseDestination()
{
    // absoluteFilePath leaves an absolute path as it is and puts a relative one under m_folder:
    // with /home/me, "work/repo" starts the chooser at /home/me/work/repo. A blank field starts it
    // at m_folder.
    const QString typed = m_destination->text().trimmed();
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder,
            .title = tr("Choose Destination Folder"),
            .start = typed.isEmpty() ? m_folder : QDir(m_folder).absoluteFilePath(typed) },
        [this](const FileChooser::Choice &choice) { m_destination->setText(choice.path()); });
}

#include "moc_GitCloneSheet.cpp"
