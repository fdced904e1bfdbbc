/*
 * Turns the state of a comparison model into a dialog and feeds the user's choices back to that
 * model. The constructor builds the widgets once; afterwards the model's signals drive the
 * display. A new result goes through showResult, which fills one of three result views and then
 * calls refresh; the other state changes go to refresh directly, which works out buttons, banner
 * and visible panel from the model alone. Copying one file over the other takes two steps:
 * askToApply records the direction, and the model is called only once the question is answered
 * with yes.
 */
#include "inspect/FileCompareView.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/PlainToolTip.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "inspect/FileCompareHexView.h"
#include "inspect/FileCompareSummary.h"
#include "inspect/FileCompareTextView.h"
#include "inspect/InspectSheetParts.h"
#include "platform/ByteCount.h"
#include "views/common/ModalSheet.h"
#include "views/panels/AlertBox.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise, so Return could press one of
// them. With that off, comparing, copying or closing needs a deliberate press.
QPushButton *compareSheetButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    return button;
}

// The two files' headers stand on the regular material.
class CompareFileHeaderRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The theme is asked at paint time and no colour is stored, so a repaint is enough to
        // follow a change between light and dark.
        QPainter(this).fillRect(rect(), Materials::regular(ThemeManager::shared().isDark()));
    }
};

// A one-line label that may be narrower than its text, so a long path never widens the sheet.
QLabel *elidingLine(const QString &text, TextStyle style, QFont::Weight weight, bool secondary, QWidget *parent)
{
    QLabel *label = SheetParts::label(text, style, weight, secondary, parent);
    // Ignored makes the layout disregard the width the text asks for; the width comes from the
    // space the two headers share.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

// The widgets are made before any signal is connected, because refresh and showResult use them
// without null checks. No comparison starts here: the closing refresh only puts the buttons and
// the panel into a state that matches the model.
FileCompareView::FileCompareView(const FileItem &left, const FileItem &right, QWidget *parent)
    : QDialog(parent)
    , m_model(left, right)
{
    setObjectName(QStringLiteral("fileCompare"));
    setWindowTitle(tr("Compare Files"));
    setMinimumSize(920, 560);
    QWidget *front = InspectSheetParts::installBackdrop(*this);
    auto *column = new QVBoxLayout(front);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeaderBar(front));
    column->addWidget(SheetParts::divider(front));

    m_area = new QStackedWidget(front);
    m_comparing = InspectSheetParts::progressPanel(
        SheetParts::label(tr("Comparing file contents…"), TextStyle::body, QFont::Normal, true, m_area), m_area);
    m_comparing->setObjectName(QStringLiteral("comparing"));
    m_area->addWidget(m_comparing);
    m_unavailable = InspectSheetParts::unavailablePanel(
        QStringLiteral("rectangle.split.2x1"), tr("No comparison available"), QString(), m_area);
    m_unavailable->setObjectName(QStringLiteral("noComparison"));
    m_area->addWidget(m_unavailable);
    m_resultPage = makeResultPage(m_area);
    m_area->addWidget(m_resultPage);
    column->addWidget(m_area, 1);

    // These four signals change only what refresh derives from the model, so one slot serves them
    // all. A new result and an error need more work and have slots of their own.
    for (auto signal : { &FileComparisonModel::isComparingChanged, &FileComparisonModel::isApplyingChanged,
             &FileComparisonModel::canApplyChanged, &FileComparisonModel::lastBackupURLChanged })
        connect(&m_model, signal, this, &FileCompareView::refresh);
    connect(&m_model, &FileComparisonModel::resultChanged, this, &FileCompareView::showResult);
    connect(&m_model, &FileComparisonModel::errorMessageChanged, this, &FileCompareView::showAlert);
    refresh();
}

FileCompareView *FileCompareView::present(QWidget *window, const FileItem &left, const FileItem &right,
    std::function<void(const QUrl &folder)> onFolderChanged)
{
    // A new request replaces the sheet shown; its model lives on while its run finishes.
    for (FileCompareView *earlier : window->findChildren<FileCompareView *>(Qt::FindDirectChildrenOnly))
        earlier->reject();
    auto *sheet = new FileCompareView(left, right, window);
    // The handler is in place before the sheet opens, so it is there before the user can confirm a
    // copy.
    sheet->m_model.setFolderChangeHandler(std::move(onFolderChanged));
    ModalSheet::open(*sheet, QSize(1060, 700));
    return sheet;
}

