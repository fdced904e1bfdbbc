/*
 * Shows one gallery item: its picture, or a message in its place when it is risky, remote, loading
 * or failed, with a toolbar to zoom, edit and save a copy. `showItem` clears the old item's state
 * and starts a load, whose picture goes to the editor. `refresh` works out from the item, the
 * images and the flags which widgets show, then places them and repaints; the editor's signals
 * lead there too. Loads and saves end later, so both carry the load token they began with, and a
 * mismatch means that the preview has moved on.
 */
#include "views/pane/gallery/GalleryMainPreview.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/gallery/GalleryEditedCopy.h"
#include "pane/gallery/GalleryImages.h"
#include "platform/AppError.h"
#include "views/common/FileChooser.h"
#include "views/common/ModalSheet.h"
#include "views/pane/gallery/GalleryCropSheet.h"
#include "views/pane/previews/WindowsFileIcon.h"
#include "views/panels/FlowLayout.h"
#include "views/window/TextStyle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal previewBackdropRadius = 12;
constexpr qreal previewBackdropOpacity = 0.045;
constexpr int toolbarSpacing = 7;
constexpr int toolbarSymbolSize = 14;
// A toolbar wrapped into rows keeps the corners of the one-row capsule instead of turning oval.
constexpr qreal capsuleCornerRadius = 18;
constexpr int zoomLabelWidth = 42;
constexpr int dividerHeight = 18;
// Between the save message's chip and the toolbar below it.
constexpr int saveMessageGap = 7;
constexpr int warningSymbolSize = 30;
const QColor warningColor = QColor::fromRgbF(1.0f, 0.722f, 0.208f);

// The room around the backdrop, the picture and the toolbar. A narrow preview (a pane beside its
// details column in a small window) trades the margins for the picture's room: with the wide
// margins its toolbar wraps into five rows and leaves the picture a strip.
struct PreviewMargins {
    int outer; // around the backdrop
    int image; // inside the backdrop, around the picture
    int toolbarInset; // between the toolbar and the backdrop's edges, and the picture above it
    int toolbarPaddingX; // inside the toolbar's capsule, at its sides
    int toolbarPaddingY; // inside the toolbar's capsule, above and below its rows
};
// At 319 the narrow margins leave the picture 319 - 2 * (6 + 8) = 291 across, where the wide ones
// would leave 235; from 320 on the wide ones apply and it gets 236.
constexpr int narrowPreviewWidth = 320;
constexpr PreviewMargins wideMargins { 16, 26, 14, 13, 7 };
constexpr PreviewMargins narrowMargins { 6, 8, 6, 8, 6 };

PreviewMargins marginsAt(int width)
{
    return width < narrowPreviewWidth ? narrowMargins : wideMargins;
}

// Paints the capsule of the toolbar and of the save message in the regular material.
class Capsule : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = std::min(area.height() / 2, capsuleCornerRadius);
        const bool dark = ThemeManager::shared().isDark();
        painter.setPen(QPen(Materials::primary(dark, 0.1), 1));
        painter.setBrush(Materials::regular(dark));
        painter.drawRoundedRect(area, radius, radius);
    }
};

// The pixmap is sized in device pixels but painted in logical ones: size 40 at ratio 2 makes 80 x
// 80 pixels, while the painter still works in 0 to 40. The fill is needed because a new pixmap's
// contents are undefined.
QPixmap tilePixmap(const FileItem &item, int size, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    WindowsFileIcon { item, qreal(size) }.paint(&painter, QRectF(0, 0, size, size), ColorPalette::windowBackground());
    return pixmap;
}

// Carries the token through the load so that the preview can tell a late answer from the current
// one. `finish` captures the bare preview, so it is called only while the QPointer shows that the
// preview still exists.
QCoro::Task<> loadPreview(QPointer<GalleryMainPreview> preview, quint64 token, QUrl url, qint64 revision,
    std::function<void(quint64, const QImage &)> finish)
{
    const QImage image = co_await loadGalleryImage(url, galleryPreviewPixelSize, revision);
    if (preview)
        finish(token, image);
}

