/*
 * Draws the sidebar's lines and turns mouse input into clicks on a row and a zone. The delegate
 * fetches the model's line for each row, sizes it by its kind and paints it. Buttons and
 * disclosures are placed by zoneRect, which zoneAt also uses for hit testing, so the painted and
 * the clickable areas agree. Hover and press are remembered as a row number with a zone. Scrolls,
 * resizes and row changes schedule one deferred pass that tells the model which rows are on
 * screen.
 */
#include "views/window/SidebarListView.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/PlainToolTip.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace {

using Kind = SidebarModel::LineKind;
using Zone = SidebarListView::Zone;

// Space above and below the small texts. sizeHint adds it twice and paint takes it off again, so
// both must use this value or a wrapped text loses its last line.
constexpr int hintPadding = 6;
// Width of the column that holds a row's 16-pixel symbol. Titles start 10 pixels after it, so they
// line up whatever the symbol looks like.
constexpr int symbolFrame = 22;
// The button's hover and click area, larger than the 16-pixel symbol drawn in its middle.
constexpr int trailingButtonWidth = 20;
constexpr int trailingButtonHeight = 24;
// One turn of the busy indicator in twelve steps of 80 ms.
constexpr int spinnerSteps = 12;
constexpr int spinnerIntervalMs = 80;

// Each of these fonts is made anew from the application font on every call, so a changed
// application font is picked up at the next paint or layout.
QFont bodyFont()
{
    return sidebarFont(13);
}
QFont headerFont()
{
    return sidebarFont(12, QFont::Medium);
}
QFont captionFont()
{
    return sidebarFont(11);
}
QFont caption2Font()
{
    return sidebarFont(10);
}

// Takes off 10 pixels on each side and, with the star, its 12 pixels and a gap of 8: a content
// width of 220 leaves 200, or 180 with the star. paint uses the same numbers as literals, so
// change both together. The floor of 40 keeps a very narrow view from asking for a zero or
// negative wrap width.
int textWidth(const QRect &content, bool withStar)
{
    return qMax(40, content.width() - 2 * 10 - (withStar ? 12 + 8 : 0));
}

// The height of 10000 is just room enough for the wrapped lines; the bounding rectangle that comes
// back has the height really used.
int wrappedHeight(const QString &text, int width)
{
    return QFontMetrics(captionFont()).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

// The space above a line inside its own rectangle.
int topGap(const SidebarModel::Line &line)
{
    // The gap is part of the row's own rectangle, so a point in it still finds the row, but zoneAt
    // reports no zone there.
    return line.kind == Kind::Header ? SidebarListView::sectionSpacing : SidebarListView::rowSpacing;
}

} // namespace

// Paints the lines; sizes come from the kind of line alone, except the wrapped texts.
class SidebarLineDelegate : public QStyledItemDelegate {
public:
    // The view is also the delegate's QObject parent and so deletes it, which is why a plain
    // reference to the view is enough.
    explicit SidebarLineDelegate(SidebarListView &view)
        : QStyledItemDelegate(&view)
        , m_view(view)
    {
    }

