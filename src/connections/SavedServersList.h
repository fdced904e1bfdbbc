#pragma once

#include <QWidget>

class ConnectServerSheetModel;
class QStackedWidget;
class QVBoxLayout;

// The saved-servers column of the connect sheet: one row per saved profile (click to edit, a
// button to reconnect, a menu to edit, reconnect or remove), or a note when there are none. Rows
// are rebuilt only when the profiles, the highlighted profile or the busy state change.
class SavedServersList : public QWidget {
    Q_OBJECT

public:
    explicit SavedServersList(ConnectServerSheetModel *model, QWidget *parent = nullptr);

private:
    void refresh();
    QWidget *makeRow(int index);

    ConnectServerSheetModel *m_model;
    QStackedWidget *m_stack;
    QVBoxLayout *m_rows;
    QString m_shownState; // what the rows were built from
};
