/*
 * Builds the checksum sheet and keeps its widgets in step with the ChecksumToolModel it owns. The
 * constructor connects the model's signals, and the first showEvent starts the run. New results go
 * through rebuildResults, which recreates the file sections and ends in refresh, where the button
 * states and the visible page are chosen; failures go to showAlert. done destroys the model while
 * the widgets still exist, so slots and handlers that use the model test m_model first.
 */
#include "inspect/ChecksumToolView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "core/FileItem.h"
#include "inspect/ChecksumToolModel.h"
#include "inspect/InspectSheetParts.h"
#include "views/common/ModalSheet.h"
#include "views/panels/AlertBox.h"
#include "views/window/SheetParts.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *selectableLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default; with plain text, a path that contains "<b>" appears as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QWidget *digestRow(ChecksumAlgorithm algorithm, const QString &hex, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel *name = SheetParts::label(title(algorithm), TextStyle::caption, QFont::DemiBold, false, row);
    // One fixed width for the names makes the digests of all rows start at the same column.
    name->setFixedWidth(62);
    // The colours match the note in the header: green for the two algorithms recommended for
    // verification, amber for the two kept for compatibility.
    const bool forSecurity = algorithm == ChecksumAlgorithm::sha256 || algorithm == ChecksumAlgorithm::sha512;
    ThemedTints::text(*name, forSecurity ? ColorPalette::green : ColorPalette::amber);
    line->addWidget(name, 0, Qt::AlignTop);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    QLabel *value = selectableLabel(hex, mono, row);
    value->setObjectName(QStringLiteral("digest"));
    // A narrow sheet cuts the 128 digits of SHA-512 rather than push its copy button away.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The Ignored policy drops the size hint, but this minimum still holds. Up to 40 digits stay
    // visible, so MD5 (32) and SHA-1 (40) show whole, while SHA-256 (64) and SHA-512 (128) can be
    // cut.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(hex.left(40)));
    line->addWidget(value, 1, Qt::AlignTop);
    line->addSpacing(8);
    auto *copy = new QToolButton(row);
    copy->setAutoRaise(true);
    ThemedTints::symbol(*copy, QStringLiteral("doc.on.doc"), QPalette::ButtonText);
    const QString help = ChecksumToolView::tr("Copy %1").arg(title(algorithm));
    copy->setToolTip(help);
    copy->setAccessibleName(help);
    // The handler keeps its own copy of the full digest, so a value cut on screen is still copied
    // whole. With `row` as context, the connection ends when the row is deleted.
    QObject::connect(copy, &QToolButton::clicked, row, [hex] { ChecksumToolView::copyToPasteboard(hex); });
    line->addWidget(copy, 0, Qt::AlignTop);
    return row;
}

} // namespace

ChecksumToolView::ChecksumToolView(const QList<FileItem> &items, QWidget *parent)
    : QDialog(parent)
    , m_model(std::make_unique<ChecksumToolModel>(items))
{
    setWindowTitle(tr("Checksums"));
    setMinimumSize(760, 440);
    QWidget *front = InspectSheetParts::installBackdrop(*this);
    auto *column = new QVBoxLayout(front);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new InspectSheetParts::MaterialRow(front);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 18, 18, 18);
    headerRow->setSpacing(12);
    headerRow->addWidget(InspectSheetParts::toolTitle(QStringLiteral("number.square.fill"), tr("Checksums"), header));
    QLabel *note = SheetParts::label(
        tr("MD5 and SHA-1 are provided for compatibility; use SHA-256 or SHA-512 for security verification."),
        TextStyle::caption, QFont::Normal, true, header);
    note->setWordWrap(true);
    // Room for two lines of wrapped text, plus two pixels.
    note->setMaximumHeight(2 * note->fontMetrics().lineSpacing() + 2);
    headerRow->addWidget(note, 1);
    m_copyAll = new QPushButton(tr("Copy All"), header);
    // Push buttons in a QDialog are auto-default, so Return could press one by accident; all three
    // header buttons turn this off.
    m_copyAll->setAutoDefault(false);
    connect(m_copyAll, &QPushButton::clicked, this, [this] {
        if (m_model)
            copyToPasteboard(m_model->copyAllText());
    });
    headerRow->addWidget(m_copyAll);
    // Created without text: refresh sets the label, first from the rebuildResults call that ends
    // the constructor.
    m_calculate = new QPushButton(header);
    m_calculate->setAutoDefault(false);
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->calculate();
    });
    headerRow->addWidget(m_calculate);
    auto *close = new QPushButton(tr("Close"), header);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);
    column->addWidget(SheetParts::divider(front));

    // The order in which pages are added matters: progress is 0, empty is 1 and the list is 2, and
    // refresh selects the list by that index.
    m_content = new QStackedWidget(front);
    m_progressText = SheetParts::label(QString(), TextStyle::body, QFont::Normal, true, m_content);
    m_progressText->setObjectName(QStringLiteral("checksumProgress"));
    m_progress = InspectSheetParts::progressPanel(m_progressText, m_content);
    m_content->addWidget(m_progress);
    m_empty = InspectSheetParts::unavailablePanel(QStringLiteral("number.square"), tr("No checksums available"),
        tr("Select one or more regular local files, then choose Calculate Checksums."), m_content);
    m_content->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's background shows through the list.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(scroll);
    m_list->setAutoFillBackground(false);
    m_sections = new QVBoxLayout(m_list);
    m_sections->setContentsMargins(18, 12, 18, 12);
    m_sections->setSpacing(16);
    scroll->setWidget(m_list);
    m_content->addWidget(scroll);
    column->addWidget(m_content, 1);

    connect(m_model.get(), &ChecksumToolModel::completedCountChanged, this, &ChecksumToolView::refresh);
    connect(m_model.get(), &ChecksumToolModel::isCalculatingChanged, this, &ChecksumToolView::refresh);
    connect(m_model.get(), &ChecksumToolModel::resultsChanged, this, &ChecksumToolView::rebuildResults);
    connect(m_model.get(), &ChecksumToolModel::errorMessageChanged, this, &ChecksumToolView::showAlert);
    // No signal has been sent yet, so this first call sets the button states and shows the empty
    // page.
    rebuildResults();
}

