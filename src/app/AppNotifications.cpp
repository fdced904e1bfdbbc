/*
 * Builds the one shared sender on first use and never deletes it.
 */
#include "app/AppNotifications.h"

AppNotifications &AppNotifications::shared()
{
    static AppNotifications *instance = new AppNotifications;
    return *instance;
}
