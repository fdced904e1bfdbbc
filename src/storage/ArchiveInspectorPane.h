#pragma once

#include <QWidget>

class ArchiveEntryRows;
class ArchiveInspectorModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class RoundedPanel;
class StorageMetricCard;

// The archive mode of the storage utilities: the archive and its check button above, and by the
// model's state the progress of a first check, the empty state, or the result (the verdict, three
// cards, a warning when entries could write outside their folder, a filter and the entries).
// A new check over an earlier result keeps it on screen. Errors are the window's to show.
class ArchiveInspectorPane : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveInspectorPane(ArchiveInspectorModel &model, QWidget *parent = nullptr);

    enum class Content { progress, empty, result };
    Content content() const;
    QLabel *archiveTitle() const { return m_title; }
    QLabel *archivePath() const { return m_path; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *progressCancelButton() const;
    QLabel *verdictTitle() const { return m_verdictTitle; }
    StorageMetricCard *card(int index) const { return m_cards[index]; }
    QLabel *warning() const { return m_warning; }
    QLineEdit *filterField() const { return m_filter; }
    QToolButton *clearFilterButton() const { return m_clearFilter; }
    QLabel *shownCount() const { return m_shown; }
    ArchiveEntryRows *rows() const { return m_rows; }
    QTreeView *list() const { return m_list; }

private:
    QWidget *buildToolbar();
    void chooseArchive();
    QWidget *buildResult();
    void showArchive();
    void showState();
    void showInspection();
    void showFilter();

    ArchiveInspectorModel &m_model;
    QLabel *m_title = nullptr;
    QLabel *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_check = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_result = nullptr;
    RoundedPanel *m_badge = nullptr;
    QLabel *m_verdictSymbol = nullptr;
    QLabel *m_verdictTitle = nullptr;
    StorageMetricCard *m_cards[3] = {};
    QLabel *m_warning = nullptr;
    QLineEdit *m_filter = nullptr;
    QToolButton *m_clearFilter = nullptr;
    QLabel *m_shown = nullptr;
    ArchiveEntryRows *m_rows = nullptr;
    QTreeView *m_list = nullptr;
};