    // Gives the height of the line plus its gap: a folder row takes 34 + 2 = 36 pixels, a header
    // 28 + 12 = 40. The wrapped kinds also depend on the viewport's width, which is why
    // resizeEvent asks for a new layout.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const SidebarModel::Line &line = m_view.sidebarModel().line(index.row());
        const int width = m_view.viewport()->width() - 2 * SidebarListView::sidePadding;
        int height = 0;
        switch (line.kind) {
        case Kind::Header:
            height = SidebarListView::headerHeight;
            break;
        case Kind::Folder:
        case Kind::Row:
            height = SidebarListView::rowHeight;
            break;
        case Kind::Connection:
            height = SidebarListView::connectionRowHeight;
            break;
        case Kind::FavoritesHint:
        case Kind::EmptyText:
            // Measured with the same width and padding that paint uses for the text; the star
            // takes room only in the favourites hint.
            height = wrappedHeight(line.title, textWidth(QRect(0, 0, width, 1), line.kind == Kind::FavoritesHint))
                + 2 * hintPadding;
            break;
        case Kind::ConnectionsButton:
            height = QFontMetrics(captionFont()).height() + 2 * hintPadding;
            break;
        }
        Q_UNUSED(option);
        return { width, height + topGap(line) };
    }

    // Paints one line by its kind. It reads the view's hover row, hover zone and spinner step
    // directly, so whoever changes one of these must also update the viewport.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const SidebarModel::Line &line = m_view.sidebarModel().line(row);
        const bool dark = m_view.m_theme.isDark();
        const QColor primaryText = m_view.palette().color(QPalette::WindowText);
        QColor secondaryText = primaryText;
        secondaryText.setAlphaF(0.6f);
        // The line without its side padding and top gap; fills and texts stay inside it, so
        // neighbouring rows keep their distance.
        const QRect content
            = option.rect.adjusted(SidebarListView::sidePadding, topGap(line), -SidebarListView::sidePadding, 0);
        const qreal ratio = m_view.devicePixelRatioF();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        // Accents as they read on the sidebar in the theme in force: symbols at 3:1.
        const auto symbol = [&](const QString &name, const QRect &frame, int size, const QColor &color) {
            const QPixmap pixmap = Symbols::pixmap(
                name, size, ReadableColors::onSurfaces(color, m_view.palette(), ReadableColors::symbolContrast), ratio);
            // The + 1 makes up for QRect::center rounding down. In a frame from 0 to 21 the centre
            // is 10, so a 16-pixel symbol starts at 10 - 8 + 1 = 3 and leaves 3 pixels free on
            // either side.
            painter->drawPixmap(
                QRect(frame.center().x() - size / 2 + 1, frame.center().y() - size / 2 + 1, size, size), pixmap);
        };
        // Has to be called before the symbol and text of the same area, or the fill would lie over
        // them.
        const auto hoverFill = [&](const QRect &area, Zone zone) {
            if (m_view.m_hoverRow == row && m_view.m_hoverZone == zone) {
                QPainterPath path;
                path.addRoundedRect(area, 8, 8);
                painter->fillPath(path, Materials::primary(dark, 0.075));
            }
        };
        // The shared body of folder buttons and plain rows: symbol, title, optional trailing symbol.
        const auto body = [&](const QRect &area, const QString &trailing) {
            const QRect inner = area.adjusted(9, 0, -9, 0);
            symbol(line.systemImage, QRect(inner.left(), inner.top(), symbolFrame, inner.height()), 16, line.color);
            int right = inner.right();
            // The trailing symbol gets a frame 10 pixels wide at the right end, and the title
            // gives up 14, which leaves 4 pixels between them.
            if (!trailing.isEmpty()) {
                symbol(trailing, QRect(inner.right() - 10, inner.top(), 10, inner.height()), 8,
                    Materials::primary(dark, 0.65 * 0.6));
                right -= 14;
            }
            painter->setFont(bodyFont());
            painter->setPen(primaryText);
            const QRect title(
                inner.left() + symbolFrame + 10, inner.top(), right - inner.left() - symbolFrame - 10, inner.height());
            painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(bodyFont()).elidedText(line.title, Qt::ElideRight, title.width()));
        };

        switch (line.kind) {
        case Kind::Header: {
            const QRect area = content.adjusted(6, 0, -6, 0);
            const QRect chevron(area.left(), area.top(), 10, area.height());
            painter->save();
            // Moving the origin to the chevron's centre makes the rotation turn it in place, from
            // pointing right to pointing down. The inner save and restore keep the title from
            // turning with it.
            painter->translate(chevron.center());
            if (m_view.sidebarModel().isExpanded(line.section))
                painter->rotate(90);
            painter->translate(-chevron.center());
            symbol(QStringLiteral("chevron.right"), chevron, 9, secondaryText);
            painter->restore();
            painter->setFont(headerFont());
            painter->setPen(secondaryText);
            painter->drawText(area.adjusted(10 + 7, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, line.title);
            break;
        }
        case Kind::FavoritesHint:
        case Kind::EmptyText: {
            // The insets mirror textWidth and hintPadding, so the text wraps here exactly as it
            // was measured in sizeHint.
            QRect area = content.adjusted(10, hintPadding, -10, -hintPadding);
            if (line.kind == Kind::FavoritesHint) {
                symbol(QStringLiteral("star"), QRect(area.left(), area.top(), 12, 14), 12, ColorPalette::amber);
                // Moves the left edge alone, so the text area becomes 20 pixels narrower, as
                // textWidth has counted for the star.
                area.setLeft(area.left() + 12 + 8);
            }
            painter->setFont(captionFont());
            painter->setPen(secondaryText);
            painter->drawText(area, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, line.title);
            break;
        }
        case Kind::ConnectionsButton: {
            const QRect area = content.adjusted(10, 0, -10, 0);
            // Without a title, findLine accepts any connection row, so a negative answer means
            // that no server is saved and the button invites the user to save one.
            const bool empty = m_view.sidebarModel().findLine(line.section, Kind::Connection) < 0;
            const QString name = empty ? QStringLiteral("server.rack") : QStringLiteral("slider.horizontal.3");
            symbol(name, QRect(area.left(), area.top(), 14, area.height()), 12,
                empty ? ColorPalette::teal : secondaryText);
            painter->setFont(captionFont());
            painter->setPen(empty ? secondaryText : primaryText);
            const QRect textArea = area.adjusted(14 + 8, 0, 0, 0);
            const QString shown = painter->fontMetrics().elidedText(line.title, Qt::ElideRight, textArea.width());
            painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, shown);
            break;
        }
        case Kind::Folder: {
            const QRect disclosure = m_view.zoneRect(row, Zone::Disclosure);
            // Without a disclosure the column stays blank but keeps its width, so the titles of
            // folders at one depth stay aligned.
            if (line.node->hasDisclosure()) {
                painter->save();
                painter->translate(disclosure.center());
                if (line.node->expanded)
                    painter->rotate(90);
                painter->translate(-disclosure.center());
                symbol(QStringLiteral("chevron.right"), disclosure, 9, secondaryText);
                painter->restore();
            }
            const QRect button = m_view.zoneRect(row, Zone::Body);
            hoverFill(button, Zone::Body);
            body(button, {});
            break;
        }
        case Kind::Row: {
            const QRect button = m_view.zoneRect(row, Zone::Body);
            hoverFill(button, Zone::Body);
            body(button, line.trailingImage);
            break;
        }
        case Kind::Connection: {
            const SidebarModel::ConnectionState state = m_view.sidebarModel().connectionState(*line.profile);
            const bool online = state == SidebarModel::ConnectionState::Online;
            const bool signingIn = state == SidebarModel::ConnectionState::SigningIn;
            // The fill marks the whole row, the button's area included, and goes first so that
            // everything else lies on top of it.
            if (online) {
                QPainterPath path;
                path.addRoundedRect(content, 8, 8);
                painter->fillPath(path, Materials::primary(dark, 0.06));
            }
            const QRect inner = content.adjusted(9, 0, -9, 0);
            symbol(
                online ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("network.badge.shield.half.filled"),
                QRect(inner.left(), inner.top(), symbolFrame, inner.height()), 16,
                online ? ColorPalette::green : ColorPalette::teal);
            const QRect trailing = m_view.zoneRect(row, Zone::ConnectionButton);
            const int textLeft = inner.left() + symbolFrame + 10;
            // The text ends 8 pixels before the button. With a content area from 0 to 219 the text
            // starts at 9 + 22 + 10 = 41 and the button at 191, which leaves 191 - 8 - 41 = 142
            // pixels.
            const int textWidth = trailing.left() - 8 - textLeft;
            const QFontMetrics nameMetrics(bodyFont());
            const QFontMetrics statusMetrics(caption2Font());
            // Name and status are centred as one block with a pixel between them, whatever heights
            // the two fonts have.
            const int textTop = inner.center().y() - (nameMetrics.height() + 1 + statusMetrics.height()) / 2;
            painter->setFont(bodyFont());
            painter->setPen(primaryText);
            painter->drawText(QRect(textLeft, textTop, textWidth, nameMetrics.height()), Qt::AlignLeft,
                nameMetrics.elidedText(line.profile->name, Qt::ElideRight, textWidth));
            const QString status = signingIn ? SidebarModel::tr("Signing in…")
                : online                     ? SidebarModel::tr("Online")
                                             : line.profile->displayAddress();
            painter->setFont(caption2Font());
            painter->setPen(
                signingIn ? ReadableColors::onSurfaces(ColorPalette::amber, m_view.palette()) : secondaryText);
            painter->drawText(QRect(textLeft, textTop + nameMetrics.height() + 1, textWidth, statusMetrics.height()),
                Qt::AlignLeft, statusMetrics.elidedText(status, Qt::ElideRight, textWidth));
            if (signingIn) {
                // A small busy indicator: twelve spokes, the brightest one turning.
                const QPointF centre = QRectF(trailing).center();
                painter->setPen(Qt::NoPen);
                for (int spoke = 0; spoke < spinnerSteps; ++spoke) {
                    // The opacity rises with (spoke + step) modulo 12. At step 0, spoke 0 has 0.15
                    // and spoke 11 about 0.93; at step 11 the brightest is spoke 0, at step 10
                    // spoke 1.
                    QColor color = secondaryText;
                    color.setAlphaF(
                        float(0.15 + 0.85 * ((spoke + m_view.m_spinnerStep) % spinnerSteps) / spinnerSteps));
                    painter->save();
                    painter->translate(centre);
                    painter->rotate(spoke * 360.0 / spinnerSteps);
                    painter->setBrush(color);
                    // Each spoke reaches from 7 to 3 pixels above the centre, and the rotation
                    // around the centre puts it in its place on the ring.
                    painter->drawRoundedRect(QRectF(-1, -7, 2, 4), 1, 1);
                    painter->restore();
                }
            } else {
                // While signing in, the indicator takes the place of the symbol and its hover
                // fill. The zone itself remains, so helpText still answers there.
                hoverFill(trailing, Zone::ConnectionButton);
                symbol(
                    online ? QStringLiteral("rectangle.portrait.and.arrow.right") : QStringLiteral("play.circle.fill"),
                    trailing, 16, online ? ColorPalette::rose : ColorPalette::green);
            }
            break;
        }
        }
        painter->restore();
    }

