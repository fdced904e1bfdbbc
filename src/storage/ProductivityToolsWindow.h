#pragma once

#include "storage/FolderCompareModel.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

class DuplicateFinderModel;
class DuplicateFinderPane;
class FolderComparePane;
class PaneViewModel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class WorkspacePane;
class WorkspaceStore;

// The productivity tools over the main window: the folder compare of `left` and `right`, the
// duplicate finder of `left` and the saved workspaces, one shown at a time by the picker in the
// header, starting on the compare tool. It owns the compare and duplicate models, made when it is
// and released when it closes (Close, Escape); the workspace store is the application's. Nothing
// runs until the user asks. Both models' failures show in one alert, "Productivity Tools", the
// compare message first, whose "OK" clears both. A duplicate is revealed through `pane`; the
// compare's copies report to `compareServices`.
class ProductivityToolsWindow : public QDialog {
    Q_OBJECT
public:
    enum class Tool { compare, duplicates, workspaces };

    ProductivityToolsWindow(const QUrl &left, const QUrl &right, PaneViewModel *pane, WorkspaceStore &workspaces,
        QWidget *parent = nullptr, FolderCompareServices compareServices = {});
    ~ProductivityToolsWindow() override;

    // Opens the window on `parent` with the shared workspace store; it deletes itself when closed.
    static ProductivityToolsWindow *present(QWidget *parent, const QUrl &left, const QUrl &right, PaneViewModel *pane,
        FolderCompareServices compareServices = {});

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    FolderCompareModel &comparison() const { return *m_comparison; }
    DuplicateFinderModel &duplicates() const { return *m_duplicates; }
    FolderComparePane *comparePane() const { return m_comparePane; }
    DuplicateFinderPane *duplicatePane() const { return m_duplicatePane; }
    WorkspacePane *workspacePane() const { return m_workspacePane; }
    QPushButton *toolButton(Tool tool) const;
    QPushButton *closeButton() const { return m_close; }
    QMessageBox *alert() const;
    QSize sizeHint() const override;

private:
    void showError();

    FolderCompareModel *m_comparison;
    DuplicateFinderModel *m_duplicates;
    QPointer<PaneViewModel> m_pane;
    Tool m_tool = Tool::compare;
    FolderComparePane *m_comparePane = nullptr;
    DuplicateFinderPane *m_duplicatePane = nullptr;
    WorkspacePane *m_workspacePane = nullptr;
    QStackedWidget *m_panes = nullptr;
    QPushButton *m_toolButtons[3] = {};
    QPushButton *m_close = nullptr;
    QPointer<QMessageBox> m_alert;
    bool m_clearing = false;
};
