/*
 * Shows the mounted volumes as cards in a local and a network grid. Each reload lists the mounts,
 * awaits their capacities, merges both lists by index and hands the result to setVolumes, which
 * replaces the cards. The cards paint themselves and pass opening back to the view through
 * callbacks, which forward it to the pane. A counter shared by the reloads lets only the latest
 * one deliver, so overlapping reads cannot put older data on screen.
 */
#include "views/panels/ThisPCView.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/Symbols.h"
#include "pane/PaneViewModel.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "platform/MountedVolumes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int minimumCardWidth = 250;
constexpr int maximumCardWidth = 320;
constexpr int gridSpacing = 10;

QFont sizedFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QWidget &widget)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

// One volume: drive symbol, then name, capacity bar and capacity text.
class VolumeCard : public QWidget {
public:
    VolumeCard(const ThisPCView::VolumeInfo &volume, std::function<void(const QUrl &)> open,
        std::function<void(const QString &)> openTerminal, QWidget *parent)
        : QWidget(parent)
        , m_volume(volume)
        , m_open(std::move(open))
        , m_openTerminal(std::move(openTerminal))
    {
        setObjectName(QStringLiteral("volumeCard"));
        setToolTip(plainToolTip(volume.url.toLocalFile()));
        // Adds up the same steps that paintEvent takes: margin, name, gap, 6 pixel bar, gap,
        // capacity text, margin. With font heights of 16 and 14 this is 8 + 6 + 16 + 6 + 14 + 8 =
        // 58. A change to the spacing in one place has to be made in the other.
        setFixedHeight(8 + 3 * 2 + QFontMetrics(sizedFont(13)).height() + 6 + QFontMetrics(sizedFont(11)).height() + 8);
    }

    const ThisPCView::VolumeInfo &volume() const { return m_volume; }

    // Makes a new menu on each call. It deletes itself on closing; one that is never shown lives
    // until the card goes, as the card is its parent.
    QMenu *contextMenu()
    {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(ThisPCView::tr("Open"), this, [this] { m_open(m_volume.url); });
        menu->addAction(
            ThisPCView::tr("Open in Terminal"), this, [this] { m_openTerminal(m_volume.url.toLocalFile()); });
        return menu;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect inner = rect().adjusted(8, 8, -8, -8);
        const QString symbol
            = m_volume.isLocal ? QStringLiteral("internaldrive.fill") : QStringLiteral("externaldrive.fill.badge.wifi");
        painter.drawPixmap(QRect(inner.left(), inner.center().y() - 15, 30, 30),
            Symbols::pixmap(symbol, 30, QColor::fromRgbF(0.5f, 0.5f, 0.5f), devicePixelRatioF()));
        const int left = inner.left() + 30 + 10;
        const int width = inner.right() - left;
        const QFontMetrics nameMetrics(sizedFont(13));
        int top = inner.top();
        painter.setFont(sizedFont(13));
        painter.setPen(palette().color(QPalette::WindowText));
        // The name is cut with an ellipsis at the text column's width, so a long one does not run
        // out of the card.
        painter.drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(m_volume.name, Qt::ElideRight, width));
        top += nameMetrics.height() + 3;
        const QRectF track(left, top, width, 6);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 3, 3);
        QColor trackColor = palette().color(QPalette::WindowText);
        trackColor.setAlphaF(0.12f);
        painter.fillPath(trackPath, trackColor);
        const double used = m_volume.usedFraction();
        // Nothing is drawn for an empty volume or one whose capacity could not be read, as both
        // give 0; the track alone remains. The fraction is capped at 1 so the bar stays inside its
        // track.
        if (used > 0) {
            QPainterPath bar;
            bar.addRoundedRect(
                QRectF(track.left(), track.top(), track.width() * qMin(1.0, used), track.height()), 3, 3);
            painter.fillPath(bar, ThisPCView::barColor(m_volume));
        }
        top += 6 + 3;
        painter.setFont(sizedFont(11));
        painter.setPen(secondary(*this));
        painter.drawText(
            QRect(left, top, width, QFontMetrics(sizedFont(11)).height()), Qt::AlignLeft, m_volume.capacityText());
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_open(m_volume.url);
    }

    // popup() returns at once, so the menu outlives this handler and is cleaned up by its
    // delete-on-close attribute.
    void contextMenuEvent(QContextMenuEvent *event) override { contextMenu()->popup(event->globalPos()); }

private:
    ThisPCView::VolumeInfo m_volume;
    std::function<void(const QUrl &)> m_open;
    std::function<void(const QString &)> m_openTerminal;
};

