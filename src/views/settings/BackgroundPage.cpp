/*
 * Lets the user pick the window's background, a built-in gradient or a picture, and shows it in a
 * preview with the chosen folder's pictures below. The controls only call the background manager;
 * its signals lead to refresh(), which copies the manager's state into the widgets. Preview and
 * strip share one PictureThumbnails: a request returns a picture or nothing yet, and its ready
 * signal prompts asking again. The preview paints from a finished image and has a new one drawn
 * aside whenever its state differs from the one last requested. The strip is built in batches and
 * shows arriving pictures in groups.
 */
#include "views/settings/BackgroundPage.h"

#include "app/AuroraBackground.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/PlainToolTip.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "platform/DetachedTask.h"
#include "views/common/FileChooser.h"
#include "views/common/ProminentButton.h"
#include "views/settings/PictureThumbnails.h"
#include "views/settings/SettingsParts.h"
#include "views/window/SheetParts.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int previewHeight = 170;
constexpr qreal previewRadius = 15;
// Thumbnails decoded meanwhile are shown together at this pace: one repaint for many pictures
// rather than one each, while the strip still fills in visibly.
constexpr int arrivalBatchMs = 40;
// Thumbnails are made this many at a time, one batch per turn of the event loop: a folder of
// hundreds of pictures would otherwise hold the window for tens of milliseconds as the page opens.
constexpr int thumbnailBatch = 24;

// The form in which picture paths are compared, so that two spellings of one path count as equal:
// /a/b/../c.png becomes /a/c.png. It works on the text alone and does not follow symbolic links.
QString standardized(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The picture covering `rect`, centred and cut to it.
void drawCovering(QPainter &painter, const QRectF &rect, const QImage &picture)
{
    // Expanding keeps the proportions and lets one side overshoot. A 400 x 300 picture over a 600
    // x 170 rectangle becomes 600 x 450 and starts at y = 85 - 225 = -140, so 140 is lost above
    // and below. The cutting is done by the clip the caller has set.
    const QSizeF size = QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
}

} // namespace

// A button of fixed size for one picture of the folder. It starts without a picture, and the page
// hands one over through setPicture().
BackgroundThumbnail::BackgroundThumbnail(const QUrl &url, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
{
    setFixedSize(cellSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QFileInfo(url.toLocalFile()).fileName()));
    setAccessibleName(toolTip());
}

// `decoded` says the answer has come, even if `picture` is null. paintEvent() needs both to tell a
// picture still awaited from one that could not be had.
void BackgroundThumbnail::setPicture(const QImage &picture, bool decoded)
{
    m_picture = QPixmap::fromImage(picture);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_decoded = decoded;
    update();
}

void BackgroundThumbnail::setSelected(bool selected)
{
    // refresh() calls this for the whole strip at every change, so the early return keeps
    // thumbnails that stay as they are from being repainted.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BackgroundThumbnail::paintEvent(QPaintEvent *)
{
    const bool dark = SettingsParts::isDark(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked along this path, with half of the pen's width falling outside it,
    // hence the inset from the widget's edge.
    const QPainterPath shape = roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9);
    painter.save();
    painter.setClipPath(shape);
    // Three cases: the picture if there is one, a plain tint while it is awaited, and the tint
    // with a photo symbol once the answer was a null picture.
    if (!m_picture.isNull()) {
        painter.drawPixmap(rect(), m_picture);
    } else {
        painter.fillRect(rect(), Materials::primary(dark, 0.05));
        if (m_decoded) {
            const QPixmap symbol = Symbols::pixmap(
                QStringLiteral("photo"), 18, palette().color(QPalette::PlaceholderText), devicePixelRatioF());
            painter.drawPixmap(QPoint((width() - 18) / 2, (height() - 18) / 2), symbol);
        }
    }
    // The clip ends here, so that the outline and the badge are not cut by the rounded shape.
    painter.restore();
    painter.setPen(m_selected ? QPen(ColorPalette::teal, 2.5) : QPen(Materials::primary(dark, 0.12), 1));
    painter.drawPath(shape);
    if (m_selected) {
        // The mark is 16 wide and sits 6 from the top and right edges: in a cell 100 wide it would
        // run from x = 78 to 94. The disc below it reaches 2 further on each side.
        const QRectF badge(width() - 6 - 16, 6, 16, 16);
        // A white disc wider than the mark: what it is read against, whatever the picture shows.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(badge.adjusted(-2, -2, 2, 2));
        painter.drawPixmap(badge.topLeft(),
            Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 16,
                ReadableColors::on(ColorPalette::teal, Qt::white, ReadableColors::symbolContrast),
                devicePixelRatioF()));
    }
}

