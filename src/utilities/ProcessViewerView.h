#pragma once

#include "utilities/ProcessViewerModel.h"

#include <QDialog>
#include <QSet>
#include <QTimer>

class ProcessTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The sheet that lists the running processes: searchable, sortable, refreshed every 3 seconds
// while Auto refresh is on. Read-only: it offers no action on a process. It owns its model for
// as long as it lives; a new sheet starts from an empty list.
class ProcessViewerView : public QDialog {
    Q_OBJECT
public:
    // `procRoot` is the proc file system to read; tests give another folder.
    explicit ProcessViewerView(QWidget *parent = nullptr, const QString &procRoot = QStringLiteral("/proc"));

    // The main window's toolbar button and sheet slot; once at start.
    static void registerWithWindow();

    ProcessViewerModel &model() { return m_model; }
    static constexpr int refreshIntervalMs = 3000;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void showProcesses();
    void showState();

    ProcessViewerModel m_model;
    ProcessTableModel *m_rows;
    QTimer m_refreshTimer;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_sort = nullptr;
    QCheckBox *m_autoRefresh = nullptr;
    QPushButton *m_refresh = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_content = nullptr;
    QTreeView *m_table = nullptr;
    QLabel *m_unavailableText = nullptr;
    QLabel *m_count = nullptr;
    bool m_started = false;
};
