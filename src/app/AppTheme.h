#pragma once

#include <QString>

#include <array>
#include <optional>

// The application theme the user picked; `Glass` is dark with translucent surfaces in the views
// that read it.
enum class AppTheme { Auto, Light, Dark, Glass };

namespace AppThemes {

inline constexpr std::array<AppTheme, 4> allCases { AppTheme::Auto, AppTheme::Light, AppTheme::Dark, AppTheme::Glass };

QString rawValue(AppTheme theme);
// Exactly the raw values ("auto", "light", "dark", "glass"), case-sensitive; anything else: none.
std::optional<AppTheme> fromRawValue(const QString &text);
// The translated title shown by the theme pickers.
QString displayName(AppTheme theme);

} // namespace AppThemes

// Whether the sidebar is shown; stored under "sidebarVisibilityMode" by the views that use it.
enum class SidebarVisibilityMode { Shown, Hidden };

namespace SidebarVisibilityModes {

inline constexpr std::array<SidebarVisibilityMode, 2> allCases { SidebarVisibilityMode::Shown,
    SidebarVisibilityMode::Hidden };
QString rawValue(SidebarVisibilityMode mode);
std::optional<SidebarVisibilityMode> fromRawValue(const QString &text);

} // namespace SidebarVisibilityModes
