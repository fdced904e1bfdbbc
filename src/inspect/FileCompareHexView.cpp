/*
 * Shows the bytes of two files side by side in a table, under a header that says whether the files
 * are identical. setResult takes a comparison result, sets the header from the two digests and
 * hands the hex rows to RowsModel. The table view then asks the model for text, alignment and
 * colours cell by cell as it paints, so nothing is formatted in advance. The verdict in the header
 * comes from the digests, while the tint of a row comes from that row's own bytes.
 */
#include "inspect/FileCompareHexView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "inspect/FileCompareText.h"
#include "inspect/InspectSheetParts.h"
#include "views/window/SheetParts.h"

#include <QAbstractTableModel>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The last name is the number of columns, so a new column belongs before it.
enum HexComparisonColumn { hexOffsetColumn, hexLeftColumn, hexDividerColumn, hexRightColumn, hexColumnCount };

} // namespace

class FileCompareHexView::RowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the view drop what it knew of the old rows; changing m_rows outside it would
    // leave the view with a stale row count.
    void setRows(QList<FileHexComparisonRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // A table's cells have no children, so a valid parent has no rows.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : hexColumnCount; }

    // The row is looked up before the role is considered, so the index must be a valid one of this
    // model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const FileHexComparisonRow &row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            // Padded to at least eight digits: offset 160 becomes 000000A0. A longer offset is not
            // cut.
            if (index.column() == hexOffsetColumn)
                return QStringLiteral("%1").arg(row.offset, 8, 16, QLatin1Char('0')).toUpper();
            if (index.column() == hexLeftColumn)
                return FileCompareText::hexByteText(row.leftBytes);
            if (index.column() == hexRightColumn)
                return FileCompareText::hexByteText(row.rightBytes);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(index.column() == hexOffsetColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (index.column() == hexOffsetColumn)
                return QPalette().color(QPalette::PlaceholderText);
            return {};
        case Qt::BackgroundRole:
            // Tested before the bytes, so the divider keeps its colour in a row that differs.
            if (index.column() == hexDividerColumn)
                return QPalette().color(QPalette::Mid);
            // Arrays of different length are unequal too: where one file ends early, its shorter
            // last row is tinted even if the bytes it has match.
            if (row.leftBytes != row.rightBytes) {
                QColor wash = ColorPalette::amber;
                wash.setAlphaF(0.16f);
                return wash;
            }
            return {};
        default:
            return {};
        }
    }

private:
    QList<FileHexComparisonRow> m_rows;
};

FileCompareHexView::FileCompareHexView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hexComparison"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(6);
    m_icon = new QLabel(header);
    row->addWidget(m_icon);
    m_title = SheetParts::label(QString(), TextStyle::caption, QFont::DemiBold, false, header);
    m_title->setObjectName(QStringLiteral("hexTitle"));
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(
        SheetParts::label(tr("Binary comparison up to 64 KB"), TextStyle::caption, QFont::Normal, true, header));
    column->addWidget(header);
    column->addWidget(SheetParts::divider(this));

    // setModel does not take ownership, so the model is a child of this widget.
    m_rows = new RowsModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("hexRows"));
    m_table->setModel(m_rows);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // setColumnWidth raises a width below the minimum section size, so without this the one-pixel
    // divider would come out wider. It has to come before the widths are set.
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    m_table->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 8;
    // One fixed height spares the view measuring rows: 64 KB at 16 bytes a row is 4096 of them.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The offset column holds the left padding; the divider stands in the gap between the sides.
    m_table->setColumnWidth(hexOffsetColumn, 12 + 78 + 12);
    // Sections exist once the model is set, so the widths come after setModel. The right column
    // has no width here because the last section stretches over what is left.
    m_table->setColumnWidth(hexLeftColumn, 390 + 12);
    m_table->setColumnWidth(hexDividerColumn, 1);
    column->addWidget(m_table, 1);
}

void FileCompareHexView::setResult(const FileComparisonResult &result)
{
    const bool identical = result.leftSHA256 == result.rightSHA256;
    const QColor tone = identical ? ColorPalette::green : ColorPalette::amber;
    m_title->setText(identical ? tr("Files are identical") : tr("Hex diff \u00b7 16 bytes per row"));
    ThemedTints::text(*m_title, tone);
    InspectSheetParts::setSymbol(*m_icon, QStringLiteral("tablecells"), tone, *m_title);
    // A result without hex rows empties the table, so rows of an earlier result do not linger.
    m_rows->setRows(result.hexRows.value_or(QList<FileHexComparisonRow>()));
}
