#pragma once

#include <QPointer>
#include <QWidget>

class PaneViewModel;
class QLineEdit;
class QToolButton;
class RecentSearchesStore;
class SearchFiltersPopover;

// The pane's search bar, the row under the navigation row: the scope menu, the search field, the
// filters button, and while they apply the cancel and clear buttons, in a rounded frame. It holds
// no search logic: the field and the scope write the pane's search fields, Return and a loss of
// focus record the search in the recent searches, and the filters button opens and closes the
// filters popover (`showSearchFilters`). Symbols, placeholder and help texts follow the pane at
// once. Names and queries are shown as plain text.
class PaneSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr qreal cornerRadius = 8;

    PaneSearchBar(PaneViewModel &pane, RecentSearchesStore &recentSearches, QWidget *parent = nullptr);

    QToolButton *scopeButton() const { return m_scope; }
    QLineEdit *searchField() const { return m_field; }
    QToolButton *filtersButton() const { return m_filters; }
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *clearButton() const { return m_clear; }
    // The popover while it is open; null otherwise.
    SearchFiltersPopover *filtersPopover() const;
    bool showSearchFilters() const;
    void setShowSearchFilters(bool show);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    PaneViewModel &m_pane;
    RecentSearchesStore &m_recentSearches;
    QToolButton *m_scope;
    QLineEdit *m_field;
    QToolButton *m_filters;
    QToolButton *m_cancel;
    QToolButton *m_clear;
    QPointer<SearchFiltersPopover> m_popover;
};