// These strings are both what the dialog offers and what its choice is compared with, so the type
// is found by plain equality; anything but the PNG filter counts as JPEG.
const QString jpegFilter = QStringLiteral("JPEG (*.jpg *.jpeg)");
const QString pngFilter = QStringLiteral("PNG (*.png)");

// Asks for the destination of the edited copy of `source`: `chosen` gets the path to write, with
// the extension the chosen type gives a name without one, and whether the user agreed to replace a
// file at that very path. The source itself is refused in the dialog. Nothing when the user cancels.
void chooseEditedImageDestination(
    GalleryMainPreview *preview, const QString &source, std::function<void(const QString &, bool)> chosen)
{
    const QFileInfo info(source);
    QFileDialog *dialog = FileChooser::open(preview,
        { .pick = FileChooser::Pick::saveName,
            .title = GalleryMainPreview::tr("Save Edited Image"),
            .start = info.path(),
            .proposedName = proposedEditedImageName(info.fileName()),
            .nameFilters = { jpegFilter, pngFilter },
            .completedPath =
                [](const QString &path, const QString &filter) {
                    return editedImagePath(
                        path, filter == pngFilter ? EditedImageFormat::png : EditedImageFormat::jpeg);
                },
            .refusal = [source](const QString &path) { return editedImageDestinationRefusal(source, path); } },
        [chosen = std::move(chosen)](
            const FileChooser::Choice &choice) { chosen(choice.path(), choice.replacesExisting); });
    dialog->setDefaultSuffix(QStringLiteral("jpg"));
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter == pngFilter ? QStringLiteral("png") : QStringLiteral("jpg"));
    });
}

// Runs the save and turns an AppError into its message; an empty `failure` stands for success. The
// preview may go away during the save, which then has nobody to report to, so `finish` is skipped.
QCoro::Task<> saveCopy(QPointer<GalleryMainPreview> preview, QString source, QString destination, bool mayReplace,
    std::function<void(const QString &, const std::optional<QString> &)> finish)
{
    std::optional<QString> failure;
    try {
        co_await saveEditedImage(source, destination, preview->editor().edits(), mayReplace);
    } catch (const AppError &error) {
        failure = error.message();
    }
    if (preview)
        finish(destination, failure);
}

} // namespace

GalleryMainPreview::GalleryMainPreview(QWidget *parent)
    : QWidget(parent)
    , m_editor(new GalleryImageEditor(this))
    , m_message(new QWidget(this))
    , m_symbol(new QLabel(m_message))
    , m_spinner(new QProgressBar(m_message))
    , m_headline(new QLabel(m_message))
    , m_caption(new QLabel(m_message))
    , m_toolbar(new Capsule(this))
    , m_zoomLabel(new QLabel(m_toolbar))
    , m_reset(new QToolButton(m_toolbar))
    , m_save(new QToolButton(m_toolbar))
    , m_saveSpinner(new QProgressBar(m_toolbar))
    , m_saveMessageLabel(new QLabel(this))
{
    // Narrow enough to share a pane at its least width with the details column.
    setMinimumSize(160, 200);
    auto *messageLayout = new QVBoxLayout(m_message);
    messageLayout->setContentsMargins(30, 30, 30, 30);
    messageLayout->setSpacing(9);
    for (QLabel *label : { m_symbol, m_headline, m_caption }) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(80, 6);
    m_headline->setFont(TextStyles::font(TextStyle::headline, QFont::DemiBold));
    m_caption->setFont(TextStyles::font(TextStyle::caption));
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    messageLayout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_headline);
    messageLayout->addWidget(m_caption);

    // Has to come before the first `refresh`, which measures the toolbar's layout and shows or
    // hides the divider made here.
    buildToolbar();
    m_saveMessageLabel->setFont(TextStyles::font(TextStyle::caption2));
    m_saveMessageLabel->setTextFormat(Qt::PlainText);
    m_saveMessageLabel->setContentsMargins(8, 5, 8, 5);
    m_saveMessageLabel->setAlignment(Qt::AlignCenter);
    // The chip behind the text is drawn by `paintEvent`; a filled label would cover it.
    m_saveMessageLabel->setAutoFillBackground(false);

    connect(m_editor, &GalleryImageEditor::imagesChanged, this, &GalleryMainPreview::refresh);
    connect(m_editor, &GalleryImageEditor::editsChanged, this, &GalleryMainPreview::refresh);
    refresh();
}

