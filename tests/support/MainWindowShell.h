#pragma once

#include "app/CorvalentMainWindow.h"
#include "support/TestSupport.h"

#include <QList>

class ExplorerTab;
class FilePaneView;
class PaneViewModel;
class TabsModel;

// The real main window as the application opens it, its command handlers and pane view registered
// first, shown and active, with the test in a new tab of its own and a folder of its own that
// outlives the window. Windows still open over it are deleted while it is whole: they may reach
// into it as they go.
class MainWindowShell {
public:
    MainWindowShell();
    ~MainWindowShell();
    MainWindowShell(const MainWindowShell &) = delete;
    MainWindowShell &operator=(const MainWindowShell &) = delete;

    TabsModel &tabs() const;
    ExplorerTab &tab() const;
    PaneViewModel &pane() const;

    // The view holding the command bar of `pane`; the window's first pane view when there is none.
    FilePaneView &paneView(const PaneViewModel &pane) const;
    FilePaneView &paneView() const { return paneView(pane()); }
    // The view listing `pane` that asks its questions; the window's first pane view when there is none.
    FilePaneView &contentView(const PaneViewModel &pane) const;
    FilePaneView &contentView() const { return contentView(pane()); }

    // The window of kind `Tool` opened last over the main window; null when none is open.
    template<typename Tool> Tool *lastOpened() const
    {
        const QList<Tool *> open = window.findChildren<Tool *>();
        return open.isEmpty() ? nullptr : open.last();
    }

private:
    static bool registerAsTheApplicationDoes();
    bool m_registered = registerAsTheApplicationDoes();

public:
    TempTree tree;
    CorvalentMainWindow window;
};
