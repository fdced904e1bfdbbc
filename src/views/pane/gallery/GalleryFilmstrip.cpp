/*
 * Draws a row of picture cells and loads a thumbnail when its cell is first painted. The delegate
 * asks the model for the row's thumbnail; the first request stores a placeholder, starts a load
 * where the item allows one and counts it as pending. The answer returns to the model, which drops
 * it if the revision has moved on, or else stores it and signals the rows to repaint. The view
 * checks the pending count after a paint, a data change or a reset, and runs one timer whose angle
 * turns the rings of the loading cells.
 */
#include "views/pane/gallery/GalleryFilmstrip.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "pane/gallery/GalleryImages.h"
#include "views/pane/previews/WindowsFileIcon.h"
#include "views/window/TextStyle.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <QCoroTask>

namespace {

constexpr qreal thumbnailRadius = 6;
constexpr qreal cellRadius = 9;
constexpr int cellInset = 4;
constexpr int nameSpacing = 5;
constexpr int nameWidth = 104;
constexpr int warningSize = 18;
constexpr int spinnerSize = 16;
const QColor filmstripWarningColor = QColor::fromRgbF(1.0f, 0.722f, 0.208f);

// Parameters are taken by value because they must outlive the suspension at the load. The model
// may be destroyed meanwhile, so `finish`, which holds a bare pointer to it, runs only while the
// QPointer is still set.
QCoro::Task<> loadThumbnail(
    QPointer<GalleryFilmstripModel> model, QUrl url, qint64 revision, std::function<void(const QImage &)> finish)
{
    const QImage image = co_await loadGalleryImage(url, galleryThumbnailPixelSize, revision);
    if (model)
        finish(image);
}

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(GalleryFilmstrip &strip)
        : QStyledItemDelegate(&strip)
        , m_strip(strip)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return GalleryFilmstrip::cellSize;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const GalleryFilmstripModel *>(index.model());
        const bool current = model->isCurrent(index.row());
        const bool dark = ThemeManager::shared().isDark();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF cell = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(current ? ColorPalette::indigo : Materials::primary(dark, 0.1), 1));
        painter->setBrush(current ? QBrush(ColorPalette::indigo) : QBrush(Qt::NoBrush));
        painter->drawRoundedRect(cell, cellRadius, cellRadius);

        const QFont font = TextStyles::font(TextStyle::caption2);
        const QFontMetrics metrics(font);
        const QSize thumbnail = GalleryFilmstripThumbnail::size;
        const int stackHeight = thumbnail.height() + nameSpacing + metrics.height();
        const QRect frame = option.rect.adjusted(cellInset, cellInset, -cellInset, -cellInset);
        // Centres picture, gap and name as one block. A 118-high cell leaves a frame of 110; with
        // a 13-high font the block is 76 + 5 + 13 = 94, so it starts 8 below the frame's top.
        const int top = frame.top() + (frame.height() - stackHeight) / 2;
        const QRectF picture(
            frame.center().x() - thumbnail.width() / 2.0 + 0.5, top, thumbnail.width(), thumbnail.height());
        model->thumbnail(index.row()).paint(painter, picture, dark, m_strip.spinnerAngle());

        const QString name = model->item(index.row()).name;
        painter->setFont(font);
        painter->setPen(current ? QColor(Qt::white) : option.palette.color(QPalette::WindowText));
        const QRect nameRect(frame.center().x() - nameWidth / 2 + 1, top + thumbnail.height() + nameSpacing, nameWidth,
            metrics.height());
        painter->drawText(
            nameRect, Qt::AlignCenter | Qt::TextSingleLine, metrics.elidedText(name, Qt::ElideMiddle, nameWidth));
        painter->restore();
    }

private:
    GalleryFilmstrip &m_strip;
};

} // namespace