void GalleryMainPreview::buildToolbar()
{
    // Its padding follows the preview's width: `placeOverlays` sets it.
    auto *layout = new FlowLayout(toolbarSpacing, toolbarSpacing, m_toolbar);
    const QColor tint = palette().color(QPalette::WindowText);
    // Makes a button, or dresses one the constructor already made, and appends it, so the order of
    // the calls is the order in the bar. Reset and save are passed in because `refresh` needs
    // their pointers to show and hide them.
    const auto button = [&](const QString &symbol, const QString &help, auto action, QToolButton *existing = nullptr) {
        QToolButton *b = existing ? existing : new QToolButton(m_toolbar);
        b->setIcon(Symbols::icon(symbol, tint, toolbarSymbolSize));
        b->setIconSize(QSize(toolbarSymbolSize, toolbarSymbolSize));
        b->setToolTip(help);
        b->setAccessibleName(help);
        connect(b, &QToolButton::clicked, this, action);
        layout->addWidget(b);
        return b;
    };
    button(QStringLiteral("minus.magnifyingglass"), tr("Zoom out"), &GalleryMainPreview::zoomOut);
    button(QStringLiteral("plus.magnifyingglass"), tr("Zoom in"), &GalleryMainPreview::zoomIn);
    QFont digits = TextStyles::font(TextStyle::caption);
    digits.setFamily(QStringLiteral("monospace"));
    m_zoomLabel->setFont(digits);
    m_zoomLabel->setMinimumWidth(zoomLabelWidth);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_zoomLabel);
    m_toolbarDivider = new QFrame(m_toolbar);
    m_toolbarDivider->setFrameShape(QFrame::VLine);
    m_toolbarDivider->setFixedHeight(dividerHeight);
    layout->addWidget(m_toolbarDivider);
    button(QStringLiteral("crop"), tr("Crop"), &GalleryMainPreview::showCropSheet);
    button(
        QStringLiteral("arrow.left.and.right"), tr("Flip horizontally"), [this] { m_editor->toggleHorizontalFlip(); });
    button(QStringLiteral("arrow.up.and.down"), tr("Flip vertically"), [this] { m_editor->toggleVerticalFlip(); });
    button(QStringLiteral("rotate.left"), tr("Rotate left"), [this] { m_editor->rotate(-1); });
    button(QStringLiteral("rotate.right"), tr("Rotate right"), [this] { m_editor->rotate(+1); });
    button(
        QStringLiteral("arrow.counterclockwise"), tr("Reset edits"), [this] { m_editor->resetEdits(); }, m_reset);
    button(
        QStringLiteral("square.and.arrow.down"), tr("Save edited copy"), &GalleryMainPreview::saveEditedCopy, m_save);
    m_save->setAccessibleName(tr("Save As"));
    m_saveSpinner->setRange(0, 0);
    m_saveSpinner->setTextVisible(false);
    m_saveSpinner->setFixedSize(28, 6);
    layout->addWidget(m_saveSpinner);
}

void GalleryMainPreview::showItem(const FileItem &item, qint64 contentsRevision)
{
    // The same file in the same listing only gets its details replaced; zoom, edits and a save
    // message stay.
    if (m_item && m_item->location() == item.location() && m_revision == contentsRevision) {
        m_item = item;
        return;
    }
    m_item = item;
    m_revision = contentsRevision;
    // From here on an answer for the previous item carries an older token and is dropped. The item
    // and the empty preview are set before the editor is cleared, so a refresh set off by the
    // editor's signals does not find the old preview under the new item.
    const quint64 token = ++m_loadToken;
    m_loadEnded = false;
    m_preview = QImage();
    m_editor->clearSource();
    m_zoom = 1.0;
    m_saveMessage.reset();
    // An open crop sheet shows the previous picture, and applying it would crop the new one.
    if (m_cropSheet)
        m_cropSheet->reject();
    refresh();
    if (SFTPAddress::isSFTPURL(item.url()) || suspiciousFileAssessment(item))
        return;
    loadPreview(this, token, item.url(), contentsRevision,
        [this](quint64 loaded, const QImage &image) { finishLoad(loaded, image); });
}

