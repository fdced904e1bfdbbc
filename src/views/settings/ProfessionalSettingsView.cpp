/*
 * Puts the settings dialog together: a page list on the left, and on the right a header, a
 * scrolling page and a bottom bar, all on a translucent surface over the app's background. A click
 * on a row goes to setPage(), which updates the row and the titles, builds the new page from
 * m_services and deletes the old one. Only one page exists at a time, so a page keeps nothing
 * between visits except what its model holds. The two column builders have to run before the first
 * setPage(), which uses the widgets they create.
 */
#include "views/settings/ProfessionalSettingsView.h"

#include "app/AboutInfo.h"
#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/LanguageManager.h"
#include "app/Materials.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "settings/AutoUpdateManager.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/settings/AppearancePage.h"
#include "views/settings/BackgroundPage.h"
#include "views/settings/LanguagePage.h"
#include "views/settings/PrivacyPage.h"
#include "views/settings/SettingsParts.h"
#include "views/settings/ShortcutsPage.h"
#include "views/settings/SoftwareUpdatePage.h"
#include "views/window/ContentView.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/DividerLine.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog is fixed to this size, which is why the background and the front surface can be
// placed by hand once, with no resize handling.
constexpr QSize windowSize(780, 640);

// A surface filled with a colour of the scheme in force.
class FilledSurface : public QWidget {
public:
    // The fill is a function rather than a colour because it is asked again at each paint, so a
    // change of scheme or picture shows with the next repaint. Whatever it captures has to live as
    // long as the widget.
    FilledSurface(std::function<QColor(bool dark)> fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_fill(SettingsParts::isDark(this))); }

private:
    std::function<QColor(bool)> m_fill;
};

// One row of the page list: the page's symbol and title on a rounded highlight while selected.
class PageRowButton : public QAbstractButton {
public:
    PageRowButton(SettingsPage page, QWidget *parent)
        : QAbstractButton(parent)
        , m_page(page)
    {
        setCheckable(true);
        // Exclusive among buttons with the same parent, so the rows must share one. A click on the
        // checked row leaves it checked but still emits clicked, which setPage() then ignores.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(SettingsPages::title(page));
        setMinimumHeight(38);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(11, 0, 11, 0);
        layout->setSpacing(10);
        auto *icon = new QLabel(this);
        // Read on the tint the row takes while selected.
        ThemedTints::symbolOnWash(*icon, SettingsPages::systemImage(page), 18, SettingsPages::color(page), tint(page));
        icon->setFixedSize(22, 18);
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        m_title = new QLabel(SettingsPages::title(page), this);
        m_title->setTextFormat(Qt::PlainText);
        layout->addWidget(m_title, 1);
        // The toggled signal covers the row that loses the selection as well as the one that gains
        // it. It does not fire for the initial state, hence the direct call after it.
        connect(this, &QAbstractButton::toggled, this, [this] { refreshFont(); });
        refreshFont();
    }
    QSize sizeHint() const override { return QSize(190, 38); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A row that has focus but is not selected still gets an outline, without the fill, so
        // keyboard users can see where they are.
        if (!isChecked() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel in on each side puts the 1-wide outline on whole pixels: the top edge runs
        // at 0.5 and its stroke covers 0 to 1. Along the widget's very edge, half the stroke would
        // be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        QColor outline = SettingsPages::color(m_page);
        outline.setAlphaF(0.32f);
        if (isChecked())
            painter.fillPath(shape, tint(m_page));
        painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : outline, 1));
        painter.drawPath(shape);
    }

private:
    // Shared by the painted highlight and the symbol's colouring, so the symbol is always fitted
    // to the wash that is really drawn.
    static QColor tint(SettingsPage page)
    {
        QColor fill = SettingsPages::color(page);
        fill.setAlphaF(0.13f);
        return fill;
    }

    void refreshFont()
    {
        m_title->setFont(TextStyles::font(TextStyle::callout, isChecked() ? QFont::DemiBold : QFont::Normal));
    }

    SettingsPage m_page;
    QLabel *m_title;
};

// The white gear serves only as a mask. SourceIn keeps the gradient where the gear has coverage,
// in proportion to its alpha, so the soft edges survive; with the default mode the gradient would
// fill the whole square.
QPixmap gearSymbol(qreal ratio)
{
    QPixmap pixmap = Symbols::pixmap(QStringLiteral("gearshape.fill"), 22, Qt::white, ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, 22, 22);
    gradient.setColorAt(0, ColorPalette::blue);
    gradient.setColorAt(1, ColorPalette::purple);
    painter.fillRect(QRect(0, 0, 22, 22), gradient);
    return pixmap;
}

} // namespace

