/*
 * Translates the theme and sidebar enums to the text kept in settings and back, and gives each
 * theme its translated title. Reading back hands `allCases` and `rawValue` to one lookup, so each
 * spelling stands in a single place. A new theme needs an entry in `allCases` as well as in both
 * switches.
 */
#include "app/AppTheme.h"

#include "app/RawValues.h"

#include <QCoreApplication>

namespace AppThemes {

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::Auto:
        return QStringLiteral("auto");
    case AppTheme::Light:
        return QStringLiteral("light");
    case AppTheme::Dark:
        return QStringLiteral("dark");
    case AppTheme::Glass:
        return QStringLiteral("glass");
    }
    // Reached only by a number cast to the enum that matches no case; gives an empty string.
    return {};
}

std::optional<AppTheme> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

QString displayName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::Auto:
        return QCoreApplication::translate("AppTheme", "Auto (Follow System)");
    case AppTheme::Light:
        return QCoreApplication::translate("AppTheme", "Light");
    case AppTheme::Dark:
        return QCoreApplication::translate("AppTheme", "Dark");
    case AppTheme::Glass:
        return QCoreApplication::translate("AppTheme", "Glass");
    }
    return {};
}

} // namespace AppThemes

namespace SidebarVisibilityModes {

QString rawValue(SidebarVisibilityMode mode)
{
    return mode == SidebarVisibilityMode::Shown ? QStringLiteral("shown") : QStringLiteral("hidden");
}

std::optional<SidebarVisibilityMode> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

} // namespace SidebarVisibilityModes
