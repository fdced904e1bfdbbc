#pragma once

#include <QWidget>

// The content of the main window.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(QWidget *parent = nullptr);
};