// Cards in adaptive columns, 250 to 320 px wide, 10 px apart; its height follows its width.
class VolumeGrid : public QWidget {
public:
    using QWidget::QWidget;

    void setCards(const QList<QWidget *> &cards)
    {
        // The grid deletes its former cards right away, so pointers to them obtained earlier must
        // not be used after this.
        qDeleteAll(m_cards);
        m_cards = cards;
        for (QWidget *card : cards)
            card->show();
        // The number of rows may have changed, so the parent layout has to ask for the height
        // again. Arranging directly as well covers the case where the grid's size stays the same
        // and no resize event comes.
        updateGeometry();
        arrange();
    }
    const QList<QWidget *> &cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (m_cards.isEmpty())
            return 0;
        const int columns = columnCount(width);
        // Rounds up: 5 cards in 2 columns give (5 + 1) / 2 = 3 rows, with two gaps between them.
        // The first card's height stands for all, which holds because every VolumeCard computes
        // the same fixed height.
        const int rows = int((m_cards.size() + columns - 1) / columns);
        return rows * m_cards.first()->height() + (rows - 1) * gridSpacing;
    }
    QSize sizeHint() const override { return { minimumCardWidth, heightForWidth(minimumCardWidth) }; }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

private:
    // A row of n columns has only n - 1 gaps, so one gap is added to the width before dividing:
    // 510 pixels give 520 / 260 = 2 columns, 509 give 1. The result is at least 1, so the
    // divisions by it are valid.
    static int columnCount(int width) { return qMax(1, (width + gridSpacing) / (minimumCardWidth + gridSpacing)); }

    void arrange()
    {
        const int columns = columnCount(width());
        // Shares the width evenly within limits. At 600 pixels two columns get (600 - 10) / 2 =
        // 295 each; at 1000 three would get 326 and are held to 320, leaving space at the right.
        // In a grid narrower than one card the width may shrink to 125, but no further.
        const int cardWidth
            = qBound(minimumCardWidth / 2, (width() - (columns - 1) * gridSpacing) / columns, maximumCardWidth);
        for (int index = 0; index < m_cards.size(); ++index) {
            QWidget *card = m_cards[index];
            card->setGeometry((index % columns) * (cardWidth + gridSpacing),
                (index / columns) * (card->height() + gridSpacing), cardWidth, card->height());
        }
    }

    QList<QWidget *> m_cards;
};

