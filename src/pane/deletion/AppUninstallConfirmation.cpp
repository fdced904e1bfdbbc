/*
 * Words the question asked before applications go to the Trash: the number of targets picks
 * singular or plural for title and button, while the message keeps one text and appends the target
 * list.
 */
#include "pane/deletion/AppUninstallConfirmation.h"

#include "operations/PromptTexts.h"

#include <QCoreApplication>

QString AppUninstallConfirmation::title() const
{
    // Only a single target is named. Every other count, even zero, takes the plural text, so
    // first() is never called on an empty list.
    if (targets.size() == 1)
        return QCoreApplication::translate("AppUninstallConfirmation", "Uninstall %1?").arg(targets.first().name);
    // The count is passed as a number, not through arg(), so that a translation can choose its
    // plural form for %n.
    return QCoreApplication::translate("AppUninstallConfirmation", "Uninstall %n apps?", nullptr, int(targets.size()));
}

QString AppUninstallConfirmation::confirmButtonTitle() const
{
    return targets.size() == 1 ? QCoreApplication::translate("AppUninstallConfirmation", "Move App to Trash")
                               : QCoreApplication::translate("AppUninstallConfirmation", "Move Apps to Trash");
}

QString AppUninstallConfirmation::message() const
{
    return QCoreApplication::translate("AppUninstallConfirmation",
               "This moves only the app file to the Trash, so it can be restored. Your documents, settings, and "
               "app-support files stay on this computer.")
        + QStringLiteral("\n\n") + PromptTexts::bulletList(targets, PromptTexts::MoreKind::apps);
}
