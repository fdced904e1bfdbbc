#pragma once

#include "app/AuroraBackground.h"

#include <QImage>

class AppearanceSettings;
class BackgroundManager;
class ThemeManager;

// The backdrop at the bottom of the main window: the aurora, with the chosen picture over it
// (scaled to fill, dimmed towards black or white by the scheme, washed with indigo and teal). Under
// the glass theme with "glassBackgroundClear" on it draws nothing, so that a compositor shows the
// desktop through the window, or, in full screen, the desktop picture.
class CorvalentBackground : public AuroraBackground {
    Q_OBJECT
public:
    enum class Picture { Clear, DesktopPicture, Aurora, AuroraWithImage };

    CorvalentBackground(BackgroundManager &background, ThemeManager &theme, AppearanceSettings &settings,
        QWidget *parent = nullptr);

    // The picture to draw now.
    Picture picture() const;
    static Picture picture(bool glassClear, bool fullScreen, bool hasDesktopPicture, bool customImage, bool hasImage);
    // Whether the window must be translucent for this picture to show what lies behind it.
    bool wantsClearWindow() const;
    void setDesktopPicture(const QImage &image);

Q_SIGNALS:
    void wantsClearWindowChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool glassClear() const;
    void settingsChanged();

    BackgroundManager &m_background;
    ThemeManager &m_theme;
    AppearanceSettings &m_settings;
    QImage m_desktopPicture;
    bool m_wantedClear = false;
};
