#pragma once

#include "app/AppTheme.h"

#include <QObject>
#include <QVariant>

// The window's appearance settings, stored under their own keys in the user's settings and shared
// by the window, the panes and the settings page. Every write goes through here so that the views
// that show a setting follow it at once; `changed` names the key that was written. Values are read
// from the settings each time (Qt caches the file), so two instances never disagree.
class AppearanceSettings : public QObject {
    Q_OBJECT
public:
    enum class Key {
        AskedFullDiskAccess,
        SidebarVisibilityMode,
        CommandBarVisible,
        GlassEffectIntensity,
        TabAccentColorsEnabled,
        ActiveTabGlowOpacity,
        GlassBackgroundClear,
        FullScreen,
        FolderContentPreviewsEnabled,
        FolderHoverPreviewsEnabled,
        SelectionHighlightOpacity,
    };

    explicit AppearanceSettings(QObject *parent = nullptr);
    static AppearanceSettings &shared();

    static QString keyName(Key key);
    static QVariant defaultValue(Key key);
    QVariant value(Key key) const;
    void setValue(Key key, const QVariant &value);

    // "sidebarVisibilityMode": "hidden" hides the sidebar; any other text counts as shown.
    QString sidebarVisibilityModeRawValue() const;
    SidebarVisibilityMode sidebarVisibilityMode() const;
    bool commandBarVisible() const;
    void setCommandBarVisible(bool visible);
    double glassEffectIntensity() const;
    bool tabAccentColorsEnabled() const;
    double activeTabGlowOpacity() const;
    bool glassBackgroundClear() const;
    bool fullScreen() const;

Q_SIGNALS:
    void changed(AppearanceSettings::Key key);
};
