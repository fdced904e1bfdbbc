/*
 * Builds the settings page for the theme, the sidebar mode and the window's presentation options,
 * and keeps it showing the current values. The constructor lays out the cards and rows, and the
 * row builders file each switch, slider and percentage label under its settings key. A control
 * writes straight to the theme manager or the settings when used. Their change signals then lead
 * to refresh(), which reads everything back and is the place where the controls get their values.
 * So the builders must have run before refresh() does, because it indexes the card lists and walks
 * the hashes they fill.
 */
#include "views/settings/AppearancePage.h"

#include "app/ColorPalette.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "views/settings/SettingsParts.h"
#include "views/window/SheetParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using Key = AppearanceSettings::Key;

// The symbol is a plain pointer to a string literal, which lives as long as the program, so
// nothing here owns or frees it.
struct ThemeCardStyle {
    const char *symbol;
    QColor tint;
};

// Picks the symbol and colour of a theme's card. The choice is fixed per theme and does not depend
// on which one is active.
ThemeCardStyle themeStyle(AppTheme theme)
{
    // There is no default label, so a compiler that checks enum switches can point out a theme
    // added later without a style here.
    switch (theme) {
    case AppTheme::Auto:
        return { "circle.righthalf.filled", ColorPalette::blue };
    case AppTheme::Light:
        return { "sun.max.fill", ColorPalette::amber };
    case AppTheme::Dark:
        return { "moon.stars.fill", ColorPalette::purple };
    case AppTheme::Glass:
        return { "square.3.layers.3d", ColorPalette::teal };
    }
    // Reached only for a value outside the cases above: the symbol is then null and the colour
    // invalid, and fromLatin1() in makeThemeCards() turns the null pointer into a null string.
    return {};
}

// Any mode other than Shown gets the plain rectangle, a window without its side column.
QString sidebarSymbol(SidebarVisibilityMode mode)
{
    return mode == SidebarVisibilityMode::Shown ? QStringLiteral("sidebar.left") : QStringLiteral("rectangle");
}

} // namespace