// Draws the preview's backdrop away from paintEvent() and delivers the result. It works on copies
// of the state, because the widget may be resized or destroyed before the drawing is done.
struct PreviewDrawing {
    // Built outside the coroutine: GCC 12 mis-copies a coroutine's parameters captured by a lambda.
    static std::function<QImage()> work(const BackgroundPreview::State &state)
    {
        // The lambda holds its own copy of the state. The QImage in it is implicitly shared, so
        // the copy does not duplicate the pixels.
        return [state] { return BackgroundPreview::drawBackdrop(state, previewRadius); };
    }

    static QCoro::Task<> run(QPointer<BackgroundPreview> preview, BackgroundPreview::State state)
    {
        // From here on the widget may be gone or want something else, so nothing read from it
        // before the wait may be relied on.
        QImage drawn = co_await awaitDetached(work(state));
        // Only the newest request counts. During a resize several drawings may be under way, and
        // each one whose state is no longer the requested one is dropped, in whatever order they
        // finish.
        if (!preview || preview->m_requested != state)
            co_return;
        preview->m_drawn = std::move(drawn);
        preview->m_drawnState = std::move(state);
        // The repaint finds m_requested equal to the current state, so it shows the new image
        // without asking for another one.
        preview->update();
    }
};

// Background manager and pictures are kept by reference and must outlive the preview. The page
// makes both available before it creates this widget.
BackgroundPreview::BackgroundPreview(BackgroundManager &background, PictureThumbnails &pictures, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_pictures(pictures)
{
    setFixedHeight(previewHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the chosen picture concerns the preview, not the folder's thumbnails arriving.
    connect(&m_pictures, &PictureThumbnails::ready, this, [this](const QString &path, QSize size) {
        // The size must match as well as the path, because the strip asks for the same file at the
        // size of its cells, and that answer is of no use here.
        const std::optional<QUrl> &url = m_background.selectedImageURL();
        if (size == pictureSize() && url && url->toLocalFile() == path)
            update();
    });
    // Asked for before the page queues the folder's thumbnails, so it is not decoded last.
    showsPicture();
}

QSize BackgroundPreview::pictureSize() const
{
    // A fixed size, larger than the preview gets, so a resize decodes nothing again.
    return QSize(1200, 2 * previewHeight);
}

// True only if the picture is really there: a file not yet decoded and one that gave a null image
// both count as no. Asking also puts the picture in the queue if need be, which is why the
// constructor calls this and ignores the answer.
bool BackgroundPreview::showsPicture() const
{
    const std::optional<QUrl> &url = m_background.selectedImageURL();
    if (m_background.mode() != CorvalentBackgroundMode::CustomImage || !url)
        return false;
    const std::optional<QImage> picture = m_pictures.thumbnail(url->toLocalFile(), pictureSize());
    return picture && !picture->isNull();
}

// Tells whether there is nothing left to wait for: no picture is chosen, or its answer has come. A
// null image counts as an answer, so a file that cannot be read does not keep this false.
bool BackgroundPreview::isPictureSettled() const
{
    const std::optional<QUrl> &url = m_background.selectedImageURL();
    return !url || m_pictures.thumbnail(url->toLocalFile(), pictureSize()).has_value();
}

QString BackgroundPreview::caption() const
{
    return m_background.mode() == CorvalentBackgroundMode::Aurora ? tr("Vivazo Preview")
                                                                  : tr("Custom Background Preview");
}

// False while a newer drawing is under way, even though paintEvent() goes on showing the previous
// one.
bool BackgroundPreview::isDrawn() const
{
    return m_drawnState == currentState();
}

// Written by hand because QImage's own comparison goes by content, which would be costly for a
// check made at every paint. The price is that the same file decoded anew counts as a different
// picture.
bool BackgroundPreview::State::operator==(const State &other) const
{
    // Pictures compare by identity: the same decoded picture is one shared image.
    return pixels == other.pixels && ratio == other.ratio && dark == other.dark
        && picture.cacheKey() == other.picture.cacheKey() && dimming == other.dimming;
}

// Collects everything the drawing depends on. Whatever is added to the backdrop must also be added
// here and to operator==, or a change to it would not lead to a new drawing.
BackgroundPreview::State BackgroundPreview::currentState() const
{
    const qreal ratio = devicePixelRatioF();
    // Rounded up, so the image covers the widget at fractional scales: 601 x 170 at a ratio of
    // 1.25 is 751.25 x 212.5 and gives 752 x 213 pixels.
    State state { QSize(qCeil(width() * ratio), qCeil(height() * ratio)), ratio, SettingsParts::isDark(this), {}, 0 };
    const std::optional<QUrl> &url = m_background.selectedImageURL();
    if (m_background.mode() == CorvalentBackgroundMode::CustomImage && url) {
        // Picture and dimming are set together, once there is an answer. Until then the state is
        // that of the plain gradient with dimming 0, so changing the dimming does not cause a new
        // drawing that would look the same.
        if (const std::optional<QImage> picture = m_pictures.thumbnail(url->toLocalFile(), pictureSize())) {
            state.picture = *picture;
            state.dimming = std::clamp(m_background.dimming(), 0.0, 1.0);
        }
    }
    return state;
}

// Takes size, scale and colours from the state and asks no widget, which lets it run after the
// preview has changed or gone.
QImage BackgroundPreview::drawBackdrop(const State &state, qreal radius)
{
    QImage drawn(state.pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(state.ratio);
    drawn.fill(Qt::transparent);
    // Back in logical units, as the image carries the ratio: 752 pixels at 1.25 are 601.6 units
    // wide. The painter works in these units too.
    const QRectF rect(QPointF(0, 0), QSizeF(state.pixels) / state.ratio);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    painter.save();
    painter.setClipPath(shape);
    // The gradient is always laid down first. It is what shows when there is no picture, and what
    // shines through a picture with transparent parts.
    AuroraBackground::paintLayers(painter, rect, AuroraBackground::layers(state.dark));
    if (!state.picture.isNull()) {
        drawCovering(painter, rect, state.picture);
        // Black with the dimming as its opacity: 0.3 takes 30 % of the light from the picture. The
        // gradient alone is not dimmed.
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, float(state.dimming)));
    }
    painter.restore();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    painter.drawPath(shape);
    return drawn;
}

void BackgroundPreview::paintEvent(QPaintEvent *)
{
    const State state = currentState();
    if (m_requested != state) {
        // Noted before the drawing starts, because run() compares against it, and because further
        // paints in the same state must not start the same drawing again.
        m_requested = state;
        PreviewDrawing::run(this, state);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The last finished drawing stays up until the next one arrives, even if the widget has
    // another size by then. Only before the very first one is the shape filled with the gradient's
    // base colour.
    if (!m_drawn.isNull())
        painter.drawImage(QPointF(0, 0), m_drawn);
    else
        painter.fillPath(roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), previewRadius),
            AuroraBackground::layers(state.dark).base);

    // The caption in white over a dark picture, darkened over a light one (the light aurora is
    // nearly white), as the middle of the picture reads.
    const bool aurora = m_background.mode() == CorvalentBackgroundMode::Aurora;
    const QString symbolName = aurora ? QStringLiteral("sparkles") : QStringLiteral("photo.fill");
    const QFont font = TextStyles::font(TextStyle::headline);
    const int textHeight = QFontMetrics(font).height();
    // Symbol, gap and text are centred as one block. With a text 20 high the block is 28 + 8 + 20
    // = 56, so in the height of 170 it starts at 57 and the text at 93.
    const int top = (height() - (28 + 8 + textHeight)) / 2;
    // Smooth scaling to a single pixel blends the whole drawing, dimming included, into one
    // colour. The caption's colours are chosen against that, so they change when a new drawing
    // arrives, not when the setting does.
    const QColor behind = m_drawn.isNull()
        ? AuroraBackground::layers(state.dark).base
        : m_drawn.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    const QColor ink = ReadableColors::on(Qt::white, behind);
    // The symbol has a contrast requirement of its own, so its colour can differ from the text's
    // over the same background.
    painter.drawPixmap(QPoint((width() - 28) / 2, top),
        Symbols::pixmap(symbolName, 28, ReadableColors::on(Qt::white, behind, ReadableColors::symbolContrast),
            devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(0, top + 28 + 8, width(), textHeight), Qt::AlignCenter, caption());
}

// Builds the cards, then the timers, then the connections, and fills in the content last. The
// order matters, since rebuildThumbnails() uses the strip and a timer, and refresh() touches
// widgets from each of the builders.
BackgroundPage::BackgroundPage(BackgroundManager &background, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_pictures(new PictureThumbnails(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        SettingsParts::sectionHeader(tr("Background style"), QStringLiteral("photo.fill.on.rectangle.fill"), this));
    layout->addWidget(makeModeCards());
    // Made before rebuildThumbnails() runs below, so the chosen picture is requested ahead of the
    // folder's thumbnails.
    m_preview = new BackgroundPreview(m_background, *m_pictures, this);
    layout->addWidget(m_preview);
    layout->addWidget(makeTransparencyCard());
    layout->addWidget(makeButtons());
    layout->addWidget(makeFolderCard());
    layout->addWidget(makeReadabilityCard());

    m_showArrived = new QTimer(this);
    m_showArrived->setSingleShot(true);
    m_showArrived->setInterval(arrivalBatchMs);
    connect(m_showArrived, &QTimer::timeout, this, &BackgroundPage::showArrived);
    m_addThumbnails = new QTimer(this);
    m_addThumbnails->setSingleShot(true);
    // An interval of 0 fires once the events already waiting have been handled, so input and
    // painting get their turn between two batches.
    m_addThumbnails->setInterval(0);
    connect(m_addThumbnails, &QTimer::timeout, this, &BackgroundPage::addThumbnails);
    connect(m_pictures, &PictureThumbnails::ready, this, [this](const QString &path) {
        // Drops answers for pictures that are not in the strip, such as late ones from a folder
        // that has since been replaced.
        if (!m_thumbnailsByPath.contains(path))
            return;
        m_arrived.insert(path);
        // A running timer is not started again. The group is shown 40 ms after its first picture,
        // and a steady flow of arrivals cannot keep putting it off.
        if (!m_showArrived->isActive())
            m_showArrived->start();
    });
    connect(&m_background, &BackgroundManager::modeChanged, this, &BackgroundPage::refresh);
    connect(&m_background, &BackgroundManager::selectedImageURLChanged, this, &BackgroundPage::refresh);
    connect(&m_background, &BackgroundManager::dimmingChanged, this, &BackgroundPage::refresh);
    connect(&m_background, &BackgroundManager::sidebarTransparencyChanged, this, &BackgroundPage::refresh);
    connect(&m_background, &BackgroundManager::folderChanged, this, [this] {
        rebuildThumbnails();
        refresh();
    });
    rebuildThumbnails();
    refresh();
}

// Makes the two cards for the gradient and the user's own picture. Which one is selected is left
// to refresh().
QWidget *BackgroundPage::makeModeCards()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The subtitle goes back through a reference to the pointer, because the caller has to set its
    // text: once for the gradient, at every refresh for the picture.
    const auto makeCard = [row](const QString &symbol, const QColor &tint, const QString &title, QLabel *&subtitle) {
        auto *card = new ChoiceCard(tint, tint, 13, row);
        card->setAccessibleName(title);
        card->setMinimumHeight(72);
        auto *content = new QHBoxLayout(card);
        content->setContentsMargins(14, 14, 14, 14);
        content->setSpacing(12);
        auto *icon = SettingsParts::symbol(symbol, 22, tint, card);
        icon->setFixedWidth(34);
        content->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, card));
        subtitle = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, card);
        // The subtitle can be a long file name. With its width ignored it does not widen the card,
        // and the two cards keep equal shares of the row.
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(subtitle);
        content->addLayout(texts, 1);
        content->addWidget(card->mark());
        return card;
    };
    QLabel *vivazoSubtitle = nullptr;
    m_vivazo = makeCard(QStringLiteral("sparkles"), ColorPalette::purple, tr("Vivazo"), vivazoSubtitle);
    vivazoSubtitle->setText(tr("Built-in adaptive gradient"));
    m_image = makeCard(QStringLiteral("photo.fill"), ColorPalette::teal, tr("My Image"), m_imageSubtitle);
    connect(
        m_vivazo, &QAbstractButton::clicked, this, [this] { m_background.setMode(CorvalentBackgroundMode::Aurora); });
    // Without a chosen picture there is nothing to switch to, so the click opens the file dialog
    // instead and leaves the mode alone.
    connect(m_image, &QAbstractButton::clicked, this, [this] {
        if (m_background.selectedImageURL())
            m_background.setMode(CorvalentBackgroundMode::CustomImage);
        else
            chooseImage();
    });
    layout->addWidget(m_vivazo, 1);
    layout->addWidget(m_image, 1);
    return row;
}

