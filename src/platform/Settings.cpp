#include "platform/Settings.h"

#include "platform/KeptAside.h"

#include <QCoreApplication>

namespace Settings {

void configureApplication()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(application));
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    // Before anything can write the file again.
    KeptAside::keepUnreadableSettingsAside();
}

} // namespace Settings