// Takes colour and pixel ratio from the parent given here; adding the header to a layout later
// moves it under that layout's widget.
QWidget *sectionHeader(const QString &title, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *chevron = new QLabel(header);
    chevron->setPixmap(
        Symbols::pixmap(QStringLiteral("chevron.down"), 9, secondary(*parent), parent->devicePixelRatioF()));
    auto *text = new QLabel(title, header);
    text->setObjectName(QStringLiteral("sectionTitle"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(sizedFont(12));
    row->addWidget(chevron);
    row->addWidget(text);
    row->addStretch(1);
    return header;
}

// Pairs each mount with the details at the same index, so both lists must be in the same order.
QList<ThisPCView::VolumeInfo> describe(
    const QList<MountedVolume> &mounted, const QList<std::optional<VolumeDetails>> &details)
{
    QList<ThisPCView::VolumeInfo> volumes;
    for (qsizetype index = 0; index < mounted.size(); ++index) {
        const MountedVolume &volume = mounted[index];
        // value() gives an empty optional when the details list is shorter, so such a volume is
        // treated like one that could not be read.
        const std::optional<VolumeDetails> &read = details.value(index);
        ThisPCView::VolumeInfo info;
        info.url = QUrl::fromLocalFile(volume.path);
        // A volume without a name is called after the last part of its path, "data" for /mnt/data.
        info.name = volume.name.isEmpty() ? info.url.fileName() : volume.name;
        info.total = read ? read->total : 0;
        info.free = read ? read->free : 0;
        // Either source can mark a volume as a network one. When the details are missing, the
        // mount entry alone decides.
        info.isLocal = volume.rootIsFile && !(read && read->remote);
        volumes.append(info);
    }
    return volumes;
}

QCoro::Task<QList<std::optional<VolumeDetails>>> readCapacities(const QList<MountedVolume> &mounted)
{
    QList<QString> paths;
    for (const MountedVolume &volume : mounted)
        paths.append(volume.path);
    // The paths are captured by value, so the detached work does not depend on the caller's list.
    return awaitDetached([paths] { return MountedVolumes::readDetails(paths, MountedVolumes::detailsLimit); });
}

} // namespace

// With a total of 100 and 25 free this gives 0.75. A total of 0, which describe sets for unread
// volumes, gives 0 instead of a division by zero.
double ThisPCView::VolumeInfo::usedFraction() const
{
    return total <= 0 ? 0.0 : double(total - free) / double(total);
}

QString ThisPCView::VolumeInfo::capacityText() const
{
    return ThisPCView::tr("%1 free of %2").arg(ByteCount::format(free), ByteCount::format(total));
}

ThisPCView::ThisPCView(PaneViewModel &vm, QWidget *parent)
    : QScrollArea(parent)
    , m_vm(vm)
    , m_monitor(new VolumeMonitor(this))
{
    MountedVolumes::startMonitor();
    setObjectName(QStringLiteral("thisPC"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(this);
    column->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(16);
    layout->addWidget(sectionHeader(tr("Devices and drives"), this));
    m_localGrid = new VolumeGrid(column);
    layout->addWidget(m_localGrid);
    m_networkHeader = sectionHeader(tr("Network locations"), this);
    layout->addWidget(m_networkHeader);
    m_networkGrid = new VolumeGrid(column);
    layout->addWidget(m_networkGrid);
    layout->addStretch(1);
    setWidget(column);
    // The network section stays hidden until setVolumes finds a volume for it.
    m_networkHeader->hide();
    m_networkGrid->hide();

    connect(m_monitor, &VolumeMonitor::mountsChanged, this, &ThisPCView::reload);
    reload();
}

ThisPCView::~ThisPCView() = default;

// Every call takes a new token. If a second reload starts while the first is waiting, the counter
// is at 2 when the first returns with 1, and its result is dropped.
void ThisPCView::reload()
{
    const quint64 token = ++m_readToken;
    // The lambda captures nothing and takes everything as parameters, because a coroutine keeps
    // its parameters across the wait while captures would die with the temporary lambda. The
    // QPointer turns null if the view is deleted in the meantime, and the mount list passed in is
    // the very one the details belong to.
    [](QPointer<ThisPCView> view, quint64 token, QList<MountedVolume> mounted) -> QCoro::Task<void> {
        const QList<std::optional<VolumeDetails>> details = co_await readCapacities(mounted);
        if (view && view->m_readToken == token)
            view->setVolumes(describe(mounted, details));
    }(this, token, MountedVolumes::list());
}

void ThisPCView::setVolumes(QList<VolumeInfo> volumes)
{
    m_volumes = std::move(volumes);
    // Builds the cards for one of the two groups, in the order of m_volumes. The callbacks capture
    // the view, which is sound because the cards are its descendants and go with it.
    const auto cardsOf = [this](bool local, QWidget *grid) {
        QList<QWidget *> cards;
        for (const VolumeInfo &volume : std::as_const(m_volumes))
            if (volume.isLocal == local)
                cards.append(new VolumeCard(
                    volume, [this](const QUrl &url) { openVolume(url); },
                    [this](const QString &path) { m_vm.openTerminalIn(QUrl::fromLocalFile(path)); }, grid));
        return cards;
    };
    static_cast<VolumeGrid *>(m_localGrid)->setCards(cardsOf(true, m_localGrid));
    const QList<QWidget *> network = cardsOf(false, m_networkGrid);
    static_cast<VolumeGrid *>(m_networkGrid)->setCards(network);
    m_networkHeader->setVisible(!network.isEmpty());
    m_networkGrid->setVisible(!network.isEmpty());
    // Emitted last, so a listener already finds the new cards and the section's visibility in
    // place.
    Q_EMIT volumesChanged();
}

// Compares the whole local path exactly and gives null when no card has it. The card is valid only
// until the next setVolumes.
QWidget *ThisPCView::cardFor(const QString &path) const
{
    for (QWidget *grid : { m_localGrid, m_networkGrid })
        for (QWidget *card : static_cast<VolumeGrid *>(grid)->cards())
            if (static_cast<VolumeCard *>(card)->volume().url.toLocalFile() == path)
                return card;
    return nullptr;
}

QMenu *ThisPCView::contextMenuFor(const QString &path) const
{
    QWidget *card = cardFor(path);
    return card ? static_cast<VolumeCard *>(card)->contextMenu() : nullptr;
}

QColor ThisPCView::barColor(const VolumeInfo &volume)
{
    return volume.isNearlyFull() ? QColor(Qt::red) : ColorPalette::indigo;
}

bool ThisPCView::showsNetworkSection() const
{
    // Asks for the header's own hidden flag, as isVisible() would also be false while the view
    // itself is not on screen.
    return !m_networkHeader->isHidden();
}

void ThisPCView::openVolume(const QUrl &url)
{
    m_vm.navigate(url);
}

#include "moc_ThisPCView.cpp"
