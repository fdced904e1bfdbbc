/*
 * Lays out a pane's navigation buttons around its scrolling path bar and keeps them in step with
 * the pane. Clicks go to the pane, the tabs or the favorites store and change nothing in the row
 * itself; the row updates when those objects signal a change. Colours are fixed into icons and a
 * style sheet when they are made, so a palette change has to rebuild them.
 */
#include "views/pane/bars/PaneNavigationRow.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "app/ThemedTints.h"
#include "core/FavoritesStore.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/pane/bars/IconButtonStyle.h"
#include "views/pane/bars/PanePathBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

constexpr int navigationSymbolSize = 16;

QColor secondaryText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// Formats a colour for a style sheet with the given opacity in place of the colour's own alpha:
// black at 0.04 gives "rgba(0, 0, 0, 0.04)".
QString rgba(QColor color, qreal opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

} // namespace

PaneNavigationRow::PaneNavigationRow(PaneViewModel &pane, FavoritesStore &favorites, TabsModel &tabs, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_favorites(favorites)
    , m_tabs(tabs)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_back = makeButton(tr("Back"), tr("Back"));
    m_forward = makeButton(tr("Forward"), tr("Forward"));
    m_up = makeButton(tr("Up"), tr("Up"));
    m_refresh = makeButton(tr("Refresh"), tr("Refresh"));
    for (QToolButton *button : { m_back, m_forward, m_up, m_refresh })
        layout->addWidget(button);

    m_pathFrame = new QWidget(this);
    // The style sheet selects the frame by this name, which keeps its border and background off
    // the widgets nested inside it.
    m_pathFrame->setObjectName(QStringLiteral("pathBarFrame"));
    m_pathFrame->setAttribute(Qt::WA_StyledBackground);
    auto *frameLayout = new QHBoxLayout(m_pathFrame);
    frameLayout->setContentsMargins(6, 3, 6, 3);
    auto *scroll = new QScrollArea(m_pathFrame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the path bar stretch to the full width when the path is short; a longer one goes beyond
    // the viewport and is scrolled.
    scroll->setWidgetResizable(true);
    // Neither the viewport nor the path bar fills its background, so the frame's tint shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    m_pathBar = new PanePathBar(pane, scroll);
    m_pathBar->setAutoFillBackground(false);
    scroll->setWidget(m_pathBar);
    // The height is pinned to the path bar's hint because both scroll bars are hidden and would
    // give no sign of clipped content.
    scroll->setFixedHeight(m_pathBar->sizeHint().height());
    // A path longer than the bar keeps its current folder in view; the root gives way first.
    connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, scroll,
        [bar = scroll->horizontalScrollBar()](int, int maximum) { bar->setValue(maximum); });
    frameLayout->addWidget(scroll);
    // The stretch factor gives the spare width to the path, leaving the buttons at their own size.
    layout->addWidget(m_pathFrame, 1);

    m_disconnect = makeButton(
        tr("Disconnect and return to local files"), tr("Disconnect from SFTP / SSH and return to local files"));
    // Tinted once here, so this button is left out of the icons redrawn on a palette change.
    ThemedTints::symbol(*m_disconnect, QStringLiteral("network.slash"), ColorPalette::rose);
    m_favorite = makeButton(tr("Add this folder to Favorites"), tr("Add this folder to Favorites"));
    layout->addWidget(m_disconnect);
    layout->addWidget(m_favorite);

    connect(m_back, &QToolButton::clicked, &pane, &PaneViewModel::goBack);
    connect(m_forward, &QToolButton::clicked, &pane, &PaneViewModel::goForward);
    connect(m_up, &QToolButton::clicked, &pane, &PaneViewModel::goUp);
    // The pane is the context object, so the connection ends with it.
    connect(m_refresh, &QToolButton::clicked, &pane, [this] { m_pane.reload({}); });
    // The folder is read at the click, so this button and the favorite button act on where the
    // pane is then.
    connect(m_disconnect, &QToolButton::clicked, this, [this] { m_tabs.disconnectPanesForURL(m_pane.currentURL()); });
    connect(m_favorite, &QToolButton::clicked, this, [this] { m_favorites.toggle(m_pane.currentURL()); });

    connect(&pane, &PaneViewModel::historyChanged, this, &PaneNavigationRow::refresh);
    connect(&pane, &PaneViewModel::currentURLChanged, this, &PaneNavigationRow::refresh);
    connect(&favorites, &FavoritesStore::favoritesChanged, this, &PaneNavigationRow::refresh);
    // The frame and arrows depend only on the palette and are set apart from the refresh, which
    // runs on each change of folder, history or favorites.
    applyFrameStyle();
    drawArrows();
    refresh();
}

QToolButton *PaneNavigationRow::makeButton(const QString &title, const QString &help)
{
    QToolButton *button = IconButtonStyle::makeButton(this, title, navigationSymbolSize);
    button->setToolTip(help);
    return button;
}

// The colour is drawn into the icons, so they do not follow the palette by themselves.
void PaneNavigationRow::drawArrows()
{
    const QColor color = palette().color(QPalette::WindowText);
    m_back->setIcon(Symbols::icon(QStringLiteral("arrow.left"), color, navigationSymbolSize));
    m_forward->setIcon(Symbols::icon(QStringLiteral("arrow.right"), color, navigationSymbolSize));
    m_up->setIcon(Symbols::icon(QStringLiteral("arrow.up"), color, navigationSymbolSize));
    m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), color, navigationSymbolSize));
}

void PaneNavigationRow::refresh()
{
    m_back->setEnabled(m_pane.canGoBack());
    m_forward->setEnabled(m_pane.canGoForward());
    m_up->setEnabled(m_pane.canGoUp());
    const QUrl &location = m_pane.currentURL();
    const bool remote = m_pane.isRemoteLocation();
    // Exactly one of these two buttons is shown: disconnecting makes sense only for a remote
    // folder, and favorites are offered only for a local one.
    m_disconnect->setVisible(remote);
    m_favorite->setVisible(!remote);
    const bool favorite = m_favorites.contains(location);
    const QString help = favorite ? tr("Remove this folder from Favorites") : tr("Add this folder to Favorites");
    m_favorite->setToolTip(help);
    // The text is not displayed, but it is kept equal to the tooltip and the accessible name so
    // that all three tell what the next click does.
    m_favorite->setText(help);
    m_favorite->setAccessibleName(help);
    // A filled gold star marks a folder already among the favorites. The click handler does not
    // touch the icon; it changes when the store reports a change or the folder does.
    m_favorite->setIcon(favorite
            ? Symbols::icon(QStringLiteral("star.fill"), ColorPalette::gold, navigationSymbolSize)
            : Symbols::icon(QStringLiteral("star"), secondaryText(palette()), navigationSymbolSize));
}

void PaneNavigationRow::applyFrameStyle()
{
    const QColor primary = palette().color(QPalette::WindowText);
    m_pathFrame->setStyleSheet(
        QStringLiteral("#pathBarFrame { border-radius: 8px; background: %1; border: 1px solid %2; }")
            .arg(rgba(primary, 0.04), rgba(secondaryText(palette()), 0.24)));
}

void PaneNavigationRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyFrameStyle();
        drawArrows();
        // Needed here too, because the outlined star takes its colour from the palette.
        refresh();
    }
}

#include "moc_PaneNavigationRow.cpp"
