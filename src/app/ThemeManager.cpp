/*
 * Turns the stored theme choice and the desktop's preference into one application palette. A new
 * choice or, under Auto, a changed desktop preference leads to applyAppearance, which asks
 * wantsDark, sets the palette and reports a switch between light and dark. The desktop's palette
 * is captured at construction, so the manager has to exist before anything replaces the
 * application palette.
 */
#include "app/ThemeManager.h"

#include "app/ColorPalette.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString themeKey = QStringLiteral("appTheme");

bool paletteIsDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255. The dark palette's window (36, 36, 40) has 38 and counts as
    // dark, while a grey of 239 counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

ThemeManager::ThemeManager(DesktopColorScheme &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_desktopPalette(QGuiApplication::palette())
{
    m_theme = AppThemes::fromRawValue(Settings::open().value(themeKey).toString()).value_or(AppTheme::Auto);
    // This starts from the desktop's palette, not from the stored theme, as nothing is applied
    // yet. With Dark stored on a light desktop it is false, so the first applyAppearance emits
    // darkChanged(true).
    m_dark = paletteIsDark(m_desktopPalette);
    connect(&m_desktop, &DesktopColorScheme::preferenceChanged, this, [this] {
        if (m_theme == AppTheme::Auto)
            applyAppearance();
    });
}

ThemeManager &ThemeManager::shared()
{
    // Allocated once and not deleted here, so it is not torn down with the other statics at exit.
    static ThemeManager *instance = new ThemeManager;
    return *instance;
}

void ThemeManager::setTheme(AppTheme theme)
{
    m_theme = theme;
    // Slots called directly from here see the new theme(), but still the old palette and isDark(),
    // because the appearance is applied last.
    Q_EMIT themeChanged(theme);
    Settings::open().setValue(themeKey, AppThemes::rawValue(theme));
    applyAppearance();
}

bool ThemeManager::wantsDark() const
{
    switch (m_theme) {
    case AppTheme::Light:
        return false;
    case AppTheme::Dark:
    case AppTheme::Glass:
        return true;
    case AppTheme::Auto:
        break;
    }
    switch (m_desktop.preference()) {
    case DesktopColorScheme::Preference::Dark:
        return true;
    case DesktopColorScheme::Preference::Light:
        return false;
    case DesktopColorScheme::Preference::None:
        break;
    }
    // The captured palette is asked, not the current one, which may be the light or dark palette
    // set here for an earlier theme.
    return paletteIsDark(m_desktopPalette);
}

void ThemeManager::applyAppearance()
{
    const bool dark = wantsDark();
    // Auto without a preference hands the desktop its own colours back, instead of the nearest of
    // the two built-in palettes.
    if (m_theme == AppTheme::Auto && m_desktop.preference() == DesktopColorScheme::Preference::None)
        QApplication::setPalette(m_desktopPalette);
    else
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
    if (dark != m_dark) {
        // Updated before the signal and after the palette, so that slots find both isDark() and
        // the application palette already switched.
        m_dark = dark;
        Q_EMIT darkChanged(dark);
    }
}

QPalette ThemeManager::lightPalette()
{
    static const QPalette palette = [] {
        // The style is created only to read its palette. If it cannot be created, a palette
        // derived from a light grey takes its place.
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QPalette standard = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
        delete fusion;
        // Fusion's half-transparent secondary text, white on its selection blue and its magenta
        // visited links fall short of 4.5:1 on its backgrounds; secondary text also lies on the
        // faint cards and fields darker than the window (#D6D6D6 at the most).
        standard.setColor(QPalette::PlaceholderText, QColor(90, 90, 95));
        standard.setColor(QPalette::Highlight, QColor(36, 112, 176));
        standard.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
        return standard;
    }();
    return palette;
}

QPalette ThemeManager::darkPalette()
{
    QPalette palette;
    const QColor window(36, 36, 40);
    const QColor base(28, 28, 31);
    const QColor text(236, 236, 240);
    // Secondary text keeps 4.5:1 on every background here, the buttons' included, and on the
    // window background's glow; disabled text is meant to recede.
    const QColor secondaryText(168, 168, 174);
    const QColor disabledText(128, 128, 134);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 48));
    palette.setColor(QPalette::ToolTipBase, QColor(50, 50, 56));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(48, 48, 53));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 90, 90));
    palette.setColor(QPalette::Light, QColor(70, 70, 76));
    palette.setColor(QPalette::Midlight, QColor(58, 58, 64));
    palette.setColor(QPalette::Mid, QColor(40, 40, 44));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, ColorPalette::indigo);
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Link, QColor(120, 170, 255));
    palette.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
    // Setting a role without a group, as above, writes every group, the disabled one included, so
    // these overrides have to come after.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

#include "moc_ThemeManager.cpp"