void GalleryMainPreview::finishLoad(quint64 token, const QImage &image)
{
    // With A shown under token 1 and B under token 2, A's late picture arrives with 1 and is
    // ignored; without this test it would appear in place of B.
    if (token != m_loadToken)
        return;
    m_loadEnded = true;
    m_preview = image;
    // The preview is stored first, because a signal from the editor calls `refresh` at once. A
    // null image is not handed over, and `content` then reports the failure.
    if (!image.isNull())
        m_editor->loadSource(image);
    refresh();
}

// The order of the tests is the rule: risk outranks everything, so such a file shows no picture
// even if one is at hand; an image outranks the server case; and only what is left is judged by
// whether its load has ended.
GalleryMainPreview::Content GalleryMainPreview::content() const
{
    if (!m_item)
        return Content::none;
    if (suspiciousFileAssessment(*m_item))
        return Content::risky;
    if (!m_editor->displayImage().isNull() || !m_preview.isNull())
        return Content::image;
    if (SFTPAddress::isSFTPURL(m_item->url()))
        return Content::sftp;
    return m_loadEnded ? Content::failed : Content::loading;
}

QString GalleryMainPreview::zoomText() const
{
    return tr("%1%").arg(std::lround(m_zoom * 100));
}

void GalleryMainPreview::zoomIn()
{
    setZoom(std::min(m_zoom + zoomStep, maximumZoom));
}

void GalleryMainPreview::zoomOut()
{
    setZoom(std::max(m_zoom - zoomStep, minimumZoom));
}

void GalleryMainPreview::setZoom(qreal zoom)
{
    m_zoom = zoom;
    refresh();
}

bool GalleryMainPreview::showsToolbar() const
{
    return m_item && isEditableGalleryImage(m_item->url()) && !m_preview.isNull();
}

QToolButton *GalleryMainPreview::toolbarButton(const QString &helpText) const
{
    // The tooltips were translated in `buildToolbar`, so the caller must pass the translated text.
    // The first match wins, and no match gives null.
    for (QToolButton *button : m_toolbar->findChildren<QToolButton *>()) {
        if (button->toolTip() == helpText)
            return button;
    }
    return nullptr;
}

void GalleryMainPreview::showCropSheet()
{
    const QImage image = m_editor->cropSourceImage().isNull() ? m_preview : m_editor->cropSourceImage();
    // One sheet at a time, and none before there is a picture to crop.
    if (image.isNull() || m_cropSheet)
        return;
    m_cropSheet = new GalleryCropSheet(image, m_editor->edits().cropRect, window());
    connect(m_cropSheet, &GalleryCropSheet::applied, m_editor, &GalleryImageEditor::applyCrop);
    ModalSheet::open(*m_cropSheet);
}

void GalleryMainPreview::saveEditedCopy()
{
    if (!m_item || !m_item->isLocal() || !m_editor->hasEdits() || m_isSaving)
        return;
    // Taken before the dialog opens, so the result is matched to the picture the user asked to
    // save, however long the choice takes.
    const quint64 token = m_loadToken;
    const QString source = m_item->path();
    chooseEditedImageDestination(this, source, [this, token, source](const QString &destination, bool mayReplace) {
        m_isSaving = true;
        m_saveMessage.reset();
        refresh();
        saveCopy(this, source, destination, mayReplace,
            [this, token](const QString &destination, const std::optional<QString> &failure) {
                // Cleared whatever the token, as the flag belongs to the preview and not to one
                // picture; left set, it would block every later save.
                m_isSaving = false;
                // A message belongs to the picture it was saved from.
                if (token == m_loadToken)
                    m_saveMessage = failure ? *failure : tr("Saved %1").arg(QFileInfo(destination).fileName());
                refresh();
                // Announced even when another item is showing by now, since the copy was written
                // either way.
                if (!failure)
                    Q_EMIT saved(QUrl::fromLocalFile(destination));
            });
    });
}

