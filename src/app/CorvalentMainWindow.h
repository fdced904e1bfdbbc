#pragma once

#include <QMainWindow>

class CommandActions;
class ContentView;
class CorvalentBackground;
enum class CommandID;

// A main window: the menu bar and `ContentView`, at least 940 × 600, opening at 1200 × 760 in the
// middle of the primary screen; both sizes are cut to the screen's available area, frame included,
// where it holds less (WindowPlacement::centreOnScreen). It registers itself as the
// main window when shown and unregisters when it closes; closed windows are destroyed. Its menus
// hold its own command actions; its key monitor runs the keyboard shortcuts. Commands that open a
// view of the window (the settings, a tool) reach the registered window's `runWindowCommand`.
class CorvalentMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 940;
    static constexpr int minimumHeight = 600;

    explicit CorvalentMainWindow(QWidget *parent = nullptr);
    ~CorvalentMainWindow() override;

    // The registered main window, if it is one of these.
    static CorvalentMainWindow *registered();

    ContentView *content() const { return m_content; }
    CommandActions *commands() const { return m_commands; }
    // Opens the view of a window command; other commands are left alone.
    void runWindowCommand(CommandID id);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Records "corvalentFullScreen" for the background.
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ContentView *m_content;
    CommandActions *m_commands;
    CorvalentBackground *m_background;
};