// The slider covers 0.12 to 0.82, so neither a fully opaque nor a fully clear surface can be set
// from here. Position and percentage are filled in by refresh().
QWidget *BackgroundPage::makeTransparencyCard()
{
    auto *card = new SettingsCard(this);
    auto *header = new QHBoxLayout;
    header->addWidget(SettingsParts::symbol(QStringLiteral("square.3.layers.3d"), 16, QPalette::WindowText, card));
    header->addWidget(
        SheetParts::label(tr("App surface transparency"), TextStyle::callout, QFont::DemiBold, false, card));
    header->addStretch(1);
    m_transparencyPercent = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, card);
    header->addWidget(m_transparencyPercent);
    card->content()->addLayout(header);
    m_transparency = new FractionSlider(0.12, 0.82, 0.001, card);
    m_transparency->setAccessibleName(tr("App surface transparency"));
    QPalette tint = m_transparency->palette();
    tint.setColor(QPalette::Highlight, ColorPalette::teal);
    m_transparency->setPalette(tint);
    connect(m_transparency, &FractionSlider::fractionChanged, this,
        [this](double value) { m_background.setSidebarTransparency(value); });
    card->content()->addWidget(m_transparency);
    card->content()->addWidget(SettingsParts::note(
        tr("Increase this to reveal more of the selected background behind the sidebar, top bar, and file panes."),
        card));
    return card;
}