QRectF GalleryMainPreview::backdropRect() const
{
    const int outer = marginsAt(width()).outer;
    return QRectF(rect()).adjusted(outer, outer, -outer, -outer);
}

// Without a toolbar, a 600 x 500 preview gives the picture 42 to 458 from top to bottom. A bar
// whose top is at 429 pulls the bottom up to 429 - 14 = 415. The clamp keeps a bar of many rows
// from making the height negative.
QRectF GalleryMainPreview::pictureArea() const
{
    const PreviewMargins margins = marginsAt(width());
    QRectF area = backdropRect().adjusted(margins.image, margins.image, -margins.image, -margins.image);
    // `isHidden` tells whether the toolbar itself was hidden; `isVisible` would also be false
    // before the window is shown, and the picture would then be laid out under the bar.
    if (!m_toolbar->isHidden())
        area.setBottom(
            std::clamp(qreal(m_toolbar->geometry().top() - margins.toolbarInset), area.top(), area.bottom()));
    return area;
}

// The one place where state is turned into what the widgets show, so callers change the state
// first and then come here. Visibility and texts are set before `placeOverlays`, which measures
// them, and the signal goes out last, when everything is in place.
void GalleryMainPreview::refresh()
{
    const Content shown = content();
    const bool toolbar = showsToolbar();
    m_message->setVisible(shown != Content::image && shown != Content::none);
    m_symbol->setVisible(shown != Content::loading);
    m_spinner->setVisible(shown == Content::loading);
    m_headline->setVisible(shown == Content::risky);
    m_caption->setVisible(shown == Content::risky || shown == Content::sftp || shown == Content::loading);
    const qreal ratio = devicePixelRatioF();
    switch (shown) {
    case Content::risky:
        m_symbol->setPixmap(
            Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), warningSymbolSize, warningColor, ratio));
        m_headline->setText(tr("Preview disabled for a potentially risky file"));
        m_caption->setText(suspiciousFileAssessment(*m_item)->signalTitlesLine());
        break;
    case Content::sftp:
    case Content::failed:
        m_symbol->setPixmap(tilePixmap(*m_item, tileSize, ratio));
        // The failed case passes here too but shows only the tile, as the caption is hidden for it
        // above.
        m_caption->setText(tr("Preview is available after downloading this SFTP file"));
        break;
    case Content::loading:
        m_caption->setText(tr("Loading preview…"));
        break;
    default:
        break;
    }
    if (m_item)
        setAccessibleName(m_item->name);
    m_toolbar->setVisible(toolbar);
    m_zoomLabel->setText(zoomText());
    m_reset->setVisible(m_editor->hasEdits());
    m_save->setVisible(m_editor->hasEdits() && !m_isSaving);
    m_saveSpinner->setVisible(m_editor->hasEdits() && m_isSaving);
    m_saveMessageLabel->setVisible(toolbar && m_saveMessage.has_value());
    m_saveMessageLabel->setText(m_saveMessage.value_or(QString()));
    placeOverlays();
    update();
    Q_EMIT contentChanged();
}

// Works from the bottom up: the toolbar sits on the backdrop's lower edge, and the save message is
// placed from the toolbar's top. It runs again after a change of content, size or side clearance,
// since each can change how the rows wrap.
void GalleryMainPreview::placeOverlays()
{
    const QRect backdrop = backdropRect().toRect();
    m_message->setGeometry(backdrop);
    const PreviewMargins margins = marginsAt(width());
    // Set before the bar is measured, since the layout's size hints include its margins.
    m_toolbar->layout()->setContentsMargins(
        margins.toolbarPaddingX, margins.toolbarPaddingY, margins.toolbarPaddingX, margins.toolbarPaddingY);
    const QSize bar = toolbarSize(std::max(0, backdrop.width() - 2 * margins.toolbarInset));
    const int barTop = backdrop.bottom() - margins.toolbarInset - bar.height();
    m_toolbar->setGeometry(backdrop.center().x() - bar.width() / 2, barTop, bar.width(), bar.height());
    // On one line where it fits between the chevrons that lie over the preview's sides; in a
    // narrower preview it wraps, so the chip always holds its whole text and nothing covers it.
    const int messageRoom = std::max(0, width() - 2 * m_sideClearance);
    // Switched off first because an earlier call may have left wrapping on, and the hint of a
    // wrapping label does not tell the width of its text on one line.
    m_saveMessageLabel->setWordWrap(false);
    QSize message = m_saveMessageLabel->sizeHint();
    if (message.width() > messageRoom) {
        m_saveMessageLabel->setWordWrap(true);
        message = QSize(messageRoom, m_saveMessageLabel->heightForWidth(messageRoom));
    }
    m_saveMessageLabel->setGeometry(backdrop.center().x() - message.width() / 2,
        barTop - saveMessageGap - message.height(), message.width(), message.height());
    m_toolbar->raise();
    m_saveMessageLabel->raise();
    Q_EMIT overlaysPlaced();
}

