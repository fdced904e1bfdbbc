#pragma once

#include "app/AuroraBackground.h"

#include <QImage>

#include <optional>
#include <tuple>

class AppearanceSettings;
class BackgroundManager;
class ThemeManager;

// The backdrop at the bottom of the main window: the aurora, with the chosen picture over it
// (scaled to fill, dimmed towards black or white by the scheme, washed with indigo and teal). Under
// the glass theme with "glassBackgroundClear" on it shows, in full screen, the desktop's own
// wallpaper (read from the desktop's setting off the GUI thread), else nothing, so that the
// compositor shows the desktop through the window; without a compositor it keeps the aurora.
class CorvalentBackground : public AuroraBackground {
    Q_OBJECT
public:
    enum class Picture { Clear, DesktopPicture, Aurora, AuroraWithImage };

    // `clearPossible`: whether the window can be translucent (a compositor runs).
    CorvalentBackground(BackgroundManager &background, ThemeManager &theme, AppearanceSettings &settings,
        bool clearPossible, QWidget *parent = nullptr);

    // The picture to draw now.
    Picture picture() const;
    static Picture picture(
        bool glassClear, bool clearPossible, bool fullScreen, bool hasDesktopPicture, bool customImage, bool hasImage);
    // Whether the window must be translucent for this picture to show what lies behind it.
    bool wantsClearWindow() const;
    void setDesktopPicture(const QImage &image);
    // Of the colours the chosen picture shows once dimmed, the one text reads worst on: the darkest
    // in a light scheme, the lightest in a dark one. None while no chosen picture is drawn.
    std::optional<QColor> hardestPictureColor() const;
    const QImage &desktopPicture() const { return m_desktopPicture; }

Q_SIGNALS:
    void wantsClearWindowChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool glassClear() const;
    void settingsChanged();
    void refreshDesktopPictureIfNeeded();

    BackgroundManager &m_background;
    ThemeManager &m_theme;
    AppearanceSettings &m_settings;
    bool m_clearPossible;
    QImage m_desktopPicture;
    // What hardestPictureColor found last, and for which picture, dimming and scheme.
    mutable std::optional<std::tuple<qint64, double, bool, QColor>> m_hardest;
    bool m_wantedClear = false;
    bool m_neededDesktopPicture = false;
};