private:
    SidebarListView &m_view;
};

// Sets the view up as a column of painted buttons: nothing is selected, edited or focused. The
// model and the theme are kept by reference and must outlive the view.
SidebarListView::SidebarListView(SidebarModel &model, ThemeManager &theme, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_theme(theme)
    , m_spinner(new QTimer(this))
{
    setModel(&model);
    // The view does not take ownership through this call; the delegate is freed as the view's
    // child.
    setItemDelegate(new SidebarLineDelegate(*this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events would come only while a button is held down, and hovering
    // would not show.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither the view nor its viewport fills its background, so what the parent paints shows
    // behind the rows.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_spinner->setInterval(spinnerIntervalMs);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        // Adding 11 modulo 12 counts down: 0, 11, 10 and so on. Since paint adds the step to the
        // spoke's number, counting down moves the brightest spoke clockwise.
        m_spinnerStep = (m_spinnerStep + spinnerSteps - 1) % spinnerSteps;
        viewport()->update();
    });

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SidebarListView::scheduleVisibleListing);
    // The range changes when a layout makes the column longer or shorter, even if the scroll
    // position stays, and that too can bring other rows on screen.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &SidebarListView::scheduleVisibleListing);
    // After a reset the old row number may stand for another line, so the hover is dropped until
    // the mouse moves again. The connection rows may have changed as well, hence the check of the
    // spinner.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoverRow = -1;
        scheduleVisibleListing();
        refreshAnimation();
    });
    // The model inserts and removes single rows only for subfolders, so the spinner needs no check
    // here or below.
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this] {
        m_hoverRow = -1;
        scheduleVisibleListing();
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_hoverRow = -1;
        scheduleVisibleListing();
    });
    // Login changes arrive as dataChanged on the connection rows, and this is where they start or
    // stop the spinner.
    connect(&model, &QAbstractItemModel::dataChanged, this, &SidebarListView::refreshAnimation);
    connect(&theme, &ThemeManager::darkChanged, viewport(), qOverload<>(&QWidget::update));
    // The model was filled before these connections existed, so its present lines are handled once
    // by hand.
    scheduleVisibleListing();
    refreshAnimation();
}

