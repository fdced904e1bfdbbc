/*
 * Keeps a pane's gallery in step with the pane. Chevrons, arrow keys and filmstrip clicks do not
 * update the widgets themselves: they change the pane's selection, and the pane's change signals
 * then run `refresh`, which reads the visual items and the current one back and hands them to the
 * filmstrip, the preview and the info row. The chevrons stand outside the layout, so they are
 * moved by hand each time the preview reports that its overlays were placed.
 */
#include "views/pane/gallery/GalleryView.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "commands/ItemViewKeys.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "pane/gallery/GalleryItems.h"
#include "views/pane/gallery/GalleryFilmstrip.h"
#include "views/pane/gallery/GalleryMainPreview.h"
#include "views/window/DividerLine.h"
#include "views/window/TextStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int emptySymbolSize = 44;
constexpr int infoSymbolSize = 15;
constexpr int chevronSymbolSize = 18;
// Also enters the clearance the preview keeps for its save message: 16 + 38 + 16 / 2 = 62 pixels
// on either side.
constexpr int chevronMargin = 16;
constexpr qreal dividerOpacity = 0.42;

// File names go into these labels, and a QLabel left to detect the format could read a name such
// as "<b>a</b>.png" as markup.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The button takes no focus, so a click on it leaves the arrow keys with the view that had them.
// Icon and fill have fixed colours because they lie over a picture, whose colours do not follow
// the theme.
QToolButton *chevron(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, Qt::white, chevronSymbolSize));
    button->setIconSize(QSize(chevronSymbolSize, chevronSymbolSize));
    button->setFixedSize(GalleryView::chevronSide, GalleryView::chevronSide);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFocusPolicy(Qt::NoFocus);
    // A filled button in black at 0.58 over the picture; a disabled one fades.
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 148); border: none; border-radius: "
                                         "8px; } QToolButton:pressed { background: rgba(0, 0, 0, 190); } "
                                         "QToolButton:disabled { background: rgba(0, 0, 0, 60); }"));
    return button;
}

} // namespace

