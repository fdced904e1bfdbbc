/*
 * Carries out menu commands by passing each to the object that does the work: a shared window
 * controller, the tabs model, the active pane, the undo centre or the focused widget. The object
 * keeps no state beyond its two optional collaborators. Targets are looked up when a command runs,
 * and a pane or text command without a target does nothing.
 */
#include "app/MenuCommands.h"

#include "app/CorvalentAboutWindowController.h"
#include "app/CorvalentAppDelegate.h"
#include "core/ExplorerTab.h"
#include "core/ProgressCenter.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "settings/AutoUpdateManager.h"
#include "utilities/FeedbackWindowController.h"

#include <QApplication>
#include <QWidget>

MenuCommands::MenuCommands(TabsModel *tabs, ProgressCenter *progress, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_progress(progress)
{
}

TabsModel &MenuCommands::tabs() const
{
    // Resolved at each call, so the shared model is asked for only when none was passed in;
    // `progress` works the same way.
    return m_tabs ? *m_tabs : TabsModel::shared();
}

ProgressCenter &MenuCommands::progress() const
{
    return m_progress ? *m_progress : ProgressCenter::shared();
}

MenuCommands &MenuCommands::shared()
{
    static MenuCommands *instance = new MenuCommands;
    return *instance;
}

void MenuCommands::showAbout()
{
    CorvalentAboutWindowController::shared().show();
}

void MenuCommands::checkForUpdates()
{
    AutoUpdateManager::shared().checkForUpdates();
}

void MenuCommands::sendFeedback()
{
    FeedbackWindowController::shared().show();
}

void MenuCommands::newTab()
{
    tabs().newTab();
}

void MenuCommands::closeTab()
{
    // With two tabs the selected one is closed and one stays. With a single tab the command turns
    // to the active window, which may be any window of the application and not just a main window.
    if (tabs().tabs().size() >= 2) {
        tabs().closeTab(tabs().selectedTab());
        return;
    }
    QWidget *key = QApplication::activeWindow();
    if (!key)
        return;
    // Both conditions are needed for a sheet: a window-modal window without a parent, or an
    // application-modal dialog with one, is still closed.
    const bool isSheet = key->parentWidget() && key->windowModality() == Qt::WindowModal;
    if (!isSheet)
        key->close();
}

void MenuCommands::undoFileOperation()
{
    UndoCenter::shared().performMenuUndo();
}

void MenuCommands::redoFileOperation()
{
    UndoCenter::shared().performMenuRedo();
}

void MenuCommands::perform(PaneCommand command)
{
    // Checked for all commands, so even the hidden-files switch, which goes to the tabs model and
    // not to the pane, does nothing without an active pane.
    PaneViewModel *pane = tabs().activePane();
    if (!pane)
        return;
    switch (command) {
    case PaneCommand::Back:
        pane->goBack();
        break;
    case PaneCommand::Forward:
        pane->goForward();
        break;
    case PaneCommand::Up:
        pane->goUp();
        break;
    case PaneCommand::Refresh:
        pane->reload({});
        break;
    case PaneCommand::ToggleInfoPanel:
        pane->setShowInfoPanel(!pane->showInfoPanel());
        break;
    case PaneCommand::ToggleHiddenFiles:
        tabs().setShowHidden(!tabs().selectedTabShowsHidden());
        break;
    case PaneCommand::Delete:
        // Deleting itself is the pane's edit command; a running operation refuses it first.
        if (progress().isRunning())
            pane->setErrorMessage(tr("Wait for the current file operation to finish."));
        break;
    case PaneCommand::NewFolder:
    case PaneCommand::Copy:
    case PaneCommand::Cut:
    case PaneCommand::Paste:
    case PaneCommand::CopyPath:
    case PaneCommand::OpenSelection:
    case PaneCommand::QuickLook:
        // The pane's edit, open and preview commands are not built yet.
        break;
    }
}

bool MenuCommands::activePaneShowsInfoPanel() const
{
    const PaneViewModel *pane = tabs().activePane();
    // Without an active pane the answer is false.
    return pane && pane->showInfoPanel();
}

void MenuCommands::performText(TextCommand command)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // QLineEdit, QTextEdit and QPlainTextEdit share these slots; other widgets have no text to edit.
    static const char *const textSlots[] = {"cut", "copy", "paste", "selectAll"};
    // The enum value is the index, so the array must keep the order of `TextCommand`: `Paste` is 2
    // and picks "paste". A new value needs its slot name at the same position.
    const char *slot = textSlots[int(command)];
    // `indexOfSlot` wants the full signature, "paste()", while `invokeMethod` takes the bare name.
    // Looking the slot up first skips widgets without it, where the call would fail with a
    // warning.
    if (focus->metaObject()->indexOfSlot(QByteArray(slot).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

void MenuCommands::quit()
{
    CorvalentAppDelegate::shared().requestQuit();
}

#include "moc_MenuCommands.cpp"