void GalleryFilmstripThumbnail::paint(QPainter *painter, const QRectF &rect, bool dark, int spinnerAngle) const
{
    // The clip set for a loaded picture has to end with this call, or it would also cut the name
    // that the delegate paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(rect, thumbnailRadius, thumbnailRadius);
    const QColor cell = Materials::primary(dark, 0.07);
    painter->fillPath(shape, cell);
    const auto centred
        = [&](qreal side) { return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side); };
    if (state == State::loaded && !image.isNull()) {
        // Scaled to fill the cell and cut to it.
        const QSizeF filled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 x 300 picture becomes 104 x 78 in the 104 x 76 cell, so 1 is cut off at the top
        // and 1 at the bottom.
        QRectF target(QPointF(), filled);
        target.moveCenter(rect.center());
        painter->setClipPath(shape);
        painter->drawImage(target, image);
    } else if (suspiciousFileAssessment(item)) {
        painter->drawPixmap(centred(warningSize).toRect(),
            Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), warningSize, filmstripWarningColor,
                painter->device()->devicePixelRatioF()));
    } else if (SFTPAddress::isSFTPURL(item.url()) || state == State::failed) {
        WindowsFileIcon { item, qreal(tileSize) }.paint(
            painter, centred(tileSize), ReadableColors::laidOver(cell, ColorPalette::windowBackground()));
    } else {
        painter->setPen(QPen(Materials::primary(dark, 0.35), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. At
        // 0 the arc starts at twelve o'clock (90 * 16 = 1440); at 30 it starts at 60 * 16 = 960,
        // so subtracting the angle turns the ring clockwise.
        painter->drawArc(centred(spinnerSize), (90 - spinnerAngle) * 16, 270 * 16);
    }
    painter->restore();
}

void GalleryFilmstripModel::setItems(const QList<FileItem> &items, qint64 revision)
{
    const auto sameLocations = [&] {
        if (items.size() != m_items.size())
            return false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (FileItem::LocationKey(items.at(i)) != FileItem::LocationKey(m_items.at(i)))
                return false;
        }
        return true;
    };
    // The same places in the same order need no reset: the new copies take over quietly, and
    // cached thumbnails and running loads carry on.
    if (revision == m_revision && sameLocations()) {
        m_items = items;
        return;
    }
    beginResetModel();
    m_items = items;
    // Other items in the same revision keep the cache, since it is keyed by location and not by
    // row; loads for items no longer listed still end and are counted off.
    if (revision != m_revision) {
        // The loads under way answer for the old revision, and are dropped.
        m_thumbnails.clear();
        // A dropped answer never reaches the decrement, so the old number would keep the rings
        // turning for good. It is zeroed before the reset ends, because that signal makes the view
        // read the count.
        m_pendingLoads = 0;
    }
    m_revision = revision;
    endResetModel();
}

void GalleryFilmstripModel::setCurrentURL(const std::optional<QUrl> &url)
{
    const std::optional<QString> location = url ? std::optional(FileItem::locationOf(*url)) : std::nullopt;
    if (location == m_currentLocation)
        return;
    m_currentLocation = location;
    // Two rows at most change their look; a full repaint of the visible cells is as cheap.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

int GalleryFilmstripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant GalleryFilmstripModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_items.at(index.row()).name;
    if (role == Qt::AccessibleDescriptionRole)
        return tr("Select photo in gallery");
    return {};
}

bool GalleryFilmstripModel::isCurrent(int row) const
{
    // With no current location the optional is empty and equals no row's location, so no cell is
    // highlighted.
    return m_currentLocation == m_items.at(row).location();
}

GalleryFilmstripThumbnail GalleryFilmstripModel::thumbnail(int row) const
{
    const FileItem &item = m_items.at(row);
    if (const auto found = m_thumbnails.constFind(item.location()); found != m_thumbnails.cend())
        return *found;
    GalleryFilmstripThumbnail fresh;
    fresh.item = item;
    // The placeholder keeps later paints from starting a second load. It goes in before the load
    // starts because `finishThumbnail` ignores a location it cannot find.
    m_thumbnails.insert(item.location(), fresh);
    // Server files and risky ones stay in the loading state without a load; `paint` tests for both
    // before it reaches the ring.
    if (!SFTPAddress::isSFTPURL(item.url()) && !suspiciousFileAssessment(item)) {
        auto *self = const_cast<GalleryFilmstripModel *>(this);
        ++m_pendingLoads;
        loadThumbnail(self, item.url(), m_revision,
            [self, location = item.location(), revision = m_revision](
                const QImage &image) { self->finishThumbnail(location, revision, image); });
    }
    return fresh;
}

