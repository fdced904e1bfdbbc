#include "app/AppTheme.h"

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
    return {};
}

std::optional<AppTheme> fromRawValue(const QString &text)
{
    for (AppTheme theme : allCases) {
        if (rawValue(theme) == text)
            return theme;
    }
    return std::nullopt;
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
    for (SidebarVisibilityMode mode : allCases) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

} // namespace SidebarVisibilityModes
