/*
 * Paints one of four backdrops, chosen by the picture() rules from the theme, the settings, the
 * chosen image and the desktop's wallpaper. Theme and settings changes run through
 * settingsChanged, which may start a wallpaper load, announces a change in whether the window must
 * be translucent, and repaints. The load runs detached and returns through setDesktopPicture,
 * which enters settingsChanged again because the new image can change the choice. Painting, the
 * translucency answer and the contrast colour all ask picture(), so they agree on what is shown.
 */
#include "views/window/CorvalentBackground.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ReadableColors.h"
#include "app/ThemeManager.h"

#include "platform/DesktopPicture.h"
#include "platform/DetachedTask.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

// Scales `image` to cover `rect` keeping its aspect ratio, cut off at the edges.
void drawFilling(QPainter &painter, const QRect &rect, const QImage &image)
{
    const QSize size = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    // QRect::center() rounds down for even sizes, hence the + 1. In a rect 100 wide starting at 0
    // the centre is 49, so an image scaled to 200 starts at 49 - 100 + 1 = -50 and overhangs by 50
    // on both sides.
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
    // The colour is taken by value, so the palette's own constant keeps its opacity.
    color.setAlphaF(0.08f);
    return color;
}

} // namespace

CorvalentBackground::CorvalentBackground(BackgroundManager &background, ThemeManager &theme,
    AppearanceSettings &settings, bool clearPossible, QWidget *parent)
    : AuroraBackground(parent)
    , m_background(background)
    , m_theme(theme)
    , m_settings(settings)
    , m_clearPossible(clearPossible)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // These three signals need just a repaint: the image, mode and dimming can't turn the choice
    // into or out of Clear, so the window's translucency stays as it is.
    for (auto signal : { &BackgroundManager::modeChanged, &BackgroundManager::dimmingChanged,
             &BackgroundManager::selectedImageChanged })
        connect(&m_background, signal, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::themeChanged, this, &CorvalentBackground::settingsChanged);
    connect(&m_settings, &AppearanceSettings::changed, this, &CorvalentBackground::settingsChanged);
    // The starting value is stored without a signal, so the owner has to ask wantsClearWindow()
    // once itself; wantsClearWindowChanged reports later changes.
    m_wantedClear = wantsClearWindow();
    refreshDesktopPictureIfNeeded();
}

bool CorvalentBackground::glassClear() const
{
    return m_theme.theme() == AppTheme::Glass && m_settings.glassBackgroundClear();
}

CorvalentBackground::Picture CorvalentBackground::picture(
    bool glassClear, bool clearPossible, bool fullScreen, bool hasDesktopPicture, bool customImage, bool hasImage)
{
    // The order decides. On entering full screen with no wallpaper read yet, a window that can be
    // translucent stays Clear; once the wallpaper arrives this first test wins and the window
    // becomes opaque. Without a compositor and without a wallpaper, both glass tests fail and the
    // chosen image or the plain aurora is used.
    if (glassClear && fullScreen && hasDesktopPicture)
        return Picture::DesktopPicture;
    if (glassClear && clearPossible)
        return Picture::Clear;
    return customImage && hasImage ? Picture::AuroraWithImage : Picture::Aurora;
}

CorvalentBackground::Picture CorvalentBackground::picture() const
{
    return picture(glassClear(), m_clearPossible, m_settings.fullScreen(), !m_desktopPicture.isNull(),
        m_background.mode() == CorvalentBackgroundMode::CustomImage, !m_background.selectedImage().isNull());
}

bool CorvalentBackground::wantsClearWindow() const
{
    return picture() == Picture::Clear;
}

std::optional<QColor> CorvalentBackground::hardestPictureColor() const
{
    if (picture() != Picture::AuroraWithImage)
        return std::nullopt;
    const QImage &image = m_background.selectedImage();
    const double dimming = m_background.dimming();
    const bool dark = m_theme.isDark();
    // The image's cache key stands for its contents, so a repeated call with the same image,
    // dimming and scheme skips the scaling and the pixel loop.
    if (m_hardest && std::get<0>(*m_hardest) == image.cacheKey() && std::get<1>(*m_hardest) == dimming
        && std::get<2>(*m_hardest) == dark)
        return std::get<3>(*m_hardest);
    // A few pixels each of a small copy are plenty: text spans many of the picture's pixels.
    const QImage small
        = image.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // The same layer paintEvent fills over the image, so the colours measured here are the dimmed
    // ones.
    const QColor dim = Materials::overImage(dark, dimming);
    const QColor text = dark ? Qt::white : Qt::black;
    QColor hardest;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor shown = ReadableColors::laidOver(dim, small.pixelColor(x, y));
            // An invalid `hardest` marks the first pixel, which is taken without comparing; after
            // that a pixel wins only with strictly lower contrast.
            if (!hardest.isValid() || ReadableColors::contrast(text, shown) < ReadableColors::contrast(text, hardest))
                hardest = shown;
        }
    }
    m_hardest = std::make_tuple(image.cacheKey(), dimming, dark, hardest);
    return hardest;
}

void CorvalentBackground::setDesktopPicture(const QImage &image)
{
    m_desktopPicture = image;
    settingsChanged();
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
struct DesktopPictureLoad {
    static std::function<QImage()> work(bool dark)
    {
        // No path and a failed read both give a null image, which run() treats alike.
        return [dark] {
            const std::optional<QString> path = DesktopPicture::currentPath(dark);
            return path ? QImageReader(*path).read() : QImage();
        };
    }

    static QCoro::Task<> run(QPointer<CorvalentBackground> view, bool dark)
    {
        // The background may be destroyed while the file is read; the QPointer is then null after
        // the await and the image is dropped.
        auto read = work(dark);
        QImage image = co_await awaitDetached(std::move(read));
        // An unreadable or missing picture leaves the previous one.
        if (view && !image.isNull())
            view->setDesktopPicture(image);
    }
};

void CorvalentBackground::refreshDesktopPictureIfNeeded()
{
    // Fetched each time the window enters full screen with the glass background on; leaving full
    // screen keeps it.
    const bool needed = glassClear() && m_settings.fullScreen();
    // Only the step from not needed to needed starts a load. Further settings changes in full
    // screen, and the call that comes back from setDesktopPicture, find the flag set and don't
    // read the file again.
    if (needed && !m_neededDesktopPicture)
        DesktopPictureLoad::run(this, m_theme.isDark());
    m_neededDesktopPicture = needed;
}

void CorvalentBackground::settingsChanged()
{
    refreshDesktopPictureIfNeeded();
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
        // Even the aurora is left out, since anything painted here would cover the desktop behind
        // the window.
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
    // The layers go from back to front: aurora, image, dimming, wash. The base class paints before
    // the painter below is opened, because Qt allows one active painter per widget.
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

#include "moc_CorvalentBackground.cpp"
