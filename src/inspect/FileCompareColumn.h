#pragma once

#include "inspect/FileComparison.h"

#include <QPlainTextEdit>

// One side of the text comparison: the page's lines as one read-only, unwrapped text that scrolls
// both ways, each row on the background of its status, with the line numbers drawn beside it in a
// margin that scrolls with the lines. A row without a line on this side shows a blank line with no
// number. Selecting spans as many lines as the reader likes; the numbers are not selectable.
class FileCompareColumn : public QPlainTextEdit {
public:
    struct Line {
        std::optional<qsizetype> number;
        QString text; // as shown, already cut
        FileComparisonRowStatus status = FileComparisonRowStatus::identical;
    };

    explicit FileCompareColumn(QWidget *parent);

    // Replaces the whole text with `lines`, one text line each, and scrolls to the top.
    void setLines(const QList<Line> &lines);
    // The numbers as the margin shows them, one per line ("" for a row without one).
    QStringList numberTexts() const;
    // Scrolls so that line `index` sits in the middle of the visible area.
    void centreOnLine(qsizetype index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class NumberMargin;
    void placeNumbers();
    void paintNumbers(QPaintEvent *event);

    QList<Line> m_lines;
    NumberMargin *m_numbers = nullptr;
};