SettingsServices SettingsServices::shared()
{
    // The values are matched by position, so this order has to agree with the one in
    // registerWithWindow().
    return { ThemeManager::shared(), LanguageManager::shared(), BackgroundManager::shared(),
        KeyboardShortcutManager::shared(), AutoUpdateManager::shared(), AppearanceSettings::shared() };
}

ProfessionalSettingsView::ProfessionalSettingsView(const SettingsServices &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setWindowTitle(tr("Settings"));
    setFixedSize(windowSize);
    // Created before the front surface, because later siblings stack above earlier ones.
    auto *background = new CorvalentBackground(services.background, services.theme, services.settings, false, this);
    background->setGeometry(QRect(QPoint(), windowSize));
    // A frosted sheet: over a chosen picture it turns just opaque enough for what reads on the
    // palette's surfaces to read on it.
    auto *front = new FilledSurface(
        [this, background](bool dark) {
            const QColor material = Materials::ultraThin(dark, 1.0);
            const std::optional<QColor> picture = background->hardestPictureColor();
            return picture ? ReadableColors::opaqueEnough(material, *picture, ReadableColors::worstSurface(palette()))
                           : material;
        },
        this);
    front->setGeometry(QRect(QPoint(), windowSize));
    auto *row = new QHBoxLayout(front);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both columns are created as children of the dialog; adding them to this layout moves them
    // onto the front surface.
    row->addWidget(makePageList());
    row->addWidget(new DividerLine(Qt::Vertical, 0.4, services.theme, front));
    row->addWidget(makeDetail(), 1);
    connect(&services.background, &BackgroundManager::modeChanged, this, &ProfessionalSettingsView::refreshBottomBar);
    // Comes after both columns are built, since it writes to the page buttons, the titles, the
    // scroll area and the reset button.
    setPage(SettingsPage::appearance);
    // Left alone, the dialog would pick its own first focus, possibly a page row, which would then
    // show a focus outline.
    m_done->setFocus();
}

QString ProfessionalSettingsView::appVersion(const std::optional<QString> &shortVersion)
{
    // Falls back only when there is no version at all: a given 1.4 is shown as 1.4, a missing one
    // as 0.2.
    return shortVersion.value_or(QStringLiteral("0.2"));
}

QWidget *ProfessionalSettingsView::makePageList()
{
    auto *column = new FilledSurface([](bool dark) { return Materials::primary(dark, 0.025); }, this);
    column->setFixedWidth(210);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 22, 18, 20);
    header->setSpacing(10);
    auto *gear = new QLabel(column);
    gear->setPixmap(gearSymbol(devicePixelRatioF()));
    header->addWidget(gear);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(SheetParts::label(tr("Settings"), TextStyle::title3, QFont::Bold, false, column));
    names->addWidget(SheetParts::label(tr("Corvalent"), TextStyle::caption, QFont::Normal, true, column));
    header->addLayout(names, 1);
    layout->addLayout(header);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(5);
    for (SettingsPage page : SettingsPages::allCases) {
        auto *button = new PageRowButton(page, column);
        // Listens to clicked rather than toggled, because setPage() checks the row itself and
        // would otherwise be called again from within.
        connect(button, &QAbstractButton::clicked, this, [this, page] { setPage(page); });
        rows->addWidget(button);
        // Buttons are later found by the page's enum value, so allCases has to list the pages in
        // the order of their values, starting at 0.
        m_pageButtons.append(button);
    }
    layout->addLayout(rows);
    layout->addStretch(1);

    const AboutInfo about = AboutInfo::fromBuild();
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(18, 18, 18, 18);
    footer->setSpacing(5);
    m_version = SheetParts::label(
        tr("Corvalent %1").arg(appVersion(about.shortVersion)), TextStyle::caption, QFont::Medium, false, column);
    footer->addWidget(m_version);
    auto *rights
        = SheetParts::label(tr("© %1 %2. All rights reserved.").arg(about.copyrightYear, about.copyrightHolder),
            TextStyle::caption2, QFont::Normal, true, column);
    // The column is 210 wide with margins of 18, which leaves 174 for this line; longer text has
    // to wrap.
    rights->setWordWrap(true);
    footer->addWidget(rights);
    layout->addLayout(footer);
    return column;
}