void GalleryFilmstripModel::finishThumbnail(const QString &location, qint64 revision, const QImage &image)
{
    // `setItems` has already taken such an answer out of the count, so it must leave before the
    // decrement below.
    if (revision != m_revision)
        return;
    const auto found = m_thumbnails.find(location);
    if (found == m_thumbnails.end())
        return;
    --m_pendingLoads;
    found->state = image.isNull() ? GalleryFilmstripThumbnail::State::failed : GalleryFilmstripThumbnail::State::loaded;
    found->image = image;
    // The rows are searched afresh, since the list may have changed within the revision while the
    // load ran. If the item is gone, the picture just stays in the cache.
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).isAt(location))
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

GalleryFilmstrip::GalleryFilmstrip(QWidget *parent)
    : QListView(parent)
    , m_model(new GalleryFilmstripModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(*this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setSpacing(5);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFixedHeight(height);
    setContextMenuPolicy(Qt::CustomContextMenu);
    viewport()->setAutoFillBackground(false);
    m_spinner.setInterval(spinnerFrameMs);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, so at 80 ms a step one turn takes 960 ms.
        m_spinnerAngle = (m_spinnerAngle + spinnerStep) % 360;
        viewport()->update();
    });
    // An ended load repaints its cell; a new revision drops the loads under way.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &GalleryFilmstrip::followLoading);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GalleryFilmstrip::followLoading);
    connect(this, &QListView::clicked, this,
        [this](const QModelIndex &index) { Q_EMIT itemClicked(m_model->item(index.row())); });
    connect(this, &QListView::doubleClicked, this,
        [this](const QModelIndex &index) { Q_EMIT itemDoubleClicked(m_model->item(index.row())); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (const QModelIndex index = indexAt(position); index.isValid())
            Q_EMIT itemMenuRequested(m_model->item(index.row()), viewport()->mapToGlobal(position));
    });
}

void GalleryFilmstrip::paintEvent(QPaintEvent *event)
{
    {
        // The block ends this painter before the base class opens its own on the same viewport,
        // which takes one painter at a time.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Materials::primary(ThemeManager::shared().isDark(), 0.035));
    }
    QListView::paintEvent(event);
    // Painting asks for the thumbnails of the cells in view.
    followLoading();
}

void GalleryFilmstrip::hideEvent(QHideEvent *event)
{
    // The first paint after the strip is shown again restarts the timer through `followLoading` if
    // loads are still pending.
    m_spinner.stop();
    QListView::hideEvent(event);
}

void GalleryFilmstrip::followLoading()
{
    if (m_model->isLoading() && isVisible()) {
        // Starting a running timer begins its interval anew. Each paint comes through here, so
        // paints closer together than 80 ms would keep it from ever firing.
        if (!m_spinner.isActive())
            m_spinner.start();
    } else {
        m_spinner.stop();
    }
}

void GalleryFilmstrip::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition.reset();
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void GalleryFilmstrip::mouseMoveEvent(QMouseEvent *event)
{
    // The button test also covers a press position that outlived its release, since a release does
    // not clear it.
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QModelIndex index = indexAt(*m_pressPosition);
    // Cleared before `exec`, which blocks until the drag ends, so that later moves cannot start a
    // second drag from the same press.
    m_pressPosition.reset();
    if (!index.isValid())
        return;
    // Only the dragged item is offered, even when several are selected.
    auto *mime = new QMimeData;
    mime->setUrls({ m_model->item(index.row()).url() });
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
