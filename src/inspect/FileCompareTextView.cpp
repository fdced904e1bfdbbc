/*
 * Shows a text comparison as two facing columns with a status bar, a search field, change
 * navigation and paging. The controls change m_codePage, m_focusedChangeID or the search text and
 * then call rebuild, which reads the result from the model and computes m_page and m_pageChanges
 * afresh. Both columns are filled from the same m_page, so line n on the left and line n on the
 * right belong to the same row. Moving between changes uses the page and changes left by the last
 * rebuild and just scrolls the columns.
 */
#include "inspect/FileCompareTextView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "inspect/FileCompareColumn.h"
#include "inspect/FileComparisonModel.h"
#include "inspect/InspectSheetParts.h"
#include "views/window/SheetParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *compareTextButton(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // In a dialog, an auto-default button could be pressed by Enter, for instance while typing in
    // the search field.
    button->setAutoDefault(false);
    if (!symbol.isEmpty())
        ThemedTints::symbol(*button, symbol, QPalette::ButtonText);
    return button;
}

// Adds a line for every row of the page even where this side has none; leaving it out would shift
// the later lines against the other column. Such a line has an empty text and no number.
QList<FileCompareColumn::Line> columnLines(
    const QList<FileComparisonRow> &rows, const FileCompareText::Page &page, bool left)
{
    QList<FileCompareColumn::Line> lines;
    lines.reserve(page.rows.size());
    for (qsizetype index : page.rows) {
        const FileComparisonRow &row = rows.at(index);
        const std::optional<QString> &text = left ? row.leftLine : row.rightLine;
        lines.append({ left ? row.leftLineNumber : row.rightLineNumber,
            text ? FileCompareText::displayedLine(*text) : QString(), row.status });
    }
    return lines;
}

} // namespace

// The model is kept by reference and must outlive the view. The constructor builds the widgets but
// fills in no result; that is left to rebuild.
FileCompareTextView::FileCompareTextView(const FileComparisonModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("textComparison"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    column->addWidget(makeSearchRow());
    // Kept in a field because rebuild shows or hides the whole bar.
    m_pagingBar = makePagingBar();
    column->addWidget(m_pagingBar);
    column->addWidget(SheetParts::divider(this));

    // Each column takes half the width, whatever its lines' lengths.
    auto *columns = new QWidget(this);
    auto *sides = new QHBoxLayout(columns);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(0);
    m_left = new FileCompareColumn(columns);
    m_left->setObjectName(QStringLiteral("leftColumn"));
    m_right = new FileCompareColumn(columns);
    m_right->setObjectName(QStringLiteral("rightColumn"));
    sides->addWidget(m_left, 1);
    sides->addWidget(InspectSheetParts::verticalDivider(columns));
    sides->addWidget(m_right, 1);
    columns->setMinimumHeight(160);
    column->addWidget(columns, 1);
}

QWidget *FileCompareTextView::makeToolbar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_statusIcon = new QLabel(bar);
    row->addWidget(m_statusIcon);
    m_status = SheetParts::label(QString(), TextStyle::caption, QFont::DemiBold, false, bar);
    m_status->setObjectName(QStringLiteral("comparisonStatus"));
    row->addWidget(m_status);
    row->addStretch(1);
    m_alignment = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, bar);
    m_alignment->setObjectName(QStringLiteral("alignment"));
    row->addWidget(m_alignment);
    QPushButton *copyLeft = compareTextButton(tr("Copy Left"), QStringLiteral("doc.on.doc"), bar);
    copyLeft->setToolTip(tr("Copy all text from the left file"));
    row->addWidget(copyLeft);
    QPushButton *copyRight = compareTextButton(tr("Copy Right"), QStringLiteral("doc.on.doc"), bar);
    copyRight->setToolTip(tr("Copy all text from the right file"));
    row->addWidget(copyRight);
    for (const auto &[button, left] : { std::pair { copyLeft, true }, std::pair { copyRight, false } }) {
        connect(button, &QPushButton::clicked, this, [this, left] {
            // The result is read at the click, not when the button is made. Its full rows are
            // copied, so neither the search, the page nor the cutting of long lines affects the
            // copied text.
            const std::optional<FileComparisonResult> &result = m_model.result();
            if (result && result->rows)
                QGuiApplication::clipboard()->setText(FileCompareText::copiedText(*result->rows, left));
        });
    }
    return bar;
}

QWidget *FileCompareTextView::makeSearchRow()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 10);
    row->setSpacing(10);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("comparisonSearch"));
    m_search->setPlaceholderText(tr("Search compared text"));
    m_search->setAccessibleName(tr("Search compared text"));
    m_search->setClearButtonEnabled(true);
    // Another query means other matches, so the old page and focus lose their meaning. Both are
    // reset before rebuild, which reads m_codePage.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_codePage = 0;
        m_focusedChangeID.reset();
        rebuild();
    });
    row->addWidget(m_search, 1);
    m_previousChange = compareTextButton(tr("Previous Change"), QStringLiteral("chevron.up"), bar);
    connect(m_previousChange, &QPushButton::clicked, this, [this] { moveToChange(false); });
    row->addWidget(m_previousChange);
    m_nextChange = compareTextButton(tr("Next Change"), QStringLiteral("chevron.down"), bar);
    connect(m_nextChange, &QPushButton::clicked, this, [this] { moveToChange(true); });
    row->addWidget(m_nextChange);
    return bar;
}