// Makes the row of buttons. "Open Folder" is always created, and refresh() hides it while no
// folder is chosen.
QWidget *BackgroundPage::makeButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *chooseImage = new ProminentButton(tr("Choose Image…"), ColorPalette::blue, row);
    chooseImage->setSymbol(QStringLiteral("photo.badge.plus"));
    m_chooseImage = chooseImage;
    connect(m_chooseImage, &QPushButton::clicked, this, &BackgroundPage::chooseImage);
    m_chooseFolder = new QPushButton(tr("Choose Folder…"), row);
    ThemedTints::symbol(*m_chooseFolder, QStringLiteral("folder.badge.plus"), QPalette::ButtonText);
    // In a dialog, an auto-default button can be pressed by the Enter key; this and the next one
    // opt out.
    m_chooseFolder->setAutoDefault(false);
    connect(m_chooseFolder, &QPushButton::clicked, this, &BackgroundPage::chooseFolder);
    m_openFolder = new QPushButton(tr("Open Folder"), row);
    ThemedTints::symbol(*m_openFolder, QStringLiteral("arrow.up.forward.app"), QPalette::ButtonText);
    m_openFolder->setAutoDefault(false);
    connect(m_openFolder, &QPushButton::clicked, this, [this] { m_background.openFolder(); });
    layout->addWidget(m_chooseImage);
    layout->addWidget(m_chooseFolder);
    layout->addWidget(m_openFolder);
    layout->addStretch(1);
    return row;
}

