#pragma once

#include "app/AppTheme.h"
#include "platform/DesktopColorScheme.h"

#include <QObject>
#include <QPalette>

// Owns the theme choice ("appTheme") and the application's appearance. `Auto` follows the
// desktop: the portal's colour-scheme preference when there is one, else the lightness of the
// palette the desktop gave the application at start. `Light` and `Dark` set our own palettes;
// `Glass` looks like `Dark` here, and views that draw translucent variants read `theme` themselves.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    // Reads "appTheme" (absent or unknown: `Auto`, the stored text left as it is) without
    // applying it; the application's start-up applies it.
    explicit ThemeManager(DesktopColorScheme &desktop = DesktopColorScheme::shared(), QObject *parent = nullptr);

    static ThemeManager &shared();

    AppTheme theme() const { return m_theme; }
    // Publishes, stores and applies the theme, also when it is the current one.
    void setTheme(AppTheme theme);

    // Sets the application palette from `theme`; touches no window directly.
    void applyAppearance();

    // Whether the appearance in force is the dark one.
    bool isDark() const { return m_dark; }

    static QPalette lightPalette();
    static QPalette darkPalette();

Q_SIGNALS:
    void themeChanged(AppTheme theme);
    void darkChanged(bool dark);

private:
    bool wantsDark() const;

    DesktopColorScheme &m_desktop;
    AppTheme m_theme = AppTheme::Auto;
    QPalette m_desktopPalette;
    bool m_dark = false;
};