// Equal stretches above and below keep the three labels together, halfway down whatever height the
// view has.
GalleryEmptyState::GalleryEmptyState(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch(1);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(
        Symbols::pixmap(QStringLiteral("photo.on.rectangle.angled"), emptySymbolSize, secondary, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    auto *title = plainLabel(this);
    title->setText(tr("No visual files in this folder"));
    title->setFont(TextStyles::font(TextStyle::title3, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto *description = plainLabel(this);
    description->setText(tr("Gallery shows photos, videos and PDFs. Switch to List or Icons to browse every file."));
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    for (QWidget *widget : std::initializer_list<QWidget *> { symbol, title, description })
        layout->addWidget(widget);
    layout->addStretch(1);
}

// `m_content` has to exist before the preview, chevrons, labels and filmstrip, which take it as
// their parent; members are initialised in the order the class declares them, so that order
// matters.
GalleryView::GalleryView(PaneViewModel &pane, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_empty(new GalleryEmptyState(this))
    , m_content(new QWidget(this))
    , m_preview(new GalleryMainPreview(m_content))
    , m_previous(chevron(QStringLiteral("chevron.left"), tr("Previous photo"), m_content))
    , m_next(chevron(QStringLiteral("chevron.right"), tr("Next photo"), m_content))
    , m_symbol(plainLabel(m_content))
    , m_nameLabel(plainLabel(m_content))
    , m_position(plainLabel(m_content))
    , m_filmstrip(new GalleryFilmstrip(m_content))
{
    ItemViewKeys::markItemView(*m_filmstrip, pane);
    // The arrow keys reach `keyPressEvent` only while this view has the focus, which it takes by
    // Tab or by a click.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both widgets share one layout, but `refresh` shows just one at a time, so the visible one
    // gets the whole view.
    layout->addWidget(m_empty);
    layout->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_preview, 1);
    // The chevrons reach no further in from the preview's sides than this: they stand at the
    // backdrop's edge, nearer the sides in a narrow preview.
    m_preview->setSideClearance(chevronMargin + chevronSide + chevronMargin / 2);
    connect(m_preview, &GalleryMainPreview::overlaysPlaced, this, &GalleryView::placeChevrons);
    ThemeManager &theme = ThemeManager::shared();
    column->addWidget(new DividerLine(Qt::Horizontal, dividerOpacity, theme, m_content));
    auto *info = new QHBoxLayout;
    info->setContentsMargins(16, 9, 16, 9);
    info->setSpacing(9);
    m_nameLabel->setFont(TextStyles::font(TextStyle::headline, QFont::DemiBold));
    // The label's text must not influence its width: otherwise a long name would widen the row,
    // and each cut of the name would change the room it was cut for.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nameLabel->installEventFilter(this);
    m_position->setFont(TextStyles::font(TextStyle::caption));
    m_position->setForegroundRole(QPalette::PlaceholderText);
    info->addWidget(m_symbol);
    info->addWidget(m_nameLabel, 1);
    info->addWidget(m_position);
    column->addLayout(info);
    column->addWidget(new DividerLine(Qt::Horizontal, dividerOpacity, theme, m_content));
    column->addWidget(m_filmstrip);

    connect(m_previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_filmstrip, &GalleryFilmstrip::itemClicked, this, &GalleryView::selectOnly);
    connect(m_filmstrip, &GalleryFilmstrip::itemDoubleClicked, this, [this](const FileItem &clicked) {
        // Selecting rebuilds the filmstrip's items, which `clicked` may refer into.
        const FileItem item = clicked;
        selectOnly(item);
        m_pane.open(item);
    });
    connect(m_filmstrip, &GalleryFilmstrip::itemMenuRequested, this, &GalleryView::showItemMenu);
    connect(m_preview, &GalleryMainPreview::saved, this, [this](const QUrl &url) { m_pane.reload({ url }); });
    // One `refresh` serves all three signals. It takes everything from the pane anew, so running
    // it twice for one change does no harm.
    for (auto signal :
        { &PaneViewModel::itemsChanged, &PaneViewModel::selectionChanged, &PaneViewModel::contentsRevisionChanged })
        connect(&m_pane, signal, this, &GalleryView::refresh);
    // The signals tell only of later changes, so the first contents are fetched here.
    refresh();
}

// Replaces the handler set before; an empty function turns the menu off, as `showItemMenu` checks
// for one.
void GalleryView::setItemMenuHandler(std::function<void(const QSet<QUrl> &, const QPoint &)> handler)
{
    m_showItemMenu = std::move(handler);
}

QString GalleryView::positionText() const
{
    return m_position->text();
}

// Whether there is a current item decides between the empty state and the content. The filmstrip
// is updated in both cases, so no cells of the previous folder stay behind; the preview and the
// info row are touched only when there is an item to show.
void GalleryView::refresh()
{
    const QList<FileItem> items = galleryItems(m_pane);
    const std::optional<FileItem> current = galleryCurrentItem(m_pane);
    m_empty->setVisible(!current);
    m_content->setVisible(current.has_value());
    m_filmstrip->filmstripModel().setItems(items, m_pane.contentsRevision());
    m_filmstrip->filmstripModel().setCurrentURL(current ? std::optional(current->url()) : std::nullopt);
    // Clearing both strings makes `shownName` and `shownSymbol` report nothing while the empty
    // state shows.
    if (!current) {
        m_name.clear();
        m_symbolName.clear();
        return;
    }
    m_preview->showItem(*current, m_pane.contentsRevision());
    // There is no wrap-around, so at either end of the items the chevron pointing outwards is
    // disabled.
    m_previous->setEnabled(canStepGallery(m_pane, -1));
    m_next->setEnabled(canStepGallery(m_pane, +1));
    m_symbolName = gallerySymbolName(*current);
    ThemedTints::symbol(*m_symbol, m_symbolName, infoSymbolSize, ColorPalette::indigo);
    // The whole name is kept apart from the label, which may show a cut one; `showName` cuts it
    // again whenever the label is resized.
    m_name = current->name;
    showName();
    m_position->setText(tr("%1 of %2").arg(galleryPosition(items, current->url())).arg(items.size()));
}

// Over the picture's room, at the backdrop's left and right edges and halfway down the room: never
// over the edit toolbar below it, whose buttons would lose their clicks to them.
void GalleryView::placeChevrons()
{
    // Both rectangles are in the preview's own coordinates, while the chevrons are children of
    // `m_content`; the preview's position is therefore added to each.
    const QRect backdrop = m_preview->backdropRect().toRect();
    const QRectF room = m_preview->pictureArea();
    // Half the button's side is taken off to centre it: with the room's centre at 160 the button
    // starts at 160 - 19 = 141.
    const int top = m_preview->y() + qRound(room.center().y()) - chevronSide / 2;
    m_previous->move(m_preview->x() + backdrop.left(), top);
    // `QRect::right()` is the last column inside, hence the 1. A backdrop from 10 to 409 puts the
    // button at 409 + 1 - 38 = 372, and its last column is 409 too.
    m_next->move(m_preview->x() + backdrop.right() + 1 - chevronSide, top);
    // The chevrons overlap their sibling, the preview, and must be above it to be seen and to get
    // the clicks.
    m_previous->raise();
    m_next->raise();
}

// Cuts from `m_name`, never from the label's present text, so a wider label gets the lost letters
// back. The middle is dropped because the end of a name carries its extension; the tooltip has the
// name in full.
void GalleryView::showName()
{
    const int room = std::max(m_nameLabel->width(), 1);
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideMiddle, room));
    m_nameLabel->setToolTip(plainToolTip(m_name));
}

bool GalleryView::eventFilter(QObject *watched, QEvent *event)
{
    // The name is cut to the room its label gets, which is known only once the row is laid out.
    if (watched == m_nameLabel && event->type() == QEvent::Resize)
        showName();
    // The event is only observed: passing on the base class's answer lets the label handle its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

// `stepGallery` gives no URL when there is nothing to step to; the anchor is then left alone.
void GalleryView::step(int offset)
{
    if (const std::optional<QUrl> url = stepGallery(m_pane, offset))
        Q_EMIT selectionAnchorChosen(*url);
}

// The selection is set before the signal goes out, so whoever receives the anchor finds the pane
// already on the new item.
void GalleryView::selectOnly(const FileItem &item)
{
    // Taken first: the new selection rebuilds the filmstrip's items, which `item` may refer into.
    const QUrl url = item.url();
    m_pane.setSelection({ url });
    Q_EMIT selectionAnchorChosen(url);
}

// The targets are worked out from the clicked cell together with the pane's selection, which this
// leaves as it is.
void GalleryView::showItemMenu(const FileItem &item, const QPoint &globalPosition)
{
    if (m_showItemMenu)
        m_showItemMenu(PaneSelection::actionTargetURLs(item.url(), m_pane.selection()), globalPosition);
}

// An arrow key is accepted even at the end of the items, where it moves nothing, so it does not
// travel on to a parent widget. Other keys go to the base class, which leaves them for the parent.
void GalleryView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(+1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
