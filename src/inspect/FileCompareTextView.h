#pragma once

#include "inspect/FileCompareText.h"

#include <QWidget>

#include <optional>

class FileCompareColumn;
class FileComparisonModel;
class QLabel;
class QLineEdit;
class QPushButton;

// The text comparison of the file-compare sheet: a status and alignment line with the copy
// buttons, the search field with change navigation, the paging bar of a long comparison, and the
// two columns side by side, one page of at most 500 rows at a time. It reads the rows of the
// model's result at every rebuild and keeps only the search text, the page asked for and the
// focused change, which outlive a new result. Copy Left/Right copy every line of the result,
// whatever the search and page.
class FileCompareTextView : public QWidget {
    Q_OBJECT
public:
    FileCompareTextView(const FileComparisonModel &model, QWidget *parent);

    // Builds the view again from the model's result, keeping the search, page and focus.
    void rebuild();

    QString searchQuery() const;
    void setSearchQuery(const QString &query);
    qsizetype codePage() const { return m_codePage; }
    std::optional<qsizetype> focusedChangeID() const { return m_focusedChangeID; }
    FileCompareColumn *leftColumn() const { return m_left; }
    FileCompareColumn *rightColumn() const { return m_right; }

private:
    QWidget *makeToolbar();
    QWidget *makeSearchRow();
    QWidget *makePagingBar();
    void showPage(qsizetype codePage);
    void moveToChange(bool forward);

    const FileComparisonModel &m_model;
    qsizetype m_codePage = 0;
    std::optional<qsizetype> m_focusedChangeID;
    FileCompareText::Page m_page;
    QList<qsizetype> m_pageChanges;

    QLabel *m_status = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_alignment = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_previousChange = nullptr;
    QPushButton *m_nextChange = nullptr;
    QWidget *m_pagingBar = nullptr;
    QPushButton *m_previousPage = nullptr;
    QPushButton *m_nextPage = nullptr;
    QLabel *m_lineRange = nullptr;
    QLabel *m_pageCount = nullptr;
    FileCompareColumn *m_left = nullptr;
    FileCompareColumn *m_right = nullptr;
};
