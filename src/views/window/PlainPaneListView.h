#pragma once

#include "views/window/PaneSlotView.h"

class QLabel;
class QListView;
class QStringListModel;

// The stand-in pane view used while no pane view is registered: the names of the pane's folder
// listing in a plain list, an error line, and the pane's activation. A double click enters a
// folder or opens a file through the pane's model. Nothing else: no selection sync, no menus.
class PlainPaneListView : public PaneSlotView {
    Q_OBJECT
public:
    PlainPaneListView(const PaneViewOptions &options, QWidget *parent = nullptr);

    void setActive(bool active) override;
    void setUsesRoundedChrome(bool rounded) override;
    bool isActive() const { return m_active; }
    QStringList shownNames() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showItems();
    void showError();
    void openRow(int row);

    PaneViewModel *m_vm;
    std::function<void()> m_onActivate;
    bool m_active;
    bool m_rounded;
    QListView *m_list;
    QStringListModel *m_names;
    QLabel *m_error;
};
