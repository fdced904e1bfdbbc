#pragma once

#include "pane/search/SearchCriteria.h"

#include <QFrame>
#include <QPointer>

class PaneViewModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecentSearchesStore;

// The filters of a pane's search in a popup frame under the search bar's filters button: type,
// date, size, tag and extension, the content-pattern switch, and the recent searches, one button
// each, that load their criteria back into the pane (the tag filter stays, the popover stays
// open). Every control writes the pane at once; there is no Apply. The controls follow the pane
// and the store while it is open. Grows with its content up to the screen's height and scrolls
// beyond. Closes like any popup; a press on the button it hangs from closes it without opening it
// again.
class SearchFiltersPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 290;

    SearchFiltersPopover(PaneViewModel &pane, RecentSearchesStore &recentSearches, QWidget *parent = nullptr);

    // Shows the popover with its top centred under `anchor`, kept on the screen.
    void showBelow(QWidget *anchor);

    // The one-line text of a recent search: the query (quoted, or "Regex: " and the pattern), the
    // type and the extension joined by " · "; "Filtered search" when none of them is set.
    static QString recentSearchSummary(const SearchCriteria &criteria);

    QPushButton *clearButton() const { return m_clear; }
    QComboBox *typePicker() const { return m_type; }
    QComboBox *datePicker() const { return m_date; }
    QComboBox *sizePicker() const { return m_size; }
    QComboBox *tagPicker() const { return m_tag; }
    QLineEdit *extensionField() const { return m_extension; }
    QCheckBox *contentRegexToggle() const { return m_contentRegex; }
    QLabel *contentNote() const { return m_note; }
    // The recent-search rows, newest first; empty while the store is.
    QList<QPushButton *> recentSearchRows() const { return m_rows; }
    QLabel *recentSearchesHeading() const { return m_recentHeading; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QComboBox *addPicker(QVBoxLayout *layout, const QString &caption);
    void refresh();
    void rebuildRecentSearches();
    void fitToContent();

    PaneViewModel &m_pane;
    RecentSearchesStore &m_recentSearches;
    QPointer<QWidget> m_anchor;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QPushButton *m_clear;
    QComboBox *m_type;
    QComboBox *m_date;
    QComboBox *m_size;
    QComboBox *m_tag;
    QLineEdit *m_extension;
    QCheckBox *m_contentRegex;
    QLabel *m_note;
    QWidget *m_recentSection;
    QLabel *m_recentHeading;
    QVBoxLayout *m_rowsLayout;
    QList<QPushButton *> m_rows;
};