QWidget *ProfessionalSettingsView::makeDetail()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 22, 24, 16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Both labels start without text and are filled by setPage().
    m_title = SheetParts::label({}, TextStyle::title2, QFont::Bold, false, column);
    m_subtitle = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, column);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_close = new QToolButton(column);
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(19, 19));
    ThemedTints::symbol(*m_close, QStringLiteral("xmark.circle.fill"), QPalette::PlaceholderText);
    m_close->setToolTip(tr("Close Settings"));
    m_close->setAccessibleName(tr("Close Settings"));
    // Ends the dialog exactly as Done does; there are no pending edits to gather or drop here.
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(new DividerLine(Qt::Horizontal, 0.4, m_services.theme, column));

    m_scroll = new QScrollArea(column);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the room for the page stays the same whether or not it needs scrolling, and
    // pages do not shift sideways when switched.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(new DividerLine(Qt::Horizontal, 0.4, m_services.theme, column));

    auto *bottom = new QWidget(column);
    bottom->setFixedHeight(54);
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(24, 0, 24, 0);
    m_resetBackground = new QPushButton(tr("Reset to Vivazo"), bottom);
    m_resetBackground->setFlat(true);
    // Keeps Done as the button that Enter presses, even while this one has focus.
    m_resetBackground->setAutoDefault(false);
    // The button is not hidden here; that follows when the manager reports modeChanged and
    // refreshBottomBar() runs.
    connect(m_resetBackground, &QPushButton::clicked, this,
        [this] { m_services.background.setMode(CorvalentBackgroundMode::Aurora); });
    bar->addWidget(m_resetBackground);
    bar->addStretch(1);
    m_done = new QPushButton(tr("Done"), bottom);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    layout->addWidget(bottom);
    return column;
}

QAbstractButton *ProfessionalSettingsView::pageButton(SettingsPage page) const
{
    // A page without a button gives null here, whereas setPage() indexes directly and needs a
    // valid page.
    return m_pageButtons.value(int(page));
}

void ProfessionalSettingsView::setPage(SettingsPage page)
{
    // Testing m_content first lets the opening call through, when nothing is built yet, even if
    // m_page already equals the requested page.
    if (m_content && page == m_page)
        return;
    m_page = page;
    // Needed for calls that do not come from a click, such as the constructor's; the previous row
    // is unchecked by the exclusivity.
    m_pageButtons[int(page)]->setChecked(true);
    m_title->setText(SettingsPages::title(page));
    m_subtitle->setText(SettingsPages::subtitle(page));
    // The old page goes with its widgets; the new one reads the models afresh.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(makePage(page));
    // Takes up the spare height, so a short page stays at the top instead of being stretched.
    layout->addStretch(1);
    // takeWidget() hands over ownership, so the old page has to be deleted here; the first time it
    // returns null, which delete accepts. The page goes at once, so setPage() must not be called
    // from a handler of a widget on that page.
    delete m_scroll->takeWidget();
    // setWidget() switches the content's automatic fill on, so the line that switches it off has
    // to come after.
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // the scroll area fills it; the material shows through
    m_content = content;
    refreshBottomBar();
}

QWidget *ProfessionalSettingsView::makePage(SettingsPage page)
{
    // The pages are made without a parent; the layout in setPage() gives them one, so they are
    // deleted along with the content widget.
    switch (page) {
    case SettingsPage::appearance:
        return new AppearancePage(m_services.theme, m_services.settings);
    case SettingsPage::language:
        return new LanguagePage(m_services.language);
    case SettingsPage::privacy:
        return new PrivacyPage;
    case SettingsPage::shortcuts:
        return new ShortcutsPage(m_services.shortcuts);
    case SettingsPage::background:
        return new BackgroundPage(m_services.background);
    case SettingsPage::updates:
        return new SoftwareUpdatePage(m_services.updates);
    }
    return nullptr;
}

void ProfessionalSettingsView::refreshBottomBar()
{
    // Both conditions have to hold: on the background page in Aurora mode there is nothing to
    // reset, and on another page the button would be out of place. This is why both setPage() and
    // modeChanged lead here.
    m_resetBackground->setVisible(
        m_page == SettingsPage::background && m_services.background.mode() == CorvalentBackgroundMode::CustomImage);
}

void ProfessionalSettingsView::registerWithWindow()
{
    // Registers a maker, so no dialog is built until one is asked for. Theme, language, background
    // and appearance settings come from the window that asks, while shortcuts and updates are the
    // shared ones.
    WindowSheets::registerPresenter(WindowSheet::settings, [](ContentView &window, QWidget *parent) -> QDialog * {
        return new ProfessionalSettingsView(
            SettingsServices { window.themeManager(), window.languageManager(), window.backgroundManager(),
                KeyboardShortcutManager::shared(), AutoUpdateManager::shared(), window.settings() },
            parent);
    });
}

#include "moc_ProfessionalSettingsView.cpp"
