/*
 * Builds the dialog that compares an SFTP folder with a local one and starts a copy either way.
 * Clicks go to the shared model, and the model's change signals call the show functions, which
 * redraw the widgets from it. The list's selection travels both ways, so m_showingSelection marks
 * the times when the code itself changes the list and takeSelection must keep quiet. The
 * constructor calls the show functions once at its end, because the signals report later changes
 * only. The sheet is opened either by present() or by the presenter registered for the window.
 */
#include "sftp_tools/SFTPFolderSyncSheet.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "sftp_tools/SFTPFolderSyncModel.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int syncPathWidth = 250;
constexpr qreal dimmedRowOpacity = 0.55;
// Kept in column 0 beside the relative path under Qt::UserRole, so tintRows can colour a row again
// without going back to the entries.
constexpr int syncStateRole = Qt::UserRole + 1;
constexpr int syncDimmedRole = Qt::UserRole + 2;

// A run may outlive the sheet, and the panes or the window may go before it ends.
SFTPFolderSyncModel::FinishedHandler reloadingPanesAfterRuns(PaneViewModel *pane, TabsModel &tabs)
{
    // Each QPointer turns null when its object is destroyed, and the two are tested apart as
    // either may go first. The pane may also be null from the start, when the window had no active
    // one.
    return [pane = QPointer(pane), tabs = QPointer(&tabs)](const QList<QUrl> &localFolders) {
        if (pane)
            pane->reload();
        if (tabs)
            tabs->reloadPanesShowing(localFolders);
    };
}

// The switch has no default, so a compiler that checks enum switches can point out a state added
// later. A type conflict, or a value outside the enum, gets the warning triangle.
QString stateSymbolName(SFTPFolderSyncState state)
{
    switch (state) {
    case SFTPFolderSyncState::localOnly:
        return QStringLiteral("arrow.up.circle");
    case SFTPFolderSyncState::remoteOnly:
        return QStringLiteral("arrow.down.circle");
    case SFTPFolderSyncState::changed:
        return QStringLiteral("arrow.left.arrow.right.circle");
    case SFTPFolderSyncState::same:
        return QStringLiteral("checkmark.circle");
    case SFTPFolderSyncState::folder:
        return QStringLiteral("folder");
    case SFTPFolderSyncState::typeConflict:
        break;
    }
    return QStringLiteral("exclamationmark.triangle");
}

// Folders follow the palette's placeholder colour, while the other states have fixed colours.
// tintRows adjusts the result for contrast, so these need not be readable on each theme by
// themselves.
QColor stateColor(SFTPFolderSyncState state, const QPalette &palette)
{
    switch (state) {
    case SFTPFolderSyncState::localOnly:
    case SFTPFolderSyncState::remoteOnly:
        return ColorPalette::indigo;
    case SFTPFolderSyncState::changed:
        return ColorPalette::amber;
    case SFTPFolderSyncState::same:
        return ColorPalette::green;
    case SFTPFolderSyncState::folder:
        return palette.color(QPalette::PlaceholderText);
    case SFTPFolderSyncState::typeConflict:
        break;
    }
    return ColorPalette::rose;
}

// Scales the alpha the colour already has instead of setting it: 0.5 at an opacity of 0.55 becomes
// 0.275.
QColor syncRowTint(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The state's symbol in its colour, and on a selected row in the selection's text colour, as the
// row's text is: the dark theme's selection is the violet of the one-side states, and Qt's own
// selected form of an icon only tints it further towards the selection, so those symbols vanished.
QIcon stateIcon(const QString &symbol, const QColor &tint, const QColor &selectedTint)
{
    QIcon icon = Symbols::icon(symbol, tint, 16);
    // One pixmap for plain and one for double-density screens; with the first alone the selected
    // symbol would be scaled up on the latter.
    for (const qreal ratio : { 1.0, 2.0 })
        icon.addPixmap(Symbols::pixmap(symbol, 16, selectedTint, ratio), QIcon::Selected);
    return icon;
}

} // namespace

