#pragma once

#include "inspect/FileComparison.h"

#include <QWidget>

class QLabel;
class QTableView;

// The hex comparison of the file-compare sheet: a header saying whether the files are identical,
// then one row of 16 bytes of each file per offset, the rows whose two sides differ (in length or
// in any byte) on amber. Rows are drawn only as they scroll into view.
class FileCompareHexView : public QWidget {
    Q_OBJECT
public:
    explicit FileCompareHexView(QWidget *parent);

    void setResult(const FileComparisonResult &result);
    QTableView *table() const { return m_table; }

private:
    class RowsModel;
    QLabel *m_title = nullptr;
    QLabel *m_icon = nullptr;
    RowsModel *m_rows = nullptr;
    QTableView *m_table = nullptr;
};
