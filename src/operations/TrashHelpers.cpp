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

std::function<Trash::Reservation()> trashReservationStep(QString path)
{
    return [path] { return Trash::reserve(path); };
}

std::function<void()> trashMoveStep(Trash::Reservation place, QString path)
{
    return [place, path] { Trash::moveInto(place, path); };
}

std::function<void()> trashReleaseStep(Trash::Reservation place)
{
    return [place] { Trash::release(place); };
}
