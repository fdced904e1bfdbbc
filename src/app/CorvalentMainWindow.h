#pragma once

#include <QMainWindow>

class CorvalentBackground;
class MenuCommands;

// A main window: the menu bar and `ContentView`, at least 940 × 600. It registers itself as the
// main window when shown and unregisters when it closes; closed windows are destroyed.
class CorvalentMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 940;
    static constexpr int minimumHeight = 600;

    explicit CorvalentMainWindow(MenuCommands &commands, QWidget *parent = nullptr);
    ~CorvalentMainWindow() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Records "corvalentFullScreen" for the background.
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    CorvalentBackground *m_background;
};