QWidget *FileCompareView::makeHeaderBar(QWidget *parent)
{
    auto *bar = new InspectSheetParts::MaterialRow(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    row->addWidget(InspectSheetParts::toolTitle(QStringLiteral("rectangle.split.2x1"), tr("Compare Files"), bar));
    row->addStretch(1);
    m_leftToRight = compareSheetButton(tr("Left \u2192 Right"), bar);
    connect(m_leftToRight, &QPushButton::clicked, this, [this] { askToApply(true); });
    row->addWidget(m_leftToRight);
    m_rightToLeft = compareSheetButton(tr("Right \u2192 Left"), bar);
    connect(m_rightToLeft, &QPushButton::clicked, this, [this] { askToApply(false); });
    row->addWidget(m_rightToLeft);
    // The title stays empty here because refresh sets it, depending on whether a comparison runs.
    m_compareAgain = compareSheetButton(QString(), bar);
    m_compareAgain->setObjectName(QStringLiteral("compareAgain"));
    connect(m_compareAgain, &QPushButton::clicked, &m_model, &FileComparisonModel::compare);
    row->addWidget(m_compareAgain);
    QPushButton *close = compareSheetButton(tr("Close"), bar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return bar;
}

// Called once for each side. The name is known at once, but the detail line stays empty until
// showResult writes size and path into it, through the label pointer stored at the end.
QWidget *FileCompareView::makeFileHeader(bool left, QWidget *parent)
{
    const FileItem &item = left ? m_model.leftItem() : m_model.rightItem();
    auto *header = new QWidget(parent);
    // An item that is not local shows its whole URL, so the server is visible as well as the path.
    header->setToolTip(plainToolTip(item.isLocal() ? item.path() : item.url().toDisplayString()));
    auto *lines = new QVBoxLayout(header);
    lines->setContentsMargins(16, 0, 16, 0);
    lines->setSpacing(3);
    lines->addStretch(1);
    QLabel *side = SheetParts::label(left ? tr("Left") : tr("Right"), TextStyle::caption, QFont::Bold, false, header);
    ThemedTints::text(*side, ColorPalette::indigo);
    lines->addWidget(side);
    QLabel *name = elidingLine(item.name, TextStyle::headline, QFont::DemiBold, false, header);
    name->setObjectName(left ? QStringLiteral("leftName") : QStringLiteral("rightName"));
    lines->addWidget(name);
    QLabel *detail = elidingLine(QString(), TextStyle::caption, QFont::Normal, true, header);
    detail->setObjectName(left ? QStringLiteral("leftDetail") : QStringLiteral("rightDetail"));
    lines->addWidget(detail);
    lines->addStretch(1);
    (left ? m_leftSize : m_rightSize) = detail;
    return header;
}

QWidget *FileCompareView::makeResultPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *files = new CompareFileHeaderRow(page);
    files->setFixedHeight(78);
    auto *sides = new QHBoxLayout(files);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(0);
    sides->addWidget(makeFileHeader(true, files), 1);
    sides->addWidget(InspectSheetParts::verticalDivider(files));
    sides->addWidget(makeFileHeader(false, files), 1);
    column->addWidget(files);

    m_banner = new QWidget(page);
    m_banner->setObjectName(QStringLiteral("backupBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 8, 16, 8);
    bannerRow->setSpacing(4);
    auto *shield = new QLabel(m_banner);
    bannerRow->addWidget(shield);
    // Made before the shield gets its symbol, since setSymbol takes this label as an argument.
    m_bannerText = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, false, m_banner);
    m_bannerText->setObjectName(QStringLiteral("backupName"));
    ThemedTints::text(*m_bannerText, ColorPalette::green);
    InspectSheetParts::setSymbol(*shield, QStringLiteral("checkmark.shield.fill"), ColorPalette::green, *m_bannerText);
    bannerRow->addWidget(m_bannerText, 1);
    // Hidden until the model reports a backup. Nothing hides it again, so it stays through later
    // comparisons and shows the name of the latest backup.
    m_banner->hide();
    column->addWidget(m_banner);
    column->addWidget(SheetParts::divider(page));

    m_results = new QStackedWidget(page);
    // The text view reads the model itself when rebuilt; the other two are handed a result through
    // setResult.
    m_text = new FileCompareTextView(m_model, m_results);
    m_results->addWidget(m_text);
    m_hex = new FileCompareHexView(m_results);
    m_results->addWidget(m_hex);
    m_summary = new FileCompareSummary(m_results);
    m_results->addWidget(m_summary);
    column->addWidget(m_results, 1);
    return page;
}

void FileCompareView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A widget can receive several show events, for example when its window is restored, and those
    // must not start another run.
    if (m_compareStarted)
        return;
    m_compareStarted = true;
    m_model.compare();
}

void FileCompareView::refresh()
{
    const std::optional<FileComparisonResult> &result = m_model.result();
    // The digests decide, not the rows. "a\r\nb" and "a\nb" both split into the lines a and b, so
    // all rows are identical, yet the bytes differ and copying is still offered.
    const bool differ = result && result->leftSHA256 != result->rightSHA256;
    m_leftToRight->setVisible(m_model.canApply() && differ);
    m_rightToLeft->setVisible(m_model.canApply() && differ);
    m_compareAgain->setText(m_model.isComparing() ? tr("Comparing…") : tr("Compare Again"));
    m_compareAgain->setEnabled(!m_model.isComparing() && !m_model.isApplying());
    if (const std::optional<QUrl> &backup = m_model.lastBackupURL()) {
        m_bannerText->setText(tr("Backup: %1").arg(backup->fileName()));
        m_banner->show();
    }
    // A result takes precedence over a running comparison, so whatever result the model still
    // holds stays on screen during a new run. The progress panel appears only when there is none.
    if (result)
        m_area->setCurrentWidget(m_resultPage);
    else if (m_model.isComparing())
        m_area->setCurrentWidget(m_comparing);
    else
        m_area->setCurrentWidget(m_unavailable);
}

void FileCompareView::showResult()
{
    const std::optional<FileComparisonResult> &result = m_model.result();
    // A cleared result leaves labels and views untouched; choosing the panel is then up to
    // refresh.
    if (!result)
        return;
    // Both values go into one arg call, which replaces the markers in a single pass. A path that
    // itself contains "%2" is therefore shown unchanged.
    m_leftSize->setText(tr("%1 \u00b7 %2").arg(ByteCount::format(result->leftByteCount), m_model.leftItem().path()));
    m_rightSize->setText(tr("%1 \u00b7 %2").arg(ByteCount::format(result->rightByteCount), m_model.rightItem().path()));
    // The test is whether rows exist, not whether they differ. compareFiles sets them when both
    // sides are readable as text, tries hex rows otherwise, and leaves both unset when a file is
    // too large for the hex table, which leads to the summary.
    if (result->rows) {
        m_text->rebuild();
        m_results->setCurrentWidget(m_text);
    } else if (result->hexRows) {
        m_hex->setResult(*result);
        m_results->setCurrentWidget(m_hex);
    } else {
        m_summary->setResult(*result);
        m_results->setCurrentWidget(m_summary);
    }
    // Comes last, so the result page is brought forward with its view already filled.
    refresh();
}

void FileCompareView::showAlert()
{
    const std::optional<QString> &message = m_model.errorMessage();
    // The signal may also announce that the message was cleared, which needs no alert.
    if (!message)
        return;
    // A second failure while the alert is open replaces its text, so alerts do not pile up. The
    // pointer becomes null once the box is deleted, and the next failure opens a new one.
    if (m_alert) {
        AlertBox::setMessage(m_alert, *message);
        return;
    }
    m_alert = AlertBox::open(this, tr("Compare Files"), *message, { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    connect(m_alert, &QMessageBox::finished, this, [this] { m_model.clearErrorMessage(); });
}

void FileCompareView::askToApply(bool copyFromLeft)
{
    // While a question is open, further requests are dropped, so the recorded direction cannot
    // change under the text being read.
    if (m_confirmation)
        return;
    m_pendingCopyFromLeft = copyFromLeft;
    const QString message = copyFromLeft
        ? tr("The right file will be replaced with the left file. A backup of the right file will be created "
             "beside it.")
        : tr("The left file will be replaced with the right file. A backup of the left file will be created "
             "beside it.");
    m_confirmation = AlertBox::open(this, tr("Apply all changes?"), message,
        { { tr("Apply and create backup"), QMessageBox::DestructiveRole }, { tr("Cancel"), QMessageBox::RejectRole } },
        { 1, 1 });
    connect(m_confirmation, &QMessageBox::finished, this, [this] {
        // The direction is taken and reset in one step, before the answer is looked at, so
        // cancelling leaves nothing pending either. Answer 0 is the first button listed, the one
        // that applies: "Left → Right" confirmed that way calls apply(true), while Cancel calls
        // nothing.
        const std::optional<bool> direction = std::exchange(m_pendingCopyFromLeft, std::nullopt);
        if (direction && AlertBox::answer(m_confirmation) == 0)
            m_model.apply(*direction);
    });
}
