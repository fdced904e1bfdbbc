/*
 * Builds a dialog that collects local sources, a conflict rule and an extract flag, and passes all
 * three to a callback. The constructor lays out the widgets, connects the buttons and ends with
 * refresh(), which derives the count, the names, the button texts and the enabled state from
 * m_sources. Both the file chooser's result and outside callers change that list through
 * setSources(), which runs refresh() again. The radio buttons and the checkbox are read only when
 * upload() runs, so their state is not mirrored in a member.
 */
#include "sftp_tools/SFTPUploadSheet.h"

#include "app/ColorPalette.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "sftp_tools/SheetParts.h"
#include "views/common/FileChooser.h"
#include "views/common/ModalSheet.h"
#include "views/common/ProminentButton.h"
#include "views/window/ContentView.h"
#include "views/window/WindowSheets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SFTPUploadSheet::SFTPUploadSheet(const QUrl &remoteFolder, UploadAction onUpload, QWidget *parent)
    : QDialog(parent)
    , m_remoteFolder(remoteFolder)
    , m_onUpload(std::move(onUpload))
{
    setWindowTitle(tr("Upload to SFTP"));
    constexpr int sheetWidth = 620;
    setMinimumWidth(570);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    QHBoxLayout *header = SheetParts::header(this, QStringLiteral("arrow.up.doc.fill"), tr("Upload to SFTP"));
    layout->addLayout(header);

    QWidget *destination = SheetParts::box(this, 0.06, 10, 10);
    auto *destinationRow = new QHBoxLayout(destination);
    destinationRow->setContentsMargins(0, 0, 0, 0);
    destinationRow->addWidget(SheetParts::symbol(QStringLiteral("server.rack"), 12, QPalette::WindowText, destination));
    QLabel *path = SheetParts::caption(QString(), destination);
    path->setForegroundRole(QPalette::WindowText);
    // Decoded fully, so a folder stored as "my%20files" reads "my files". The cut is made once,
    // for 520 pixels, and does not follow a later resize of the sheet.
    SheetParts::showElidedPath(path, remoteFolder.path(QUrl::FullyDecoded), 520);
    destinationRow->addWidget(path, 1);
    layout->addWidget(destination);

    QWidget *sourcesBox = SheetParts::box(this, 0.035, 12, 13);
    auto *sourcesRow = new QHBoxLayout(sourcesBox);
    sourcesRow->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_count = new QLabel(sourcesBox);
    QFont headline = m_count->font();
    headline.setBold(true);
    m_count->setFont(headline);
    texts->addWidget(m_count);
    m_names = SheetParts::caption(QString(), sourcesBox);
    texts->addWidget(m_names);
    sourcesRow->addLayout(texts, 1);
    m_choose = new QPushButton(sourcesBox);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
    // button. With that off, Enter goes on to the default button, Upload, and does nothing while
    // that is disabled.
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, &SFTPUploadSheet::chooseSources);
    sourcesRow->addWidget(m_choose);
    layout->addWidget(sourcesBox);

    QWidget *conflictBox = SheetParts::box(this, 0.035, 12, 13);
    auto *conflicts = new QVBoxLayout(conflictBox);
    conflicts->setContentsMargins(0, 0, 0, 0);
    conflicts->setSpacing(8);
    auto *question = new QLabel(tr("If a remote item already exists"), conflictBox);
    question->setFont(headline);
    conflicts->addWidget(question);
    m_conflictChoice = new QButtonGroup(this);
    // QT_TR_NOOP only marks the texts for translation; the tr() in the loop looks them up when the
    // sheet is built.
    const std::pair<const char *, FileConflictPolicy> choices[] = {
        { QT_TR_NOOP("Keep both — rename new upload"), FileConflictPolicy::keepBoth },
        { QT_TR_NOOP("Replace existing"), FileConflictPolicy::replace },
        { QT_TR_NOOP("Skip existing"), FileConflictPolicy::skip },
    };
    for (const auto &[text, policy] : choices) {
        auto *option = new QRadioButton(tr(text), conflictBox);
        // The policy's number serves as the button's id, which is how conflictRule() gets from the
        // checked button back to a policy.
        m_conflictChoice->addButton(option, int(policy));
        conflicts->addWidget(option);
    }
    m_conflictChoice->button(int(FileConflictPolicy::keepBoth))->setChecked(true);
    conflicts->addWidget(
        SheetParts::caption(tr("This rule applies to every selected item in this upload."), conflictBox));
    layout->addWidget(conflictBox);

    m_extract = new QCheckBox(tr("Extract uploaded ZIP/TAR archives on the server"), this);
    layout->addWidget(m_extract);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_upload = new ProminentButton(QString(), ColorPalette::teal, this);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    m_upload->setDefault(true);
    connect(m_upload, &QPushButton::clicked, this, &SFTPUploadSheet::upload);
    buttons->addWidget(m_upload);
    layout->addLayout(buttons);
    // refresh() writes to m_count, m_names, m_choose and m_upload, which hold no valid pointer
    // before they are built, so it cannot move above them. It must also precede the measuring
    // below, as the texts it sets take part in the height.
    refresh();
    // Asked of the filled layout: before it the sheet asks for no height at all.
    const int height = heightForWidth(sheetWidth);
    // heightForWidth() gives -1 for a layout whose height does not depend on its width; the size
    // hint stands in then.
    resize(sheetWidth, height > 0 ? height : sizeHint().height());
}

