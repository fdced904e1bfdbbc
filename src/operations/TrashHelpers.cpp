#include "operations/TrashHelpers.h"

#include "platform/AppError.h"
#include "platform/Trash.h"

QUrl trashItemReturningURL(const QUrl &url)
{
    return QUrl::fromLocalFile(Trash::moveToTrash(url.toLocalFile()));
}

void trashItem(const QUrl &url)
{
    try {
        Trash::moveToTrash(url.toLocalFile());
    } catch (const AppError &) {
    }
}