int SidebarListView::indentOf(int row) const
{
    const SidebarModel::Line &line = m_model.line(row);
    return line.kind == Kind::Folder ? line.node->depth * SidebarModel::folderIndent : 0;
}

// The one place that knows where the zones lie; painting and hit testing both ask here. A zone the
// line does not have gives an empty rectangle, which contains no point, so callers can try each
// zone without knowing the line's kind.
QRect SidebarListView::zoneRect(int row, Zone zone) const
{
    if (row < 0 || row >= m_model.rowCount())
        return {};
    const SidebarModel::Line &line = m_model.line(row);
    const QRect rect = visualRect(m_model.index(row));
    const QRect content = rect.adjusted(sidePadding, topGap(line), -sidePadding, 0);
    switch (line.kind) {
    case Kind::Header:
        return zone == Zone::Header ? content : QRect();
    case Kind::Folder: {
        const int left = content.left() + indentOf(row);
        // The control is 30 pixels high, centred in the row of 34. The zone exists even where no
        // chevron is drawn; SidebarModel::toggleFolder ignores such a row.
        if (zone == Zone::Disclosure)
            return QRect(left, content.top() + (content.height() - 30) / 2, disclosureWidth, 30);
        // Starts 2 pixels after the disclosure and ends at the content's right edge. QRect::right
        // is the last pixel inside, hence - 1 and not - 2: with content from 10 to 229 and an
        // indent of 14, the button starts at 44, is 186 wide and ends at 229.
        if (zone == Zone::Body)
            return QRect(left + disclosureWidth + 2, content.top(), content.right() - left - disclosureWidth - 1,
                content.height());
        return {};
    }
    case Kind::Row:
    case Kind::ConnectionsButton:
        return zone == Zone::Body ? content : QRect();
    case Kind::Connection: {
        // Leaves 9 pixels free at the right and, in a row of 38, 7 above and below.
        const QRect trailing(content.right() - 9 - trailingButtonWidth + 1,
            content.top() + (content.height() - trailingButtonHeight) / 2, trailingButtonWidth, trailingButtonHeight);
        if (zone == Zone::ConnectionButton)
            return trailing;
        // The 8 pixels between the two buttons belong to neither, so a click there does nothing.
        if (zone == Zone::Body)
            return QRect(content.left(), content.top(), trailing.left() - 8 - content.left(), content.height());
        return {};
    }
    case Kind::FavoritesHint:
    case Kind::EmptyText:
        return {};
    }
    return {};
}