AppearancePage::AppearancePage(ThemeManager &theme, AppearanceSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        SettingsParts::sectionHeader(tr("Application theme"), QStringLiteral("circle.lefthalf.filled"), this));
    layout->addWidget(makeThemeCards());

    // The glass card is built whatever the theme is, and refresh() shows or hides it. Its rows
    // therefore exist in the hashes from the start and stay up to date while hidden.
    m_glassCard = new SettingsCard(this, 17, 14);
    m_glassCard->content()->addWidget(
        switchRow(QStringLiteral("rectangle.slash.fill"), ColorPalette::teal, tr("Clear background"),
            tr("Remove Vivazo or wallpaper so the glass surfaces reveal the desktop behind Corvalent."),
            tr("Clear background"), Key::GlassBackgroundClear, m_glassCard, true));
    m_glassCard->content()->addWidget(SheetParts::divider(m_glassCard));
    m_glassCard->content()->addWidget(sliderRow(QStringLiteral("square.3.layers.3d"), ColorPalette::teal,
        tr("Glass strength"), tr("Lower values make surfaces clearer; higher values give a frostier glass effect."),
        tr("Glass strength"), Key::GlassEffectIntensity, 0.0, 1.0, ColorPalette::teal, 4, m_glassCard, true));
    layout->addWidget(m_glassCard);

    layout->addWidget(SettingsParts::sectionHeader(tr("Navigation sidebar"), QStringLiteral("sidebar.left"), this));
    layout->addWidget(makeSidebarCards());

    // The rows from here on are made without a parent, because inCard() hands each one to a card
    // of its own. The two glass rows above share a card and name it as their parent instead.
    layout->addWidget(inCard(switchRow(QStringLiteral("rectangle.3.group.fill"), ColorPalette::blue,
        tr("Shared command bar"), tr("Show one command bar above both panes. It follows the active pane."),
        tr("Show command bar"), Key::CommandBarVisible, nullptr)));
    // The setting itself runs from 0.0 to 0.3, and the percentage beside the slider is made from
    // that value, not from the slider's position: at the far right it is given 0.3, not 1.0.
    layout->addWidget(inCard(sliderRow(QStringLiteral("sparkles.rectangle.stack.fill"), ColorPalette::purple,
        tr("Active tab glow"), tr("Control the soft accent halo behind the selected tab."), tr("Active tab glow"),
        Key::ActiveTabGlowOpacity, 0.0, 0.3, ColorPalette::purple, 6, nullptr)));
    layout->addWidget(inCard(
        switchRow(QStringLiteral("folder.fill.badge.questionmark"), ColorPalette::gold, tr("Folder content previews"),
            tr("Show a photo, video, or PDF cover from local folders in Icon View. Only visible folders are checked."),
            tr("Show folder content previews"), Key::FolderContentPreviewsEnabled, nullptr)));
    layout->addWidget(inCard(switchRow(QStringLiteral("rectangle.3.group.bubble.left.fill"), ColorPalette::amber,
        tr("Folder hover preview"), tr("Show the folder contents pop-up when the pointer rests on a folder."),
        tr("Show folder hover preview"), Key::FolderHoverPreviewsEnabled, nullptr)));
    // The range starts at 0.18, so this slider cannot take the highlight down to nothing. The
    // invalid QColor() tells sliderRow() to leave the slider's own palette as it is.
    layout->addWidget(inCard(sliderRow(QStringLiteral("checkmark.rectangle.fill"), ColorPalette::blue,
        tr("Selected file contrast"), tr("Adjust how strongly selected files stand out in Icon and Columns views."),
        tr("Selected file opacity"), Key::SelectionHighlightOpacity, 0.18, 0.75, QColor(), 6, nullptr)));
    layout->addWidget(inCard(switchRow(QStringLiteral("paintpalette.fill"), ColorPalette::purple, tr("Colour each tab"),
        tr("Give every tab its own accent colour, so it is easier to recognise at a glance."), tr("Colour each tab"),
        Key::TabAccentColorsEnabled, nullptr)));

    // Adaptive controls: a statement, with a mark in place of a control.
    auto *adaptive = new QWidget;
    auto *adaptiveRow = new QHBoxLayout(adaptive);
    adaptiveRow->setContentsMargins(0, 0, 0, 0);
    adaptiveRow->setSpacing(13);
    adaptiveRow->addWidget(SettingsParts::symbol(QStringLiteral("sparkles"), 22, ColorPalette::teal, adaptive));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(SheetParts::label(tr("Adaptive controls"), TextStyle::headline, QFont::DemiBold, false, adaptive));
    texts->addWidget(SettingsParts::note(
        tr("Navigation icons automatically use dark tones on light surfaces and light tones on dark surfaces."),
        adaptive));
    adaptiveRow->addLayout(texts, 1);
    adaptiveRow->addWidget(
        SettingsParts::symbol(QStringLiteral("checkmark.circle.fill"), 18, ColorPalette::green, adaptive));
    // This row has no settings key, so it is in none of the hashes and refresh() passes it by.
    layout->addWidget(inCard(adaptive));

    // Both signals lead to the same full refresh, so a change made elsewhere in the program
    // reaches the page the same way as one made here.
    connect(&m_theme, &ThemeManager::themeChanged, this, &AppearancePage::refresh);
    connect(&m_settings, &AppearanceSettings::changed, this, &AppearancePage::refresh);
    // The controls have no values until now. This first call must stay last, after all the cards
    // and rows are made.
    refresh();
}

