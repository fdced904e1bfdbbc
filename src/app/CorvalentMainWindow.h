#pragma once

#include "settings/ShortcutAction.h"

#include <QMainWindow>

class ContentView;
class CorvalentBackground;
class MenuCommands;

// A main window: the menu bar and `ContentView`, at least 940 × 600. It registers itself as the
// main window when shown and unregisters when it closes; closed windows are destroyed. Its key
// monitor runs the keyboard shortcuts; the shortcuts' and the menus' requests to open a tool or
// the settings arrive as its signals `toolbarAction` and `openSettings`, which it handles itself.
class CorvalentMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 940;
    static constexpr int minimumHeight = 600;

    explicit CorvalentMainWindow(MenuCommands &commands, QWidget *parent = nullptr);
    ~CorvalentMainWindow() override;

    // The registered main window, if it is one of these.
    static CorvalentMainWindow *registered();

    ContentView *content() const { return m_content; }

Q_SIGNALS:
    // A window-level shortcut action that opens a view; actions without a view here do nothing.
    void toolbarAction(ShortcutAction action);
    void openSettings();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Records "corvalentFullScreen" for the background.
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void handleToolbarAction(ShortcutAction action);
    bool isRegistered() const;

    ContentView *m_content;
    CorvalentBackground *m_background;
};
