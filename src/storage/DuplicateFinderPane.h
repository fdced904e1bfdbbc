#pragma once

#include <QWidget>

#include <functional>

class DuplicateFinderModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The duplicate finder of the productivity tools: the folder with "Choose Folder…" and the scan
// button, the summary (groups, files, reclaimable bytes), then one section per group, largest
// saving first, its files below it, or when there are no groups and no scan runs, an empty
// state: one before a scan, another once a scan found nothing. Clicking a file reveals it through
// `reveal`. Errors are the window's to show.
class DuplicateFinderPane : public QWidget {
    Q_OBJECT
public:
    DuplicateFinderPane(
        DuplicateFinderModel &model, std::function<void(const QUrl &)> reveal, QWidget *parent = nullptr);

    QLabel *folderPath() const { return m_path; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *scanButton() const { return m_scan; }
    QLabel *groupSummary() const { return m_groupSummary; }
    QLabel *reclaimable() const { return m_reclaimable; }
    bool showsEmptyState() const;
    QTreeWidget *results() const { return m_results; }

private:
    QWidget *buildToolbar();
    void chooseFolder();
    void showFolder();
    void showState();
    void showGroups();
    // Gives the rows their symbol and colours in the theme in force.
    void tintRows();
    void activate(QTreeWidgetItem *item);

    DuplicateFinderModel &m_model;
    std::function<void(const QUrl &)> m_reveal;
    QLabel *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_scan = nullptr;
    QLabel *m_groupSummary = nullptr;
    QLabel *m_reclaimable = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_notScanned = nullptr;
    QWidget *m_noneFound = nullptr;
    QTreeWidget *m_results = nullptr;
};