QWidget *FileCompareTextView::makePagingBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pagingBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 10);
    row->setSpacing(10);
    m_previousPage = compareTextButton(tr("Previous Page"), QString(), bar);
    // Steps from m_page.page, the page really shown, and not from m_codePage, which may lie beyond
    // the last page.
    connect(m_previousPage, &QPushButton::clicked, this, [this] { showPage(std::max(qsizetype(0), m_page.page - 1)); });
    row->addWidget(m_previousPage);
    m_lineRange = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, bar);
    m_lineRange->setObjectName(QStringLiteral("lineRange"));
    row->addWidget(m_lineRange);
    m_nextPage = compareTextButton(tr("Next Page"), QString(), bar);
    // pageCount is at least 1, so the upper limit does not fall below page 0.
    connect(
        m_nextPage, &QPushButton::clicked, this, [this] { showPage(std::min(m_page.page + 1, m_page.pageCount - 1)); });
    row->addWidget(m_nextPage);
    row->addStretch(1);
    m_pageCount = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, bar);
    m_pageCount->setObjectName(QStringLiteral("pageRowCount"));
    row->addWidget(m_pageCount);
    row->addWidget(SheetParts::label(tr("Large files are shown in pages; Copy Left/Right copies the full file."),
        TextStyle::caption, QFont::Normal, true, bar));
    return bar;
}

QString FileCompareTextView::searchQuery() const
{
    return m_search->text();
}

// Goes through the field's textChanged signal, which resets the page and rebuilds. Setting the
// text it already has emits nothing and so changes nothing.
void FileCompareTextView::setSearchQuery(const QString &query)
{
    m_search->setText(query);
}

// The number is stored as given; pageOf brings it into range during rebuild.
void FileCompareTextView::showPage(qsizetype codePage)
{
    m_codePage = codePage;
    m_focusedChangeID.reset();
    rebuild();
}

// Moves within the current page alone: after its last change comes its first again, and the page
// does not turn.
void FileCompareTextView::moveToChange(bool forward)
{
    const std::optional<qsizetype> target = forward
        ? FileCompareText::nextChangeID(m_pageChanges, m_focusedChangeID)
        : FileCompareText::previousChangeID(m_pageChanges, m_focusedChangeID);
    if (!target)
        return;
    // The focus is kept as a row id, not a position, as ids are what m_pageChanges holds.
    m_focusedChangeID = target;
    const std::optional<FileComparisonResult> &result = m_model.result();
    if (!result || !result->rows)
        return;
    // Both columns follow, so the two sides of the change face each other.
    for (qsizetype line = 0; line < m_page.rows.size(); ++line) {
        if (result->rows->at(m_page.rows.at(line)).id == *target) {
            m_left->centreOnLine(line);
            m_right->centreOnLine(line);
            break;
        }
    }
}

// Brings every part of the view in line with the model and the view's state. Nothing here listens
// to the model, so it has to be called after the result changes.
void FileCompareTextView::rebuild()
{
    const std::optional<FileComparisonResult> &result = m_model.result();
    // Without text rows the view keeps what it showed before.
    if (!result || !result->rows)
        return;
    const QList<FileComparisonRow> &rows = *result->rows;
    const bool identical = result->leftSHA256 == result->rightSHA256;
    const QColor tone = identical ? ColorPalette::green : ColorPalette::amber;
    m_status->setText(
        identical ? tr("Files are identical") : tr("%n changed line(s)", nullptr, int(result->changedRowCount())));
    ThemedTints::text(*m_status, tone);
    InspectSheetParts::setSymbol(*m_statusIcon,
        identical ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"), tone,
        *m_status);
    m_alignment->setText(result->usedSimplifiedAlignment ? tr("Large text: simplified line alignment")
                                                         : tr("Text comparison \u00b7 smart line alignment"));

    // The order matters: the changes are picked from the new page, and the buttons, labels and
    // columns below depend on both.
    m_page = FileCompareText::pageOf(rows, m_search->text(), m_codePage);
    m_pageChanges = FileCompareText::pageChanges(rows, m_page);
    m_previousChange->setEnabled(!m_pageChanges.isEmpty());
    m_nextChange->setEnabled(!m_pageChanges.isEmpty());
    // Up to 500 matching rows fit on one page, and the bar is then hidden. That covers a search
    // without matches, whose range would read 1 to 0.
    m_pagingBar->setVisible(m_page.pageCount >= 2);
    m_previousPage->setEnabled(m_page.page > 0);
    m_nextPage->setEnabled(m_page.page < m_page.pageCount - 1);
    m_lineRange->setText(tr("Lines %1\u2013%2 of %3").arg(m_page.start + 1).arg(m_page.end).arg(m_page.matchingCount));
    m_pageCount->setText(tr("%1 / %2").arg(m_page.rows.size()).arg(m_page.matchingCount));
    // setLines also scrolls to the top, so after a rebuild both columns begin at the page's first
    // row.
    m_left->setLines(columnLines(rows, m_page, true));
    m_right->setLines(columnLines(rows, m_page, false));
}
