#pragma once

#include <QTableView>

class HexEditorModel;
class HexGridModel;
class HexCellDelegate;

// The hex editor's grid: one QTableView over HexGridModel, its cells painted by a delegate, so no
// widget exists per cell; the one cell being typed into has a line edit of the delegate's.
//
// A click on either cell of a byte selects it (Shift extends from the anchor), also when the file
// cannot be edited; when it can, the cell then takes the keys with its text selected, and what is
// typed commits at once: two hex digits in a hex cell, any character (its first UTF-8 byte) in an
// ASCII cell. Anything else stays in the cell as typed and writes nothing. The grid centres the
// editor model's scroll target row whenever it changes.
class HexGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit HexGrid(HexEditorModel &editor, QWidget *parent = nullptr);

    HexGridModel &gridModel() const { return *m_grid; }
    // The line edit of the cell being typed into; none.
    QWidget *cellEditor() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void scrollToTarget();

    HexEditorModel &m_editor;
    HexGridModel *m_grid;
    HexCellDelegate *m_delegate;
};