// One row where it fits. In a narrower preview the buttons wrap into rows, the capsule as narrow
// as those rows allow, so that none is cut off at the preview's edges; the divider then goes.
QSize GalleryMainPreview::toolbarSize(int room)
{
    QLayout *layout = m_toolbar->layout();
    // Shown again before measuring, as an earlier call with less room may have hidden it, and the
    // single row includes it.
    m_toolbarDivider->setVisible(true);
    const QSize oneRow = layout->sizeHint();
    if (oneRow.width() <= room)
        return oneRow;
    m_toolbarDivider->setVisible(false);
    // The height at full room is the lowest the rows can have, and the search below keeps to it.
    const int height = layout->heightForWidth(room);
    int narrowest = layout->minimumSize().width();
    int widest = room;
    // Halves the range towards the least width that is no taller. `widest` fits throughout, and a
    // width that is too tall rules out all smaller ones, because narrower rows never need less
    // height. From 44 to 276 with 200 as the answer: 160 fails, 218 fits, 189 fails, 204 fits, and
    // the ends go on closing until they meet at 200.
    while (narrowest < widest) {
        const int width = (narrowest + widest) / 2;
        if (layout->heightForWidth(width) <= height)
            widest = width;
        else
            narrowest = width + 1;
    }
    // When even the layout's minimum is wider than the room, the loop does not run and the bar
    // takes that minimum.
    return QSize(std::max(narrowest, widest), height);
}

void GalleryMainPreview::setSideClearance(int pixels)
{
    // The save message loses twice this from its room: at width 400 and 50 pixels, a line up to
    // 300 wide stays unwrapped.
    m_sideClearance = pixels;
    placeOverlays();
}

void GalleryMainPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void GalleryMainPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = ThemeManager::shared().isDark();
    const QRectF backdrop = backdropRect();
    QPainterPath shape;
    shape.addRoundedRect(backdrop, previewBackdropRadius, previewBackdropRadius);
    painter.fillPath(shape, Materials::primary(dark, previewBackdropOpacity));
    if (content() != Content::image)
        return;
    // The edited picture wins over the loaded one. `content` tests the same pair, so the one
    // chosen here is not null.
    const QImage &image = m_editor->displayImage().isNull() ? m_preview : m_editor->displayImage();
    const QRectF area = pictureArea();
    // Zoom multiplies the fitted size and not the picture's own pixels: 1200 x 800 in an area of
    // 516 x 373 fits as 516 x 344, and at zoom 1.5 is drawn 774 x 516.
    const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio) * m_zoom;
    QRectF target(QPointF(), fitted);
    target.moveCenter(area.center());
    // Clipped to the backdrop and not to `pictureArea`, so a zoomed picture may run under the
    // toolbar but not past the rounded edge.
    painter.setClipPath(shape);
    painter.drawImage(target, image);
    if (m_saveMessageLabel->isVisible()) {
        // The message's capsule, drawn here so the label stays a plain label.
        painter.setClipping(false);
        // Child widgets paint after their parent, so the label's text lands on top of this
        // capsule.
        const QRectF pill = QRectF(m_saveMessageLabel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = std::min(pill.height() / 2, capsuleCornerRadius);
        painter.setPen(QPen(Materials::primary(dark, 0.1), 1));
        painter.setBrush(Materials::regular(dark));
        painter.drawRoundedRect(pill, radius, radius);
    }
}