// Makes one card per theme in a row of equal widths. The cards start without a selection, which
// refresh() sets.
QWidget *AppearancePage::makeThemeCards()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Cards are appended in the order of allCases, while refresh() and themeCard() look them up by
    // int(theme). The two agree only while allCases lists the themes by ascending enum value from
    // 0 without gaps.
    for (AppTheme theme : AppThemes::allCases) {
        const ThemeCardStyle style = themeStyle(theme);
        auto *card = new ChoiceCard(style.tint, ColorPalette::indigo, 14, row);
        card->setAccessibleName(AppThemes::displayName(theme));
        card->setMinimumHeight(125);
        auto *stack = new QVBoxLayout(card);
        stack->setSpacing(11);
        stack->addStretch(1);
        stack->addWidget(
            SettingsParts::symbol(QString::fromLatin1(style.symbol), 27, style.tint, card), 0, Qt::AlignHCenter);
        auto *title
            = SheetParts::label(AppThemes::displayName(theme), TextStyle::callout, QFont::DemiBold, false, card);
        stack->addWidget(title, 0, Qt::AlignHCenter);
        stack->addWidget(card->mark(), 0, Qt::AlignHCenter);
        stack->addStretch(1);
        // The click only sets the theme. The card does not select itself here; that follows from
        // themeChanged through refresh(), so the marks show what the manager holds.
        connect(card, &QAbstractButton::clicked, this, [this, theme] { m_theme.setTheme(theme); });
        layout->addWidget(card, 1);
        m_themeCards.append(card);
    }
    return row;
}

// Makes one card per sidebar mode. The same order rule holds as for the theme cards, for two
// lists: m_sidebarCards and m_sidebarSymbols are both indexed by int(mode).
QWidget *AppearancePage::makeSidebarCards()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (SidebarVisibilityMode mode : SidebarVisibilityModes::allCases) {
        const bool shown = mode == SidebarVisibilityMode::Shown;
        auto *card = new ChoiceCard(ColorPalette::blue, ColorPalette::blue, 13, row);
        card->setAccessibleName(shown ? tr("Show") : tr("Hide"));
        card->setMinimumHeight(132);
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(8);
        stack->addStretch(1);
        // Left empty here, because the symbol's colour depends on whether the card is selected.
        // refresh() fills it in, and does so again at each change.
        auto *symbol = new QLabel(card);
        m_sidebarSymbols.append(symbol);
        stack->addWidget(symbol, 0, Qt::AlignHCenter);
        stack->addWidget(
            SheetParts::label(shown ? tr("Show") : tr("Hide"), TextStyle::callout, QFont::DemiBold, false, card), 0,
            Qt::AlignHCenter);
        auto *detail = SheetParts::label(shown ? tr("Keep the sidebar visible") : tr("Use the full window width"),
            TextStyle::caption2, QFont::Normal, true, card);
        detail->setAlignment(Qt::AlignHCenter);
        stack->addWidget(detail, 0, Qt::AlignHCenter);
        stack->addWidget(card->mark(), 0, Qt::AlignHCenter);
        stack->addStretch(1);
        // The setting holds the mode's raw value, not the enum, so refresh() compares raw values
        // too. A stored value that matches no mode leaves both cards unselected.
        connect(card, &QAbstractButton::clicked, this,
            [this, mode] { m_settings.setValue(Key::SidebarVisibilityMode, SidebarVisibilityModes::rawValue(mode)); });
        layout->addWidget(card, 1);
        m_sidebarCards.append(card);
    }
    return row;
}

// Builds a row of symbol, texts and switch, and ties the switch to the key. The switch's state is
// not set here but in refresh(). With `small` the title uses the body style in place of the
// headline, as in the glass card.
QWidget *AppearancePage::switchRow(const QString &symbol, const QColor &color, const QString &title,
    const QString &detail, const QString &switchName, AppearanceSettings::Key key, QWidget *parent, bool small)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(SettingsParts::symbol(symbol, 22, color, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(small ? SheetParts::label(title, TextStyle::body, QFont::DemiBold, false, row)
                           : SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, row));
    texts->addWidget(SettingsParts::note(detail, row));
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    QCheckBox *box = SettingsParts::toggle(switchName, row);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setValue(key, on); });
    layout->addWidget(box);
    // One switch per key: a second row with the same key would take the first one's place in the
    // hash, and refresh() would no longer update the first.
    m_toggles.insert(key, box);
    return row;
}

