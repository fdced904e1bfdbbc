#pragma once

#include "EventLoopWait.h"
#include "app/AppCommands.h"
#include "app/CorvalentMainWindow.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/PaneListView.h"
#include "views/window/ContentView.h"

#include <QUrl>

#include <memory>

// The real main window as the app opens it (its commands and pane views registered), 1200 × 800,
// shown and active. Set the active pane up through pane() before `open` takes it to a folder.
class MainWindowOnFolder {
public:
    MainWindowOnFolder()
    {
        // Before the window is made: it builds its menus and panes from what is registered.
        AppCommands::install();
        FilePaneView::registerWithWindow();
        m_window = std::make_unique<CorvalentMainWindow>();
        m_window->resize(1200, 800);
        m_window->show();
        m_window->activateWindow();
        m_pane = m_window->content()->tabsModel().activePane();
    }

    PaneViewModel &pane() { return *m_pane; }
    CorvalentMainWindow &window() { return *m_window; }

    // The view that lists the active pane's files (not a command bar of its own); nullptr while
    // there is none.
    FilePaneView *paneView() const
    {
        for (FilePaneView *view : m_window->findChildren<FilePaneView *>()) {
            if (!view->commandBarOnly() && &view->vm() == m_pane)
                return view;
        }
        return nullptr;
    }

    // Takes the active pane to `folder` and waits until its list shows every entry (the whole
    // listing, not the entries read so far); that list, or nullptr when it did not within the
    // wait's time-out.
    PaneListView *open(const QString &folder)
    {
        const QUrl url = QUrl::fromLocalFile(folder);
        m_pane->navigate(url);
        PaneListView *list = nullptr;
        const bool shown = spinUntil([&] {
            FilePaneView *view = paneView();
            list = view ? view->listView() : nullptr;
            return list && m_pane->currentURL() == url && !m_pane->showsEntriesSoFar() && list->model()->rowCount() > 0
                && list->model()->rowCount() == m_pane->items().size();
        });
        return shown ? list : nullptr;
    }

private:
    std::unique_ptr<CorvalentMainWindow> m_window;
    PaneViewModel *m_pane = nullptr;
};
