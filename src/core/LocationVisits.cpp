#include "core/LocationVisits.h"

LocationVisits &LocationVisits::shared()
{
    static LocationVisits *instance = new LocationVisits;
    return *instance;
}

#include "moc_LocationVisits.cpp"