// The card lists the chosen folder's pictures. The note and the strip are both made here, and
// refresh() shows one or the other, depending on the number of pictures.
QWidget *BackgroundPage::makeFolderCard()
{
    m_folderCard = new SettingsCard(this, 14, 10);
    auto *header = new QHBoxLayout;
    header->addWidget(SettingsParts::symbol(QStringLiteral("folder.fill"), 15, ColorPalette::gold, m_folderCard));
    m_folderName = SheetParts::label({}, TextStyle::callout, QFont::DemiBold, false, m_folderCard);
    ThemedTints::text(*m_folderName, ColorPalette::gold);
    header->addWidget(m_folderName);
    header->addStretch(1);
    m_imageCount = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, m_folderCard);
    header->addWidget(m_imageCount);
    m_refresh = new QToolButton(m_folderCard);
    m_refresh->setAutoRaise(true);
    ThemedTints::symbol(*m_refresh, QStringLiteral("arrow.clockwise"), QPalette::WindowText);
    m_refresh->setToolTip(tr("Refresh folder"));
    m_refresh->setAccessibleName(tr("Refresh folder"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_background.refreshFolderImages(); });
    header->addWidget(m_refresh);
    m_folderCard->content()->addLayout(header);

    m_emptyNote = SheetParts::label(
        tr("No supported images found in this folder."), TextStyle::caption, QFont::Normal, true, m_folderCard);
    m_emptyNote->setContentsMargins(0, 8, 0, 8);
    m_folderCard->content()->addWidget(m_emptyNote);

    auto *scroll = m_stripScroll = new QScrollArea(m_folderCard);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(BackgroundThumbnail::cellSize.height() + 2);
    // The strip widget is stretched to at least the visible width. The stretch item at the end of
    // its layout takes up the spare room and holds a short row of thumbnails to the left.
    scroll->setWidgetResizable(true);
    m_strip = new QWidget;
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(9);
    m_stripLayout->addStretch(1);
    scroll->setWidget(m_strip);
    // Must come after setWidget(), which turns the background filling on for the widget it is
    // given. With it off here and on the viewport, the card's surface shows through.
    m_strip->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_folderCard->content()->addWidget(scroll);
    return m_folderCard;
}