// Writes the row through the pointer in every case, -1 when no line lies under the point. A valid
// row can come with Zone::None, as in a gap or on a hint text.
Zone SidebarListView::zoneAt(const QPoint &point, int *row) const
{
    const QModelIndex index = indexAt(point);
    *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return Zone::None;
    // The zones of one line do not overlap, so the order of the tests does not affect the result.
    for (const Zone zone : { Zone::Header, Zone::Disclosure, Zone::ConnectionButton, Zone::Body })
        if (zoneRect(index.row(), zone).contains(point))
            return zone;
    return Zone::None;
}

QString SidebarListView::helpText(const QPoint &point) const
{
    int row = -1;
    const Zone zone = zoneAt(point, &row);
    // The row must be checked first, since there is no line at -1.
    if (row < 0 || m_model.line(row).kind != Kind::Connection)
        return {};
    const SidebarModel::Line &line = m_model.line(row);
    const SidebarModel::ConnectionState state = m_model.connectionState(*line.profile);
    if (zone == Zone::ConnectionButton) {
        switch (state) {
        case SidebarModel::ConnectionState::SigningIn:
            return SidebarModel::tr("Signing in…");
        case SidebarModel::ConnectionState::Online:
            return SidebarModel::tr("Log out");
        case SidebarModel::ConnectionState::Offline:
            return SidebarModel::tr("Log in");
        }
    }
    if (zone == Zone::Body)
        return state == SidebarModel::ConnectionState::Online
            ? SidebarModel::tr("Reconnect: ") + line.profile->displayAddress()
            : line.profile->displayAddress();
    return {};
}