ChecksumToolView::~ChecksumToolView() = default;

ChecksumToolView *ChecksumToolView::present(QWidget *window, const QList<FileItem> &items)
{
    // With the constructor's minimum of 760, a window 1400 wide gives a sheet of 1080, one 1000
    // wide gives 960, and one 700 wide gives 760 rather than 660.
    auto *sheet = new ChecksumToolView(items, window);
    // Wide enough for the 128 digits of SHA-512 on one line where the window allows.
    ModalSheet::open(*sheet, QSize(qMax(sheet->minimumWidth(), qMin(1080, window->width() - 40)), 540));
    return sheet;
}

void ChecksumToolView::copyToPasteboard(const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void ChecksumToolView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once, for example after the window was minimised, but only
    // the first one starts a run.
    if (m_started || !m_model)
        return;
    m_started = true;
    m_model->calculate();
}

// The Close button, Escape and the window's own close control all arrive here through reject, so
// this one override covers them.
void ChecksumToolView::done(int result)
{
    // The run belongs to the open sheet: it stops here, and nothing it finds is shown.
    if (m_alert)
        m_alert->close();
    // The alert is closed before this, so its finished handler can still clear the message on a
    // living model. The model's destructor requests the stop.
    m_model.reset();
    QDialog::done(result);
}

void ChecksumToolView::refresh()
{
    if (!m_model)
        return;
    const bool calculating = m_model->isCalculating();
    m_calculate->setText(calculating ? tr("Calculating…") : tr("Calculate Again"));
    m_calculate->setEnabled(!calculating);
    m_copyAll->setEnabled(!m_model->results().isEmpty());
    // tr fills %n from the file count and arg fills %1: with one of three files done, the text
    // reads 1 of 3.
    m_progressText->setText(tr("Calculating checksums for %1 of %n file(s)…", nullptr, int(m_model->urls().size()))
                                .arg(m_model->completedCount()));
    // Without results, the page depends on whether a run is active. The empty page therefore also
    // appears after a run in which every file failed.
    if (calculating && m_model->results().isEmpty())
        m_content->setCurrentWidget(m_progress);
    else if (m_model->results().isEmpty())
        m_content->setCurrentWidget(m_empty);
    else
        m_content->setCurrentWidget(m_content->widget(2));
}

void ChecksumToolView::rebuildResults()
{
    if (!m_model)
        return;
    // Deleting a layout item does not delete its widget, so both are deleted. The trailing stretch
    // has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const FileChecksums &checksums : m_model->results())
        m_sections->addWidget(section(checksums, m_list));
    // The loop above also removed the stretch, so it is added again; it keeps a few sections at
    // the top instead of spreading them out.
    m_sections->addStretch(1);
    refresh();
}

QWidget *ChecksumToolView::section(const FileChecksums &checksums, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("checksumSection"));
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    QLabel *name = SheetParts::label(checksums.url.fileName(), TextStyle::headline, QFont::DemiBold, false, box);
    name->setObjectName(QStringLiteral("sectionName"));
    rows->addWidget(name);
    QLabel *path = selectableLabel(checksums.url.toLocalFile(), TextStyles::font(TextStyle::caption), box);
    path->setForegroundRole(QPalette::PlaceholderText);
    rows->addWidget(path);
    // Same algorithm order as in copyText, so the rows and the copied text agree.
    for (ChecksumAlgorithm algorithm : allChecksumAlgorithms)
        rows->addWidget(digestRow(algorithm, checksums.value(algorithm), box));
    return box;
}

void ChecksumToolView::showAlert()
{
    // Clearing the message also sends errorMessageChanged, so this slot runs with nothing to show.
    // While an alert is open, no second one is stacked on it.
    if (!m_model || !m_model->errorMessage() || m_alert)
        return;
    m_alert = AlertBox::open(
        this, tr("Checksum"), *m_model->errorMessage(), { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    // Dismissing the alert clears the message in the model; the signal this sends comes back to
    // showAlert, which returns at its first test.
    connect(m_alert, &QMessageBox::finished, this, [this] {
        if (m_model)
            m_model->clearErrorMessage();
    });
}