// The overlay that darkens a picture so that file names stay readable. refresh() shows the card
// only in picture mode, since the gradient is not dimmed.
QWidget *BackgroundPage::makeReadabilityCard()
{
    m_readability = new SettingsCard(this);
    auto *header = new QHBoxLayout;
    header->addWidget(
        SettingsParts::symbol(QStringLiteral("circle.lefthalf.filled"), 16, QPalette::WindowText, m_readability));
    header->addWidget(
        SheetParts::label(tr("Readability overlay"), TextStyle::callout, QFont::DemiBold, false, m_readability));
    header->addStretch(1);
    m_dimmingPercent = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, m_readability);
    header->addWidget(m_dimmingPercent);
    m_readability->content()->addLayout(header);
    m_dimming = new FractionSlider(0.0, 0.75, 0.001, m_readability);
    m_dimming->setAccessibleName(tr("Readability overlay"));
    QPalette tint = m_dimming->palette();
    tint.setColor(QPalette::Highlight, ColorPalette::indigo);
    m_dimming->setPalette(tint);
    connect(
        m_dimming, &FractionSlider::fractionChanged, this, [this](double value) { m_background.setDimming(value); });
    m_readability->content()->addWidget(m_dimming);
    m_readability->content()->addWidget(
        SettingsParts::note(tr("Increase this when the wallpaper makes file names difficult to read."), m_readability));
    return m_readability;
}

