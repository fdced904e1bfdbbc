/*
 * Words the delete question by location alone, so that title, button and explanation agree on
 * whether the items go to the Trash or are lost for good; the targets only fill the list under the
 * explanation.
 */
#include "pane/deletion/DeleteConfirmation.h"

#include "operations/PromptTexts.h"

#include <QCoreApplication>

QString DeleteConfirmation::title() const
{
    return location == DeleteLocation::local
        ? QCoreApplication::translate("DeleteConfirmation", "Move selected items to Trash?")
        : QCoreApplication::translate("DeleteConfirmation", "Permanently delete SFTP items?");
}

QString DeleteConfirmation::confirmButtonTitle() const
{
    return location == DeleteLocation::local ? QCoreApplication::translate("DeleteConfirmation", "Move to Trash")
                                             : QCoreApplication::translate("DeleteConfirmation", "Delete Permanently");
}

QString DeleteConfirmation::message() const
{
    // One location speaks for the whole list: with DeleteLocation::sftp every target is announced
    // as undeletable to the Trash, whatever its own URL is.
    const QString explanation = location == DeleteLocation::local
        ? QCoreApplication::translate(
            "DeleteConfirmation", "These items will be moved to the Trash and can be restored later.")
        : QCoreApplication::translate(
            "DeleteConfirmation", "SFTP servers do not provide the Trash. This action cannot be undone.");
    return explanation + QStringLiteral("\n\n") + PromptTexts::bulletList(targets, PromptTexts::MoreKind::items);
}
