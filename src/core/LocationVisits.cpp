/*
 * Announces through a signal that a folder must be forgotten; the connected receivers do the
 * dropping.
 */
#include "core/LocationVisits.h"

LocationVisits &LocationVisits::shared()
{
    static LocationVisits *instance = new LocationVisits;
    return *instance;
}

void LocationVisits::forget(const QUrl &folder, const QUrl &refuge)
{
    Q_EMIT forgotten(folder, refuge);
}

#include "moc_LocationVisits.cpp"