// The size of a cell in device pixels, rounded up so a thumbnail has no fewer pixels than its
// cell: an edge of 75 at a ratio of 1.25 is 93.75 and gives 94. It is worked out per request, so
// it follows the window to another screen.
QSize BackgroundPage::thumbnailPixels() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(
        qCeil(BackgroundThumbnail::cellSize.width() * ratio), qCeil(BackgroundThumbnail::cellSize.height() * ratio));
}

// Runs when the timer fires and shows everything that arrived since. The set holds each path once,
// and a path with no thumbnail any more is skipped.
void BackgroundPage::showArrived()
{
    for (const QString &path : std::as_const(m_arrived)) {
        if (BackgroundThumbnail *thumbnail = m_thumbnailsByPath.value(path))
            showThumbnail(thumbnail);
    }
    m_arrived.clear();
    Q_EMIT thumbnailsChanged();
}

// The result goes to the manager only; the page picks it up from the manager's signals. The name
// patterns come from the manager as well, so the dialog offers what it lists as images.
void BackgroundPage::chooseImage()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::file,
            .title = tr("Choose Background Image"),
            .acceptLabel = tr("Use Image"),
            .nameFilters = { tr("Images (%1)").arg(BackgroundManager::imageNamePatterns().join(QLatin1Char(' '))) } },
        [this](const FileChooser::Choice &choice) { m_background.useImage(choice.path()); });
}

void BackgroundPage::chooseFolder()
{
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder, .title = tr("Choose Background Folder"), .acceptLabel = tr("Use Folder") },
        [this](const FileChooser::Choice &choice) { m_background.useFolder(choice.path()); });
}

// Starts the strip again from the manager's current list. The old widgets are deleted at once, so
// the list and the path map that point to them must be emptied here before anything else uses
// them.
void BackgroundPage::rebuildThumbnails()
{
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
    m_thumbnailsByPath.clear();
    // Arrivals noted for the old strip are dropped. If the timer is still running, it finds an
    // empty set or the new folder's arrivals.
    m_arrived.clear();
    m_unbuilt = m_background.folderImages();
    m_thumbnails.reserve(m_unbuilt.size());
    // The first batch is made directly, so the strip is not empty until the next turn of the event
    // loop.
    addThumbnails();
}

