#include "app/MenuCommands.h"

#include "app/CorvalentAboutWindowController.h"
#include "app/CorvalentAppDelegate.h"
#include "core/UndoCenter.h"
#include "settings/AutoUpdateManager.h"
#include "utilities/FeedbackWindowController.h"

#include <QApplication>
#include <QWidget>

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
}

void MenuCommands::closeTab()
{
    QWidget *key = QApplication::activeWindow();
    if (!key)
        return;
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

void MenuCommands::perform(PaneCommand)
{
}

bool MenuCommands::activePaneShowsInfoPanel() const
{
    return false;
}

void MenuCommands::performText(TextCommand command)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // QLineEdit, QTextEdit and QPlainTextEdit share these slots; other widgets have no text to edit.
    static const char *const textSlots[] = {"cut", "copy", "paste", "selectAll"};
    const char *slot = textSlots[int(command)];
    if (focus->metaObject()->indexOfSlot(QByteArray(slot).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

void MenuCommands::quit()
{
    CorvalentAppDelegate::shared().requestQuit();
}
