#include "views/window/CorvalentBackground.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Scales `image` to cover `rect` keeping its aspect ratio, cut off at the edges.
void drawFilling(QPainter &painter, const QRect &rect, const QImage &image)
{
    const QSize size = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(rect.center().x() - size.width() / 2 + 1, rect.center().y() - size.height() / 2 + 1,
        size.width(), size.height());
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

QColor faint(QColor color)
{
    color.setAlphaF(0.08f);
    return color;
}

} // namespace

CorvalentBackground::CorvalentBackground(
    BackgroundManager &background, ThemeManager &theme, AppearanceSettings &settings, QWidget *parent)
    : AuroraBackground(parent)
    , m_background(background)
    , m_theme(theme)
    , m_settings(settings)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto signal : { &BackgroundManager::modeChanged, &BackgroundManager::dimmingChanged,
             &BackgroundManager::selectedImageChanged })
        connect(&m_background, signal, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::themeChanged, this, &CorvalentBackground::settingsChanged);
    connect(&m_settings, &AppearanceSettings::changed, this, &CorvalentBackground::settingsChanged);
    m_wantedClear = wantsClearWindow();
}

bool CorvalentBackground::glassClear() const
{
    return m_theme.theme() == AppTheme::Glass && m_settings.glassBackgroundClear();
}

CorvalentBackground::Picture CorvalentBackground::picture(
    bool glassClear, bool fullScreen, bool hasDesktopPicture, bool customImage, bool hasImage)
{
    if (glassClear)
        return fullScreen && hasDesktopPicture ? Picture::DesktopPicture : Picture::Clear;
    return customImage && hasImage ? Picture::AuroraWithImage : Picture::Aurora;
}

CorvalentBackground::Picture CorvalentBackground::picture() const
{
    return picture(glassClear(), m_settings.fullScreen(), !m_desktopPicture.isNull(),
        m_background.mode() == CorvalentBackgroundMode::CustomImage, !m_background.selectedImage().isNull());
}

bool CorvalentBackground::wantsClearWindow() const
{
    return picture() == Picture::Clear;
}

void CorvalentBackground::setDesktopPicture(const QImage &image)
{
    m_desktopPicture = image;
    settingsChanged();
}

void CorvalentBackground::settingsChanged()
{
    const bool clear = wantsClearWindow();
    if (clear != m_wantedClear) {
        m_wantedClear = clear;
        Q_EMIT wantsClearWindowChanged();
    }
    update();
}

void CorvalentBackground::paintEvent(QPaintEvent *event)
{
    switch (picture()) {
    case Picture::Clear:
        return;
    case Picture::DesktopPicture: {
        QPainter painter(this);
        drawFilling(painter, rect(), m_desktopPicture);
        return;
    }
    case Picture::Aurora:
        AuroraBackground::paintEvent(event);
        return;
    case Picture::AuroraWithImage:
        break;
    }
    AuroraBackground::paintEvent(event);
    QPainter painter(this);
    drawFilling(painter, rect(), m_background.selectedImage());
    painter.fillRect(rect(), Materials::overImage(m_theme.isDark(), m_background.dimming()));
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, faint(ColorPalette::indigo));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, faint(ColorPalette::teal));
    painter.fillRect(rect(), wash);
}
