/*
 * Builds a working main window for a test and looks up the parts a test drives. Registration runs
 * from a member initialiser ahead of the window, the constructor then shows it and opens a tab,
 * and the accessors find the current tab, pane and views afresh on each call.
 */
#include "support/MainWindowShell.h"

#include "app/AppCommands.h"
#include "pane/TabsModel.h"
#include "views/pane/FilePaneView.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// With no match the first view stands in, so the window must hold at least one.
FilePaneView &viewOfPane(const CorvalentMainWindow &window, const PaneViewModel &pane,
    const std::function<bool(const FilePaneView &)> &matches)
{
    const QList<FilePaneView *> views = window.findChildren<FilePaneView *>();
    for (FilePaneView *view : views) {
        if (&view->vm() == &pane && matches(*view))
            return *view;
    }
    return *views.first();
}

} // namespace

// The result only serves to initialise a member declared before the window, which puts both
// registrations ahead of the window's construction.
bool MainWindowShell::registerAsTheApplicationDoes()
{
    AppCommands::install();
    FilePaneView::registerWithWindow();
    return true;
}

MainWindowShell::MainWindowShell()
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    tabs().newTab();
}

MainWindowShell::~MainWindowShell()
{
    // What deletes itself on close was opened over the window; its other dialogs are its own parts.
    QList<QPointer<QDialog>> opened;
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->testAttribute(Qt::WA_DeleteOnClose))
            opened.append(dialog);
    }
    // Deleting one dialog may take another nested in it along; its QPointer is then null, and
    // deleting null does nothing.
    for (const QPointer<QDialog> &dialog : opened)
        delete dialog.data();
}

TabsModel &MainWindowShell::tabs() const
{
    return window.content()->tabsModel();
}

ExplorerTab &MainWindowShell::tab() const
{
    return *tabs().selectedTab();
}

PaneViewModel &MainWindowShell::pane() const
{
    return *tabs().activePane();
}

FilePaneView &MainWindowShell::paneView(const PaneViewModel &pane) const
{
    return viewOfPane(window, pane, [](const FilePaneView &view) { return view.commandBar() != nullptr; });
}

FilePaneView &MainWindowShell::contentView(const PaneViewModel &pane) const
{
    return viewOfPane(window, pane, [](const FilePaneView &view) { return view.dialogs() != nullptr; });
}
