#pragma once

#include <QWidget>

class TabsModel;

// The content of the main window: the tab strip above the selected tab.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(QWidget *parent = nullptr);
    explicit ContentView(TabsModel &tabs, QWidget *parent = nullptr);
};