bool SidebarListView::isAnimating() const
{
    return m_spinner->isActive();
}

// Runs the timer while at least one connection row is signing in; the search stops at the first. A
// running timer is not started again, because that would begin its interval anew and delay the
// next step.
void SidebarListView::refreshAnimation()
{
    bool signingIn = false;
    for (int row = 0; row < m_model.rowCount() && !signingIn; ++row) {
        const SidebarModel::Line &line = m_model.line(row);
        signingIn = line.kind == Kind::Connection
            && m_model.connectionState(*line.profile) == SidebarModel::ConnectionState::SigningIn;
    }
    if (signingIn && !m_spinner->isActive())
        m_spinner->start();
    else if (!signingIn)
        m_spinner->stop();
    // Needed even if the timer's state stays the same, for example when one of two signing-in rows
    // goes online.
    viewport()->update();
}

void SidebarListView::mouseMoveEvent(QMouseEvent *event)
{
    int row = -1;
    const Zone zone = zoneAt(event->position().toPoint(), &row);
    // Moves within one zone cost no repaint. The whole viewport is updated because the old and the
    // new row both change.
    if (row != m_hoverRow || zone != m_hoverZone) {
        m_hoverRow = row;
        m_hoverZone = zone;
        viewport()->update();
    }
}

void SidebarListView::leaveEvent(QEvent *event)
{
    m_hoverRow = -1;
    m_hoverZone = Zone::None;
    viewport()->update();
    QListView::leaveEvent(event);
}

// Remembers what was pressed and leaves the click to the release. Left presses are not passed to
// QListView, which handles the other buttons.
void SidebarListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressZone = zoneAt(event->position().toPoint(), &m_pressRow);
}

void SidebarListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    int row = -1;
    const Zone zone = zoneAt(event->position().toPoint(), &row);
    // A click counts only when it is released on the row and zone where it was pressed, so the
    // user can drag off a button to cancel.
    const bool sameTarget = row == m_pressRow && zone == m_pressZone;
    // Cleared before the signal goes out, since a slot may change the lines; the signal carries
    // the local copies.
    m_pressRow = -1;
    m_pressZone = Zone::None;
    if (sameTarget && zone != Zone::None)
        Q_EMIT activated(row, zone);
}

// Rows answer single clicks only; a second click counts as another single click.
void SidebarListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press. Without it the second release would find
    // no pressed zone and the click would be lost.
    mousePressEvent(event);
}

// Answers tooltip requests from helpText, whose text depends on the zone under the pointer; over
// other places a tooltip still showing is hidden.
bool SidebarListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = helpText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(text), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void SidebarListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The wrapped texts change height with the width.
    scheduleDelayedItemsLayout();
    scheduleVisibleListing();
}

// Coalesced: a scroll or a change of many lines lists once, after the view has laid them out.
void SidebarListView::scheduleVisibleListing()
{
    // One pass is already waiting and will read the positions as they are when it runs. The timer
    // of 0 ms lets the current event finish first and is dropped if the view is destroyed.
    if (m_listingScheduled)
        return;
    m_listingScheduled = true;
    QTimer::singleShot(0, this, &SidebarListView::listVisibleFolders);
}

void SidebarListView::listVisibleFolders()
{
    // Cleared before the early return; otherwise a pass that met a hidden view would block each
    // later one.
    m_listingScheduled = false;
    if (m_model.rowCount() == 0 || !isVisible())
        return;
    // Carries out a pending layout now, since indexAt would otherwise answer from old positions.
    executeDelayedItemsLayout();
    // The points lie just inside the side padding, at the viewport's first and last pixel row.
    // When the lines end above the bottom there is no index there, and the last line of the model
    // is taken.
    const QModelIndex first = indexAt(QPoint(sidePadding + 1, 0));
    const QModelIndex last = indexAt(QPoint(sidePadding + 1, viewport()->height() - 1));
    m_model.listVisibleFolders(first.isValid() ? first.row() : 0, last.isValid() ? last.row() : m_model.rowCount() - 1);
}

#include "moc_SidebarListView.cpp"

// Keeps the application font's family and replaces its size by one in pixels, which the fixed row
// heights rely on.
QFont sidebarFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