// Builds the widgets from top to bottom, then connects the model, then fills them in. The order
// matters: the show functions touch the error row, the stacked area and both sync buttons, so
// these must exist before the first call.
SFTPFolderSyncSheet::SFTPFolderSyncSheet(std::shared_ptr<SFTPFolderSyncModel> model, QWidget *parent)
    : QDialog(parent)
    , m_model(std::move(model))
{
    setWindowTitle(tr("Compare & Sync Folder"));
    setMinimumSize(660, 470);
    resize(730, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    layout->addLayout(SheetParts::header(
        this, QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), tr("Compare & Sync Folder")));
    QLabel *intro
        = SheetParts::caption(tr("Compare this SFTP folder and every subfolder with a local folder. No item is "
                                 "deleted automatically; a file-versus-folder conflict is left for manual review."),
            this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    QWidget *folders = SheetParts::box(this, 0.05, 10, 10);
    auto *folderRow = new QHBoxLayout(folders);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(9);
    folderRow->addWidget(SheetParts::symbol(QStringLiteral("server.rack"), 12, QPalette::WindowText, folders));
    QLabel *remotePath = SheetParts::caption(QString(), folders);
    remotePath->setForegroundRole(QPalette::WindowText);
    // Set once, as the remote folder stays the same for the life of the model; the local path
    // beside it is filled by showLocalFolder.
    SheetParts::showElidedPath(remotePath, m_model->remoteFolder().path(QUrl::FullyDecoded), syncPathWidth);
    folderRow->addWidget(remotePath);
    folderRow->addWidget(SheetParts::symbol(QStringLiteral("arrow.left.and.right"), 12, ColorPalette::indigo, folders));
    m_localPath = SheetParts::caption(QString(), folders);
    m_localPath->setObjectName(QStringLiteral("localFolderPath"));
    folderRow->addWidget(m_localPath);
    folderRow->addStretch();
    auto *choose = new QPushButton(tr("Choose Folder…"), folders);
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then open
    // the chooser.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &SFTPFolderSyncSheet::chooseLocalFolder);
    folderRow->addWidget(choose);
    layout->addWidget(folders);

    // The symbol and the text share one widget, so showState can hide both at once and the row
    // takes no space without an error.
    m_errorRow = new QWidget(this);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *errorSymbol
        = SheetParts::symbol(QStringLiteral("exclamationmark.triangle.fill"), 12, ColorPalette::rose, m_errorRow);
    errorSymbol->setAlignment(Qt::AlignTop);
    errorLayout->addWidget(errorSymbol, 0, Qt::AlignTop);
    m_error = SheetParts::caption(QString(), m_errorRow);
    m_error->setObjectName(QStringLiteral("syncError"));
    m_error->setWordWrap(true);
    // Lets the user select and copy the message.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setForegroundRole(QPalette::WindowText);
    ThemedTints::text(*m_error, ColorPalette::rose);
    errorLayout->addWidget(m_error, 1);
    layout->addWidget(m_errorRow);

    m_verify = new QCheckBox(tr("Verify equal-size files using SHA-256"), this);
    QFont captionFont = m_verify->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    m_verify->setFont(captionFont);
    // The model's answer comes back through showVerifyText, which sets the box to the value it
    // already shows; toggled is not emitted for that, so the round ends there.
    connect(m_verify, &QCheckBox::toggled, this, [this](bool on) { m_model->setVerifyWithHash(on); });
    layout->addWidget(m_verify);
    m_verifyText = SheetParts::caption(QString(), this, 0.78);
    m_verifyText->setObjectName(QStringLiteral("verifyText"));
    m_verifyText->setWordWrap(true);
    layout->addWidget(m_verifyText);

    // The pages are chosen by index in showState: 0 is the invitation to choose a folder, 1 the
    // running compare and 2 the list. The addWidget calls for them must keep this order.
    m_area = new QStackedWidget(this);
    auto *empty = new QWidget(m_area);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(
        SheetParts::symbol(QStringLiteral("folder.badge.questionmark"), 40, QPalette::PlaceholderText, empty), 0,
        Qt::AlignHCenter);
    auto *emptyTitle = new QLabel(tr("Choose a local folder"), empty);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    QFont emptyFont = emptyTitle->font();
    emptyFont.setBold(true);
    emptyFont.setPointSizeF(emptyFont.pointSizeF() * 1.2);
    emptyTitle->setFont(emptyFont);
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(
        SheetParts::caption(tr("Corvalent will compare every subfolder before any sync."), empty), 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    m_area->addWidget(empty);

    auto *progress = new QWidget(m_area);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->addStretch();
    auto *bar = new QProgressBar(progress);
    // An empty range makes the bar a busy indicator, as the compare reports a status text here and
    // no fraction.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    progressLayout->addWidget(bar);
    m_status = SheetParts::caption(QString(), progress);
    m_status->setObjectName(QStringLiteral("compareStatus"));
    progressLayout->addWidget(m_status, 0, Qt::AlignHCenter);
    progressLayout->addStretch();
    m_area->addWidget(progress);

    m_list = new QTreeWidget(m_area);
    m_list->setObjectName(QStringLiteral("syncEntries"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Spares the view measuring each row of a long list, and holds only while the rows are of one
    // height.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // By default the last column would take the spare width. Here the path column gets it and the
    // state column stays as wide as its text.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &SFTPFolderSyncSheet::takeSelection);
    // The rows carry finished colours and icons worked out from the palette, so they have to be
    // made again when it changes.
    followPalette(*m_list, "rows", [this] { tintRows(); });
    m_area->addWidget(m_list);
    // The stretch gives this area the spare height when the sheet grows.
    layout->addWidget(m_area, 1);

    auto *actions = new QHBoxLayout;
    QWidget *picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("conflictPicker"));
    picker->setToolTip(tr("This rule applies to every selected changed file."));
    auto *pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(8);
    // The title on one line beside the segments, which keep their width.
    QLabel *pickerTitle = SheetParts::caption(tr("Existing changed files"), picker, 0.78);
    pickerTitle->setObjectName(QStringLiteral("conflictPickerTitle"));
    pickerRow->addWidget(pickerTitle);
    auto *segmentsBox = new QWidget(picker);
    segmentsBox->setFixedWidth(285);
    pickerRow->addWidget(segmentsBox);
    auto *pickerLayout = new QHBoxLayout(segmentsBox);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    // The group is exclusive by default, so checking one segment unchecks the others.
    m_conflictChoice = new QButtonGroup(this);
    // The titles are marked here and translated by tr() in the loop. The tags are the values the
    // model's rule is read from and must stay untranslated.
    const std::pair<const char *, const char *> segments[] = {
        { QT_TR_NOOP("Replace"), "replace" },
        { QT_TR_NOOP("Keep both"), "keepBoth" },
        { QT_TR_NOOP("Skip"), "skip" },
    };
    for (const auto &[title, tag] : segments) {
        auto *segment = new QPushButton(tr(title), segmentsBox);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setProperty("tag", QString::fromLatin1(tag));
        // The model's choice is read once, here; from then on the clicked segment checks itself.
        segment->setChecked(m_model->conflictChoice() == QLatin1String(tag));
        m_conflictChoice->addButton(segment);
        pickerLayout->addWidget(segment);
    }
    // buttonClicked comes from clicks and not from setChecked, so filling in the first choice does
    // not write to the model.
    connect(m_conflictChoice, &QButtonGroup::buttonClicked, this,
        [this](QAbstractButton *segment) { m_model->setConflictChoice(segment->property("tag").toString()); });
    actions->addWidget(picker);
    actions->addStretch();
    m_download = new QPushButton(tr("Download to This Computer"), this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setAutoDefault(false);
    // The argument is the direction: true copies from the server to this computer, false the other
    // way.
    connect(m_download, &QPushButton::clicked, this, [this] { m_model->startSync(true); });
    actions->addWidget(m_download);
    m_upload = new ProminentButton(tr("Upload to SFTP"), ColorPalette::indigo, this);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    connect(m_upload, &QPushButton::clicked, this, [this] { m_model->startSync(false); });
    actions->addWidget(m_upload);
    layout->addLayout(actions);

    // The raw pointer is enough for the connections, as m_model holds the model. The model may
    // outlive the sheet during a run; with `this` as the receiver the connections end when the
    // sheet is destroyed.
    SFTPFolderSyncModel *source = m_model.get();
    connect(source, &SFTPFolderSyncModel::localFolderChanged, this, &SFTPFolderSyncSheet::showLocalFolder);
    connect(source, &SFTPFolderSyncModel::entriesChanged, this, &SFTPFolderSyncSheet::showEntries);
    connect(source, &SFTPFolderSyncModel::selectedChanged, this, &SFTPFolderSyncSheet::showSelection);
    // These signals share one type, which the braced list needs. localFolderChanged is connected a
    // second time here because entries compared with another folder give no candidates, so the new
    // choice can change what the buttons allow.
    for (auto signal : { &SFTPFolderSyncModel::isComparingChanged, &SFTPFolderSyncModel::isSyncingChanged,
             &SFTPFolderSyncModel::errorTextChanged, &SFTPFolderSyncModel::compareStatusChanged,
             &SFTPFolderSyncModel::localFolderChanged })
        connect(source, signal, this, &SFTPFolderSyncSheet::showState);
    connect(source, &SFTPFolderSyncModel::verifyWithHashChanged, this, &SFTPFolderSyncSheet::showVerifyText);
    // The toggled connection already exists, so checking the box hands the model its own value
    // back.
    m_verify->setChecked(m_model->verifyWithHash());
    showLocalFolder();
    // Goes on to showSelection and showState, so the selection, the error row, the page and the
    // buttons are filled in by this call too.
    showEntries();
    showVerifyText();
}

SFTPFolderSyncSheet::~SFTPFolderSyncSheet() = default;

// The remote folder is the pane's URL at this moment; browsing on in the pane afterwards does not
// change what the sheet compares.
SFTPFolderSyncSheet *SFTPFolderSyncSheet::present(QWidget *window, PaneViewModel &pane, TabsModel &tabs)
{
    auto *sheet = new SFTPFolderSyncSheet(
        SFTPFolderSyncModel::create(pane.currentURL(), reloadingPanesAfterRuns(&pane, tabs)), window);
    ModalSheet::open(*sheet);
    return sheet;
}

void SFTPFolderSyncSheet::registerWithWindow()
{
    // The lambda captures nothing and looks up the active pane when the sheet is asked for, not
    // when it is registered.
    WindowSheets::registerPresenter(WindowSheet::sftpSync, [](ContentView &window, QWidget *parent) -> QDialog * {
        PaneViewModel *pane = window.tabsModel().activePane();
        // Without an active pane the model gets an empty URL, and the handler skips the null pane.
        auto model = SFTPFolderSyncModel::create(
            pane ? pane->currentURL() : QUrl(), reloadingPanesAfterRuns(pane, window.tabsModel()));
        return new SFTPFolderSyncSheet(std::move(model), parent);
    });
}

// The model is told from the chooser's callback; taking the folder also starts a compare, so no
// separate step follows here.
void SFTPFolderSyncSheet::chooseLocalFolder()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder, .title = tr("Choose Local Folder to Compare"), .start = QDir::homePath() },
        [this](const FileChooser::Choice &choice) { m_model->chooseLocalFolder(choice.url()); });
}

void SFTPFolderSyncSheet::showLocalFolder()
{
    const QUrl &folder = m_model->localFolder();
    if (folder.isEmpty()) {
        m_localPath->setText(tr("Choose a local folder"));
        m_localPath->setToolTip({});
        // The role is set in both branches because the same label shows the hint and the path in
        // turn.
        m_localPath->setForegroundRole(QPalette::PlaceholderText);
    } else {
        SheetParts::showElidedPath(m_localPath, folder.toLocalFile(), syncPathWidth);
        m_localPath->setForegroundRole(QPalette::WindowText);
    }
}

// Builds the rows afresh from the model's entries. The rows come first, then their colours, then
// the selection, as the later two walk the rows already in the list.
void SFTPFolderSyncSheet::showEntries()
{
    // Clearing the list drops its selection and emits itemSelectionChanged; without the guard
    // takeSelection would replace the model's selection with an empty one.
    m_showingSelection = true;
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    QFont stateFont = m_list->font();
    stateFont.setWeight(QFont::DemiBold);
    stateFont.setPointSizeF(stateFont.pointSizeF() * 0.85);
    for (const SFTPFolderSyncEntry &entry : m_model->entries()) {
        auto *row = new QTreeWidgetItem({ entry.relativePath(), SFTPFolderSyncStates::rawValue(entry.state) });
        row->setFont(1, stateFont);
        // The key that ties a row to the model: the selection is a set of these paths, not of row
        // numbers, so it still fits after a rebuild.
        row->setData(0, Qt::UserRole, entry.relativePath());
        row->setData(0, syncStateRole, int(entry.state));
        // Rows that are not selected by default are drawn fainter; they can still be clicked.
        row->setData(0, syncDimmedRole, !entry.isSelectableByDefault());
        rows << row;
    }
    // Added in one call, which spares the view an update for each row.
    m_list->addTopLevelItems(rows);
    tintRows();
    m_showingSelection = false;
    showSelection();
    showState();
}

void SFTPFolderSyncSheet::tintRows()
{
    // A dimmed row stays as faint as it can while its texts still read on the list and its
    // symbols at 3:1; on a selected row they take the selection's text colour.
    const QPalette colors = m_list->palette();
    const QColor base = colors.color(QPalette::Base);
    const QColor selection = colors.color(QPalette::Highlight);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        // The state was stored as an int, so the cast only turns it back.
        const auto state = SFTPFolderSyncState(row->data(0, syncStateRole).toInt());
        const qreal opacity = row->data(0, syncDimmedRole).toBool() ? dimmedRowOpacity : 1.0;
        // The opacity goes on before the contrast is measured, so a dimmed row at 0.55 is judged
        // as it will look. Doing it the other way round could fade a readable colour below the
        // limit again.
        const QColor tint = syncRowTint(stateColor(state, colors), opacity);
        const QColor selectedTint = syncRowTint(colors.color(QPalette::HighlightedText), opacity);
        // The normal symbol is measured against the list's background and the selected one against
        // the highlight, since each is seen on a different colour.
        row->setIcon(0,
            stateIcon(stateSymbolName(state), ReadableColors::on(tint, base, ReadableColors::symbolContrast),
                ReadableColors::on(selectedTint, selection, ReadableColors::symbolContrast)));
        row->setForeground(0, ReadableColors::on(syncRowTint(colors.color(QPalette::Text), opacity), base));
        row->setForeground(1, ReadableColors::on(tint, base));
    }
}