SFTPUploadSheet *SFTPUploadSheet::present(QWidget *window, const QUrl &remoteFolder, UploadAction onUpload)
{
    auto *sheet = new SFTPUploadSheet(remoteFolder, std::move(onUpload), window);
    ModalSheet::open(*sheet);
    return sheet;
}

void SFTPUploadSheet::registerWithWindow()
{
    WindowSheets::registerPresenter(WindowSheet::sftpUpload, [](ContentView &window, QWidget *parent) -> QDialog * {
        // The pane active when the sheet is built is the one that uploads, even if another becomes
        // active meanwhile. The QPointer turns null if that pane is destroyed while the sheet is
        // open, and the action then does nothing.
        QPointer<PaneViewModel> pane(window.tabsModel().activePane());
        return new SFTPUploadSheet(
            pane ? pane->currentURL() : QUrl(),
            [pane](const QList<QUrl> &sources, FileConflictPolicy policy, bool extract) {
                if (pane)
                    pane->uploadToSFTP(sources, policy, extract);
            },
            parent);
    });
}

void SFTPUploadSheet::setSources(const QList<QUrl> &sources)
{
    // Replaces the whole list: a second choice does not add to the first.
    m_sources = sources;
    refresh();
}

FileConflictPolicy SFTPUploadSheet::conflictRule() const
{
    // checkedId() is -1 when no button is checked, which falls through to keepBoth, the rule that
    // replaces and skips nothing.
    const int checked = m_conflictChoice->checkedId();
    if (checked == int(FileConflictPolicy::replace))
        return FileConflictPolicy::replace;
    if (checked == int(FileConflictPolicy::skip))
        return FileConflictPolicy::skip;
    return FileConflictPolicy::keepBoth;
}

void SFTPUploadSheet::chooseSources()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::filesAndFolders,
            .title = tr("Choose Files or Folders to Upload"),
            .acceptLabel = tr("Choose"),
            .start = QDir::homePath() },
        [this](const FileChooser::Choice &choice) { setSources(choice.urls()); });
}

void SFTPUploadSheet::upload()
{
    // The button is disabled for an empty list, but this method is public and can be called
    // without it.
    if (m_sources.isEmpty())
        return;
    if (m_onUpload)
        m_onUpload(m_sources, conflictRule(), m_extract->isChecked());
    // Comes last, so the choices are read and handed over before the sheet starts to close.
    accept();
}

void SFTPUploadSheet::refresh()
{
    const int count = int(m_sources.size());
    if (count == 0) {
        m_count->setText(tr("No files or folders selected"));
        m_names->setText(tr("Choose local files or folders to upload."));
        m_choose->setText(tr("Choose…"));
    } else {
        m_count->setText(tr("%n item(s) selected", nullptr, count));
        QStringList names;
        // Names at most the first three: with five sources the count says 5 and three names
        // follow. mid() returns what there is when the list is shorter.
        for (const QUrl &source : m_sources.mid(0, 3))
            names << source.fileName(QUrl::FullyDecoded);
        m_names->setText(names.join(QStringLiteral(", ")));
        m_choose->setText(tr("Change…"));
    }
    m_upload->setText(tr("Upload %n Item(s)", nullptr, int(count)));
    m_upload->setEnabled(count > 0);
}
