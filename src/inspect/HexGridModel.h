#pragma once

#include <QAbstractTableModel>

#include <optional>

class HexEditorModel;

// The hex editor's grid as a table over the editor model's bytes, for a QTableView: a header row
// first (it scrolls with the rows), then one row per 16 bytes. Columns: the offset, the 16 hex
// cells, a gap, the 16 ASCII cells. Nothing is copied: each cell reads its byte when asked, so the
// largest file (524,288 rows) costs no more than the rows on screen.
//
// An edit reports the rows it touched; a new selection or search mark repaints the view once; the
// load resets the table.
class HexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { offsetColumn = 0, firstHexColumn = 1, gapColumn = 17, firstASCIIColumn = 18, columnCount_ = 34 };
    enum Role {
        // The byte's offset (qint64) for a byte cell; none elsewhere.
        OffsetRole = Qt::UserRole + 1,
        IsHeaderRole,
        IsASCIIRole,
        IsSelectedRole,
        IsMatchRole,
    };

    explicit HexGridModel(HexEditorModel &editor, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The byte a cell shows; none for the header, the offsets, the gap and the cells past the end.
    std::optional<qint64> offsetAt(const QModelIndex &index) const;
    // The hex cell of the byte at `offset`.
    QModelIndex hexIndex(qint64 offset) const;
    QModelIndex asciiIndex(qint64 offset) const;
    // The table row that shows the file's row `row` (the header comes first).
    static int tableRow(qint64 row) { return int(row) + 1; }

    // "%02X", and the character for 32 to 126 or "." for any other byte.
    static QString hexText(quint8 value);
    static QString asciiText(quint8 value);

private:
    void bytesChanged(qint64 lower, qint64 upper);
    void marksChanged();

    HexEditorModel &m_editor;
};