// Brings the list in line with the model. A selected path that has no row is passed over and stays
// in the model.
void SFTPFolderSyncSheet::showSelection()
{
    // Each setSelected that changes a row emits itemSelectionChanged; unguarded, the first would
    // send a half-applied selection back to the model.
    m_showingSelection = true;
    const QSet<QString> &selected = m_model->selected();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        row->setSelected(selected.contains(row->data(0, Qt::UserRole).toString()));
    }
    m_showingSelection = false;
    // The sync buttons depend on the selection, so they are brought up to date with it.
    showState();
}

// Sends the complete selection each time and not the difference, so the model does not depend on
// having seen earlier changes.
void SFTPFolderSyncSheet::takeSelection()
{
    if (m_showingSelection)
        return;
    QSet<QString> selected;
    for (QTreeWidgetItem *row : m_list->selectedItems())
        selected.insert(row->data(0, Qt::UserRole).toString());
    m_model->setSelected(selected);
}

// May be called at any time and in any order, as it reads everything from the model again and
// keeps nothing itself.
void SFTPFolderSyncSheet::showState()
{
    const std::optional<QString> &error = m_model->errorText();
    m_errorRow->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_status->setText(m_model->compareStatus());
    // A running compare comes first, so the progress page hides older entries. Otherwise an empty
    // list shows page 0, also after a compare that found nothing, and any entry at all shows the
    // list.
    m_area->setCurrentIndex(m_model->isComparing() ? 1 : m_model->entries().isEmpty() ? 0 : 2);
    // canSync is false during a compare or a run, so a second run cannot be started from here
    // until the first has ended.
    m_download->setEnabled(m_model->canSync(true));
    m_upload->setEnabled(m_model->canSync(false));
}

// Also reached when the value changes other than by a click on the box, which is why the box is
// set as well as the text.
void SFTPFolderSyncSheet::showVerifyText()
{
    m_verify->setChecked(m_model->verifyWithHash());
    m_verifyText->setText(m_model->verifyWithHash()
            ? tr("Corvalent temporarily downloads each equal-size remote file to verify its content before marking it "
                 "as "
                 "the same.")
            : tr("Without SHA-256 verification, equal-size files are compared using their modification dates."));
}