// Makes the next batch and starts the timer for the rest. With 60 pictures the batches are 24, 24
// and 12; with none, the loop does nothing and only the signal is sent.
void BackgroundPage::addThumbnails()
{
    // Read for each batch, as the selection may have changed since the last one. refresh() can
    // only mark thumbnails that exist, so later ones get their mark here.
    const std::optional<QUrl> &selected = m_background.selectedImageURL();
    const QString selectedPath = selected ? standardized(*selected) : QString();
    const qsizetype count = qMin(m_unbuilt.size(), qsizetype(thumbnailBatch));
    for (const QUrl &url : m_unbuilt.first(count)) {
        auto *thumbnail = new BackgroundThumbnail(url, m_strip);
        // The lambda keeps a copy of the URL, since the entry is removed from m_unbuilt at the end
        // of this batch.
        connect(thumbnail, &QAbstractButton::clicked, this, [this, url] { m_background.selectImage(url); });
        // The last item of the layout is the stretch, so each new thumbnail goes in just before it
        // and the pictures keep the order of the folder.
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, thumbnail);
        m_thumbnails.append(thumbnail);
        // The key is the path as given, not its cleaned form, because it has to match the path
        // that showThumbnail() asks with and that ready reports.
        m_thumbnailsByPath.insert(url.toLocalFile(), thumbnail);
        thumbnail->setSelected(selected && standardized(url) == selectedPath);
        showThumbnail(thumbnail);
    }
    m_unbuilt.remove(0, count);
    if (!m_unbuilt.isEmpty())
        m_addThumbnails->start();
    Q_EMIT thumbnailsChanged();
}

// Called when a thumbnail is made and again when its picture arrives. The first call may get
// nothing, but it puts the request in; the cell then stays a plain tint until the second.
void BackgroundPage::showThumbnail(BackgroundThumbnail *thumbnail)
{
    if (const std::optional<QImage> picture = m_pictures->thumbnail(thumbnail->url().toLocalFile(), thumbnailPixels()))
        thumbnail->setPicture(*picture, true);
}

// True once the whole strip is built and each thumbnail has had its answer, null pictures
// included. An empty folder is complete at once.
bool BackgroundPage::thumbnailsComplete() const
{
    return m_unbuilt.isEmpty() && std::all_of(m_thumbnails.cbegin(), m_thumbnails.cend(), [](BackgroundThumbnail *t) {
        return t->isDecoded();
    });
}

// Copies the manager's state into the page. It does not create or delete thumbnails, so a change
// of folder needs rebuildThumbnails() as well.
void BackgroundPage::refresh()
{
    const bool custom = m_background.mode() == CorvalentBackgroundMode::CustomImage;
    m_vivazo->setSelected(!custom);
    m_image->setSelected(custom);
    const std::optional<QUrl> &selected = m_background.selectedImageURL();
    m_imageSubtitle->setText(selected ? QFileInfo(selected->toLocalFile()).fileName() : tr("Choose a photo or folder"));
    // Covers mode, picture and dimming alike. paintEvent() compares states, so a change that does
    // not concern the preview, such as the surface transparency, costs a repaint but no new
    // drawing.
    m_preview->update();

    m_transparency->setFraction(m_background.sidebarTransparency());
    m_transparencyPercent->setText(SettingsParts::percentText(m_background.sidebarTransparency()));
    m_readability->setVisible(custom);
    m_dimming->setFraction(m_background.dimming());
    m_dimmingPercent->setText(SettingsParts::percentText(m_background.dimming()));

    const std::optional<QUrl> &folder = m_background.folderURL();
    m_openFolder->setVisible(folder.has_value());
    m_folderCard->setVisible(folder.has_value());
    // Without a folder the card and the button are hidden, so their old texts can stay as they
    // are.
    if (folder) {
        const QString path = folder->toLocalFile();
        m_openFolder->setToolTip(plainToolTip(path));
        m_folderName->setText(QFileInfo(path).fileName());
        const int count = int(m_background.folderImages().size());
        // tr() replaces %n with the count and lets a translation choose the plural form that goes
        // with it.
        m_imageCount->setText(tr("%n images", nullptr, count));
        m_emptyNote->setVisible(count == 0);
        m_stripScroll->setVisible(count > 0);
    }
    const QString selectedPath = selected ? standardized(*selected) : QString();
    // Testing `selected` first matters: without a selection selectedPath is empty, and an empty
    // path must not match a thumbnail whose URL has no local path.
    for (BackgroundThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->setSelected(selected && standardized(thumbnail->url()) == selectedPath);
}

#include "moc_BackgroundPage.cpp"
