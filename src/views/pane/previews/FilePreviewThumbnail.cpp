/*
 * Shows one item as a picture: a folder as an icon, another file as its thumbnail, or as an icon
 * on a tinted tile until a thumbnail arrives. setItem cancels the request of the item before and
 * starts a new one, whose coroutine passes the image to deliver. deliver keeps it if the item
 * still has that URL and asks for a repaint, and paintEvent draws from the stored item and image
 * alone.
 */
#include "views/pane/previews/FilePreviewThumbnail.h"

#include "app/ReadableColors.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr QSize requestBox(240, 180);
constexpr qreal folderTileSize = 82;
constexpr qreal placeholderTileSize = 72;
constexpr qreal thumbnailCornerRadius = 10;
constexpr qreal placeholderCornerRadius = 12;
constexpr qreal placeholderOpacity = 0.055;

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// The service is held by reference across the wait, so it must outlive the request. The view need
// not: its QPointer is tested before the delivery.
struct FilePreviewLoad {
    static QCoro::Task<> run(QPointer<FilePreviewThumbnail> view, ThumbnailService &service, QUrl url, int pixels,
        ThumbnailService::Cancel cancel)
    {
        const Thumbnail thumbnail = co_await service.thumbnail(url, pixels, cancel);
        if (view)
            view->deliver(url, thumbnail.image);
    }
};

FilePreviewThumbnail::FilePreviewThumbnail(QWidget *parent, ThumbnailService &service)
    : QWidget(parent)
    , m_service(service)
{
    setFixedHeight(contentHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

FilePreviewThumbnail::~FilePreviewThumbnail()
{
    // The request shares this flag, so it can learn that nobody waits for the picture any more.
    if (m_cancel)
        *m_cancel = true;
}

QSize FilePreviewThumbnail::sizeHint() const
{
    return { requestBox.width(), contentHeight };
}

void FilePreviewThumbnail::setItem(const FileItem &item)
{
    // A new record for the same URL keeps the present thumbnail or the request still running,
    // instead of loading again.
    const bool sameURL = m_item && m_item->url() == item.url();
    m_item = item;
    if (sameURL)
        return;
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    // The old picture goes at once, so it is never drawn for the new item while that one loads.
    m_thumbnail = QImage();
    update();
    if (item.isBrowsableFolder())
        return;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The longer side of the 240 × 180 box; the service keeps the picture's proportions.
    const int pixels = qRound(qMax(requestBox.width(), requestBox.height()) * devicePixelRatioF());
    // Counted before the coroutine starts, since it runs at once up to its first wait and deliver
    // takes the count down again.
    ++m_requestsInFlight;
    FilePreviewLoad::run(this, m_service, item.url(), pixels, m_cancel);
}

void FilePreviewThumbnail::deliver(const QUrl &url, const QImage &image)
{
    // Comes before the tests, so that failed and outdated results are counted off too.
    --m_requestsInFlight;
    if (image.isNull() || !m_item || m_item->url() != url)
        return;
    m_thumbnail = image;
    update();
    Q_EMIT thumbnailChanged();
}

void FilePreviewThumbnail::paintEvent(QPaintEvent *)
{
    if (!m_item)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    const auto tileAt
        = [&frame](qreal side) { return QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)); };
    if (m_item->isBrowsableFolder()) {
        WindowsFileIcon { *m_item, folderTileSize }.paint(
            &painter, tileAt(folderTileSize), palette().color(QPalette::Window));
        return;
    }
    if (!m_thumbnail.isNull()) {
        // Fits the whole picture into the frame in its own proportions: 400 × 200 in a frame of
        // 200 × 180 is drawn at 200 × 100, centred.
        const QSizeF shown = QSizeF(m_thumbnail.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        // The clip follows the picture's own rectangle, not the frame, so the rounded corners sit
        // on the picture even where it leaves bands beside it.
        painter.setClipPath(roundedRect(target, thumbnailCornerRadius));
        painter.drawImage(target, m_thumbnail);
        return;
    }
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(float(placeholderOpacity));
    painter.fillPath(roundedRect(frame, placeholderCornerRadius), fill);
    WindowsFileIcon { *m_item, placeholderTileSize }.paint(
        &painter, tileAt(placeholderTileSize), ReadableColors::laidOver(fill, palette().color(QPalette::Window)));
}

#include "moc_FilePreviewThumbnail.cpp"