// The counterpart of switchRow() for a number between `minimum` and `maximum`. The slider sits
// under the texts, in the same column, and the percentage stands to the right of both.
QWidget *AppearancePage::sliderRow(const QString &symbol, const QColor &color, const QString &title,
    const QString &detail, const QString &sliderName, AppearanceSettings::Key key, double minimum, double maximum,
    const QColor &tint, int spacing, QWidget *parent, bool small)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(SettingsParts::symbol(symbol, 22, color, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(spacing);
    texts->addWidget(small ? SheetParts::label(title, TextStyle::body, QFont::DemiBold, false, row)
                           : SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, row));
    texts->addWidget(SettingsParts::note(detail, row));
    auto *slider = new FractionSlider(minimum, maximum, 0.01, row);
    slider->setAccessibleName(sliderName);
    // The tint is put on the slider's own copy of the palette, under the Highlight role, so no
    // other widget is recoloured.
    if (tint.isValid()) {
        QPalette palette = slider->palette();
        palette.setColor(QPalette::Highlight, tint);
        slider->setPalette(palette);
    }
    connect(
        slider, &FractionSlider::fractionChanged, this, [this, key](double value) { m_settings.setValue(key, value); });
    texts->addWidget(slider);
    layout->addLayout(texts, 1);
    auto *percent = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, row);
    // A fixed width with right alignment keeps the slider's length steady while the number beside
    // it gains or loses a digit.
    percent->setFixedWidth(34);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(percent);
    // Slider and label are stored under the same key, and refresh() relies on this: it walks the
    // sliders and fetches each label without a check.
    m_sliders.insert(key, slider);
    m_percentages.insert(key, percent);
    return row;
}

// Gives a row a card of its own. The page owns the card and the card owns the row, so a row made
// without a parent must pass through here or it would have no owner.
SettingsCard *AppearancePage::inCard(QWidget *row)
{
    auto *card = new SettingsCard(this);
    row->setParent(card);
    card->content()->addWidget(row);
    return card;
}

// Brings the whole page in line with the theme manager and the settings. It reads every value
// again rather than working out what changed, so it can be called at any time after construction.
void AppearancePage::refresh()
{
    const AppTheme theme = m_theme.theme();
    for (AppTheme each : AppThemes::allCases)
        m_themeCards[int(each)]->setSelected(each == theme);
    // The glass options are shown for the Glass theme only. A hidden card leaves no gap in the
    // layout.
    m_glassCard->setVisible(theme == AppTheme::Glass);

    const QString sidebar = m_settings.sidebarVisibilityModeRawValue();
    for (SidebarVisibilityMode mode : SidebarVisibilityModes::allCases) {
        const bool selected = sidebar == SidebarVisibilityModes::rawValue(mode);
        m_sidebarCards[int(mode)]->setSelected(selected);
        ThemedTints::symbol(*m_sidebarSymbols[int(mode)], sidebarSymbol(mode), 23,
            selected ? ThemedTints::SymbolColor(ColorPalette::blue)
                     : ThemedTints::SymbolColor(QPalette::PlaceholderText));
    }

    for (auto it = m_toggles.cbegin(); it != m_toggles.cend(); ++it) {
        // setChecked() emits toggled() when the state changes, and that would write the value just
        // read back into the settings. The blocker lasts for one pass of the loop, so a click by
        // the user is still reported.
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(m_settings.value(it.key()).toBool());
    }
    for (auto it = m_sliders.cbegin(); it != m_sliders.cend(); ++it) {
        const double value = m_settings.value(it.key()).toDouble();
        it.value()->setFraction(value);
        m_percentages.value(it.key())->setText(SettingsParts::percentText(value));
    }
}

#include "moc_AppearancePage.cpp"
