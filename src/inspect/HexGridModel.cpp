/*
 * Translates between table cells and byte offsets and answers the view's questions straight from
 * the HexEditorModel. offsetAt decides which cells hold a byte, and both data and flags rely on
 * it; hexIndex and asciiIndex go the other way. The editor model's signals come in here and leave
 * as a reset or as dataChanged for the rows concerned.
 */
#include "inspect/HexGridModel.h"

#include "inspect/HexEditorData.h"
#include "inspect/HexEditorModel.h"

HexGridModel::HexGridModel(HexEditorModel &editor, QObject *parent)
    : QAbstractTableModel(parent)
    , m_editor(editor)
{
    connect(&editor, &HexEditorModel::didLoadChanged, this, [this] {
        // The table holds no rows of its own, so the reset encloses no work; it makes the view ask
        // for the row count and the cells anew.
        beginResetModel();
        endResetModel();
    });
    connect(&editor, &HexEditorModel::bytesChanged, this, &HexGridModel::bytesChanged);
    connect(&editor, &HexEditorModel::selectedRangeChanged, this, &HexGridModel::marksChanged);
    connect(&editor, &HexEditorModel::matchRangeChanged, this, &HexGridModel::marksChanged);
    // The flags and the text colour depend on canEdit, so the cells are reported here as well.
    connect(&editor, &HexEditorModel::canEditChanged, this, &HexGridModel::marksChanged);
}

int HexGridModel::rowCount(const QModelIndex &parent) const
{
    // The header counts even without bytes, so an empty file gives one row.
    return parent.isValid() ? 0 : int(m_editor.rowCount()) + 1;
}

int HexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

std::optional<qint64> HexGridModel::offsetAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() == 0)
        return std::nullopt;
    const int column = index.column();
    qint64 within = -1;
    if (column >= firstHexColumn && column < gapColumn)
        within = column - firstHexColumn;
    else if (column >= firstASCIIColumn && column < columnCount_)
        within = column - firstASCIIColumn;
    if (within < 0)
        return std::nullopt;
    // Table row 3, column 5 gives (3 - 1) * 16 + 4 = 36; ASCII column 22 gives the same byte. In a
    // file of 20 bytes, row 2, column 5 would be byte 20 and so has none.
    const qint64 offset = qint64(index.row() - 1) * hexBytesPerRow + within;
    if (offset >= m_editor.data().size())
        return std::nullopt;
    return offset;
}

QModelIndex HexGridModel::hexIndex(qint64 offset) const
{
    // Offset 36 is file row 2, place 4, hence table row 3, column 5. The offset is not checked
    // against the file's size.
    return index(tableRow(offset / hexBytesPerRow), firstHexColumn + int(offset % hexBytesPerRow));
}

QModelIndex HexGridModel::asciiIndex(qint64 offset) const
{
    return index(tableRow(offset / hexBytesPerRow), firstASCIIColumn + int(offset % hexBytesPerRow));
}

QString HexGridModel::hexText(quint8 value)
{
    // Padded to two digits, so 10 becomes "0A"; arg() writes lower-case letters, hence toUpper.
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString HexGridModel::asciiText(quint8 value)
{
    return value >= 32 && value <= 126 ? QString(QChar(value)) : QStringLiteral(".");
}

QVariant HexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (index.row() == 0) {
        if (role == IsHeaderRole)
            return true;
        if (role != Qt::DisplayRole)
            return {};
        if (column == offsetColumn)
            return QStringLiteral("OFFSET");
        if (column >= firstHexColumn && column < gapColumn)
            return hexText(quint8(column - firstHexColumn));
        if (column == firstASCIIColumn)
            return QStringLiteral("ASCII");
        // The gap has no heading, and the other ASCII columns lie under the view's span.
        return {};
    }
    if (column == offsetColumn) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("%1")
                .arg(qint64(index.row() - 1) * hexBytesPerRow, 8, 16, QLatin1Char('0'))
                .toUpper();
        return {};
    }
    const std::optional<qint64> offset = offsetAt(index);
    if (!offset)
        return {};
    const bool ascii = column >= firstASCIIColumn;
    switch (role) {
    case Qt::DisplayRole:
    // Same text for both roles, so the line edit opens with what the cell showed.
    case Qt::EditRole: {
        const quint8 value = quint8(m_editor.data().at(*offset));
        return ascii ? asciiText(value) : hexText(value);
    }
    case Qt::ToolTipRole:
        return ascii ? tr("Edit this byte as an ASCII character") : tr("Edit this byte as two hexadecimal digits");
    case OffsetRole:
        return *offset;
    case IsASCIIRole:
        return ascii;
    case IsSelectedRole:
        return m_editor.selectedRange() && m_editor.selectedRange()->contains(*offset);
    case IsMatchRole:
        return m_editor.matchRange() && m_editor.matchRange()->contains(*offset);
    default:
        return {};
    }
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex &index) const
{
    // Without the enabled and editable flags, cells that hold no byte cannot be opened for typing.
    if (!offsetAt(index))
        return Qt::NoItemFlags;
    return m_editor.canEdit() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}

void HexGridModel::bytesChanged(qint64 lower, qint64 upper)
{
    if (upper <= lower)
        return;
    // The upper end is exclusive, hence the - 1: bytes 10 to 17 touch table rows 1 and 2, but 10
    // to 16 only row 1.
    Q_EMIT dataChanged(index(tableRow(lower / hexBytesPerRow), 0),
        index(tableRow((upper - 1) / hexBytesPerRow), columnCount_ - 1), { Qt::DisplayRole, Qt::EditRole });
}

// One repaint of what is on screen: a selection may span the whole file.
void HexGridModel::marksChanged()
{
    // With no bytes there is only the header, and index(1, 0) would be invalid.
    if (m_editor.rowCount() == 0)
        return;
    Q_EMIT dataChanged(index(1, 0), index(rowCount() - 1, columnCount_ - 1), { IsSelectedRole, IsMatchRole });
}
