/*
 * Lays out the tab row with the new-tab button and paints what lies behind them. No colour is
 * cached: each paint asks fillColor() for the backdrop and selectedTabSpan() for the gap in the
 * rail, so the connected signals need only request a repaint. The button's symbol is the
 * exception, being an icon made in one fixed colour that has to be made again.
 */
#include "views/window/TabStripBar.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "pane/TabsModel.h"
#include "views/window/TabStripView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

TabStripBar::TabStripBar(
    TabsModel &tabs, ThemeManager &theme, BackgroundManager &background, AppearanceSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_background(background)
    , m_settings(settings)
    , m_strip(new TabStripView(tabs, settings, this))
    , m_newTab(new QToolButton(this))
{
    setFixedHeight(stripHeight);
    auto *layout = new QHBoxLayout(this);
    // No bottom margin, together with the bottom alignment below, lets the tabs reach the edge
    // where the rail is drawn.
    layout->setContentsMargins(10, 7, 10, 0);
    layout->setSpacing(6);
    layout->addWidget(m_strip, 0, Qt::AlignBottom);
    m_newTab->setAutoRaise(true);
    m_newTab->setFixedSize(30, 30);
    m_newTab->setIconSize(QSize(12, 12));
    m_newTab->setToolTip(QCoreApplication::translate("TabStripBar", "New tab (Ctrl+T)"));
    m_newTab->setAccessibleName(QCoreApplication::translate("TabStripBar", "New tab"));
    layout->addWidget(m_newTab, 0, Qt::AlignBottom);
    // Takes the spare width, which keeps the button right beside the last tab.
    layout->addStretch(1);
    drawNewTabSymbol();
    connect(m_newTab, &QToolButton::clicked, &tabs, &TabsModel::newTab);
    // The gap in the rail has to move along with the selected tab.
    connect(m_strip, &QTabBar::currentChanged, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
    connect(&m_background, &BackgroundManager::modeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_background, &BackgroundManager::sidebarTransparencyChanged, this, qOverload<>(&QWidget::update));
    connect(&m_settings, &AppearanceSettings::changed, this, qOverload<>(&QWidget::update));
}

void TabStripBar::drawNewTabSymbol()
{
    m_newTab->setIcon(Symbols::icon(QStringLiteral("plus"), palette().color(QPalette::WindowText), 12));
}

void TabStripBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The palette follows a theme only after the theme has announced the change.
    if (event->type() == QEvent::PaletteChange)
        drawNewTabSymbol();
}

// The order of the tests matters: fill(false, false, true) gives LightGray, so a custom image
// counts only in a dark scheme without glass.
TabStripBar::Fill TabStripBar::fill(bool glassTheme, bool dark, bool customImage)
{
    if (glassTheme)
        return Fill::UltraThinMaterial;
    if (!dark)
        return Fill::LightGray;
    if (customImage)
        return Fill::OverImage;
    return Fill::RegularMaterial;
}

QColor TabStripBar::fillColor() const
{
    const bool dark = m_theme.isDark();
    switch (
        fill(m_theme.theme() == AppTheme::Glass, dark, m_background.mode() == CorvalentBackgroundMode::CustomImage)) {
    case Fill::UltraThinMaterial:
        return Materials::ultraThin(dark, m_settings.glassEffectIntensity());
    case Fill::LightGray:
        return ColorPalette::lightGray;
    case Fill::OverImage:
        // The dark flag can be a constant because fill() returns OverImage only when the scheme is
        // dark. A transparency of 0.3 gives a strength of 0.7.
        return Materials::overImage(true, 1.0 - m_background.sidebarTransparency());
    case Fill::RegularMaterial:
        break;
    }
    return Materials::regular(dark);
}

// With a width of 800 and a selected tab from 100 to 260, the rail runs from 0 to 100 and from 260
// to 800. A tab that touches an end leaves no segment on that side, and without a selection the
// rail is unbroken.
QList<std::pair<int, int>> TabStripBar::railSegments(int width, std::optional<std::pair<int, int>> selected)
{
    if (!selected)
        return { { 0, width } };
    QList<std::pair<int, int>> segments;
    if (selected->first > 0)
        segments.append({ 0, selected->first });
    if (selected->second < width)
        segments.append({ selected->second, width });
    return segments;
}

std::optional<std::pair<int, int>> TabStripBar::selectedTabSpan() const
{
    const int index = m_strip->currentIndex();
    if (index < 0)
        return std::nullopt;
    const QRect tab = m_strip->tabRect(index);
    if (!tab.isValid())
        return std::nullopt;
    const QPoint left = m_strip->mapTo(this, tab.topLeft());
    // The end is left plus width, one past the tab's last pixel, because QRect::right() would fall
    // one short.
    return std::pair { left.x(), left.x() + tab.width() };
}

void TabStripBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColor());
    painter.setPen(QPen(Materials::primary(m_theme.isDark(), 0.16), 1));
    // A pen one pixel wide centred on 46.5 covers exactly the bottom pixel row of the 47.
    const qreal y = stripHeight - 0.5;
    for (const auto &[from, to] : railSegments(width(), selectedTabSpan()))
        painter.drawLine(QPointF(from, y), QPointF(to, y));
}

#include "moc_TabStripBar.cpp"
