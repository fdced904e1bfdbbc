/*
 * Drives the settings window and its pages with clicks, keys and slider steps, and checks the
 * result in up to three places: the widget, the manager or settings object behind it, and the
 * stored value read back through a new Settings::open(). Tests of the whole sheet register its
 * presenter and the pane views, build and show a main window, and then open the sheet through it.
 * The others build a page or the settings view directly over the fixture's objects. The percentage
 * table needs no fixture.
 */
#include "SettingsFixture.h"

#include "app/AboutInfo.h"
#include "app/ThemeManager.h"
#include "platform/Settings.h"
#include "views/settings/AppearancePage.h"
#include "views/settings/LanguagePage.h"
#include "views/settings/PrivacyPage.h"
#include "views/settings/SettingsParts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <limits>

using Key = AppearanceSettings::Key;

// Opens the sheet three times over one window and closes it in turn with Done, the close button
// and Return. The first round ends on Language, so the second opening shows that the last page is
// not remembered.
TEST_F(SettingsFixture, TheWindowOpensOnAppearanceEveryTimeAndClosesByEitherButtonOrReturn)
{
    // The presenter has to be registered before the window can open the sheet, and again in each
    // test, because the fixture's destructor clears it.
    ProfessionalSettingsView::registerWithWindow();
    registerRecordingPaneViews();
    auto window = makeWindow();
    window->show();

    ProfessionalSettingsView *view = openSettings(*window);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->page(), SettingsPage::appearance);
    EXPECT_TRUE(view->pageButton(SettingsPage::appearance)->isChecked());
    EXPECT_EQ(view->titleLabel()->text(), "Appearance");
    EXPECT_EQ(view->subtitleLabel()->text(), "Choose how Corvalent looks and follows the system.");
    EXPECT_EQ(view->size(), QSize(780, 640));
    EXPECT_EQ(view->closeButton()->toolTip(), "Close Settings");

    view->pageButton(SettingsPage::updates)->click();
    EXPECT_EQ(view->subtitleLabel()->text(), "Learn of new Corvalent releases through a secure connection.")
        << "Linux builds carry no signature to check";
    view->pageButton(SettingsPage::language)->click();
    EXPECT_EQ(view->titleLabel()->text(), "Language");
    EXPECT_TRUE(view->pageContent()->findChild<LanguagePage *>());
    view->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !window->sheets().presented(); }));
    EXPECT_FALSE(window->showSettings());

    view = openSettings(*window);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->page(), SettingsPage::appearance) << "a new presentation starts on Appearance";
    EXPECT_TRUE(view->pageContent()->findChild<AppearancePage *>());
    view->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !window->sheets().presented(); }));

    // Return where nothing takes it (a slider) reaches "Done".
    view = openSettings(*window);
    ASSERT_TRUE(view);
    auto *page = view->pageContent()->findChild<AppearancePage *>();
    // The key goes to the slider itself, which leaves Return unhandled, so the event passes up to
    // the window and its Done button.
    QTest::keyClick(page->slider(Key::ActiveTabGlowOpacity), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !window->sheets().presented(); }));
    EXPECT_FALSE(window->showSettings());
}

TEST_F(SettingsFixture, TheFooterNamesTheBuildsVersion)
{
    ProfessionalSettingsView view(services());
    // Taken from the build and not written out here, so a new release does not break the test.
    // Without a version appVersion() answers "0.2".
    const QString version = ProfessionalSettingsView::appVersion(AboutInfo::fromBuild().shortVersion);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(view.versionLabel()->text(), "Corvalent " + version);
    EXPECT_EQ(ProfessionalSettingsView::appVersion(std::nullopt), "0.2");
    EXPECT_EQ(ProfessionalSettingsView::appVersion(QStringLiteral("1.4")), "1.4");
}

TEST_F(SettingsFixture, ResetToVivazoShowsOnlyOnBackgroundWithACustomImage)
{
    ProfessionalSettingsView view(services());
    view.show();
    // Setting the mode is enough for the button; no picture is loaded. The view was shown first,
    // since isVisible() is false for a child of a hidden window.
    background.setMode(CorvalentBackgroundMode::CustomImage);
    EXPECT_FALSE(view.resetBackgroundButton()->isVisible()) << "not on Appearance";
    view.setPage(SettingsPage::background);
    EXPECT_TRUE(view.resetBackgroundButton()->isVisible());
    view.resetBackgroundButton()->click();
    EXPECT_EQ(background.mode(), CorvalentBackgroundMode::Aurora);
    EXPECT_EQ(Settings::open().value("backgroundMode").toString(), "aurora");
    EXPECT_FALSE(view.resetBackgroundButton()->isVisible()) << "gone as soon as the image is";
}

TEST_F(SettingsFixture, TurningTheCommandBarOffRemovesItFromTheWindowAtOnce)
{
    ProfessionalSettingsView::registerWithWindow();
    registerRecordingPaneViews();
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(window->commandBarShown());

    ProfessionalSettingsView *view = openSettings(*window);
    ASSERT_TRUE(view);
    auto *page = view->pageContent()->findChild<AppearancePage *>();
    QCheckBox *commandBar = page->toggle(Key::CommandBarVisible);
    EXPECT_EQ(commandBar->accessibleName(), "Show command bar");
    ASSERT_TRUE(commandBar->isChecked());
    // The sheet stays open during the click, and the main window is checked without waiting: the
    // change has to arrive within the click itself.
    commandBar->click();
    EXPECT_FALSE(window->commandBarShown());
    EXPECT_FALSE(Settings::open().value("commandBarVisible").toBool());
    commandBar->click();
    EXPECT_TRUE(window->commandBarShown());
}

TEST_F(SettingsFixture, AppearanceInAFreshHome)
{
    AppearancePage page(theme, settings);
    page.show();
    EXPECT_TRUE(page.themeCard(AppTheme::Auto)->isSelected());
    EXPECT_EQ(page.themeCard(AppTheme::Auto)->accessibleName(), "Auto (Follow System)");
    for (AppTheme other : { AppTheme::Light, AppTheme::Dark, AppTheme::Glass })
        EXPECT_FALSE(page.themeCard(other)->isSelected());
    // The glass card goes with the Glass theme, and the theme is still Auto. The check means
    // something because the page itself has been shown.
    EXPECT_FALSE(page.glassCard()->isVisible());
    EXPECT_EQ(page.percentage(Key::GlassEffectIntensity)->text(), "85%");
    EXPECT_EQ(page.percentage(Key::ActiveTabGlowOpacity)->text(), "10%");
    EXPECT_EQ(page.percentage(Key::SelectionHighlightOpacity)->text(), "40%");
    for (Key on : { Key::CommandBarVisible, Key::FolderHoverPreviewsEnabled, Key::TabAccentColorsEnabled })
        EXPECT_TRUE(page.toggle(on)->isChecked()) << AppearanceSettings::keyName(on).toStdString();
    for (Key off : { Key::GlassBackgroundClear, Key::FolderContentPreviewsEnabled })
        EXPECT_FALSE(page.toggle(off)->isChecked()) << AppearanceSettings::keyName(off).toStdString();
    EXPECT_TRUE(page.sidebarCard(SidebarVisibilityMode::Shown)->isSelected());
    EXPECT_FALSE(page.sidebarCard(SidebarVisibilityMode::Hidden)->isSelected());

    page.themeCard(AppTheme::Glass)->click();
    EXPECT_EQ(theme.theme(), AppTheme::Glass);
    EXPECT_EQ(Settings::open().value("appTheme").toString(), "glass");
    EXPECT_TRUE(page.glassCard()->isVisible());
    EXPECT_TRUE(page.themeCard(AppTheme::Glass)->isSelected());
    EXPECT_FALSE(page.themeCard(AppTheme::Auto)->isSelected());

    page.toggle(Key::GlassBackgroundClear)->click();
    EXPECT_TRUE(settings.glassBackgroundClear());
    page.themeCard(AppTheme::Dark)->click();
    EXPECT_FALSE(page.glassCard()->isVisible());
    EXPECT_TRUE(settings.glassBackgroundClear()) << "hidden, its settings keep their values";
}

TEST_F(SettingsFixture, SlidersStoreHundredthsWithinTheirRanges)
{
    AppearancePage page(theme, settings);
    FractionSlider *contrast = page.slider(Key::SelectionHighlightOpacity);
    // Moving to the slider's own ends tests the range without naming its integer steps: 18% to 75%
    // here, and at most 30% for the glow below.
    contrast->setValue(contrast->minimum());
    EXPECT_DOUBLE_EQ(settings.value(Key::SelectionHighlightOpacity).toDouble(), 0.18);
    EXPECT_EQ(page.percentage(Key::SelectionHighlightOpacity)->text(), "18%");
    contrast->setValue(contrast->maximum());
    EXPECT_DOUBLE_EQ(settings.value(Key::SelectionHighlightOpacity).toDouble(), 0.75);
    FractionSlider *glow = page.slider(Key::ActiveTabGlowOpacity);
    glow->setValue(glow->maximum());
    EXPECT_DOUBLE_EQ(settings.activeTabGlowOpacity(), 0.3);
    // One step is a hundredth, so 0.30 becomes 0.29. That value is hard for the label: 0.29 * 100
    // is 28.999999999999996 in a double, and plain truncation would show 28%.
    glow->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_DOUBLE_EQ(settings.activeTabGlowOpacity(), 0.29);
    EXPECT_EQ(page.percentage(Key::ActiveTabGlowOpacity)->text(), "29%");
}

TEST(SettingsPercentages, TruncateToWholePerCentAndNeverStop)
{
    const struct {
        double fraction;
        const char *text;
    } cases[] = {
        { 0.999, "99%" },
        { 0.85, "85%" },
        { 0.29, "29%" },
        { 0.0, "0%" },
        { 1.0, "100%" },
        { -0.015, "-1%" },
        { std::numeric_limits<double>::quiet_NaN(), "—%" },
        { std::numeric_limits<double>::infinity(), "—%" },
        { 1e300, "—%" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsParts::percentText(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
}

TEST_F(SettingsFixture, AStoredFractionShowsTruncated)
{
    // Stored before the page is built, this value tests the first reading. The NaN further down
    // arrives while the page is alive and tests that its label follows the settings.
    settings.setValue(Key::GlassEffectIntensity, 0.999);
    theme.setTheme(AppTheme::Glass);
    AppearancePage page(theme, settings);
    EXPECT_EQ(page.percentage(Key::GlassEffectIntensity)->text(), "99%");
    settings.setValue(Key::GlassEffectIntensity, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(page.percentage(Key::GlassEffectIntensity)->text(), "—%");
}

TEST_F(SettingsFixture, AnUnknownSidebarValueSelectsNoCardUntilOneIsPressed)
{
    // The raw string names neither mode, and the page shows that as no selection instead of
    // falling back to a default card. A click then writes a known value over it.
    settings.setValue(Key::SidebarVisibilityMode, QStringLiteral("floating"));
    AppearancePage page(theme, settings);
    EXPECT_FALSE(page.sidebarCard(SidebarVisibilityMode::Shown)->isSelected());
    EXPECT_FALSE(page.sidebarCard(SidebarVisibilityMode::Hidden)->isSelected());
    page.sidebarCard(SidebarVisibilityMode::Hidden)->click();
    EXPECT_EQ(Settings::open().value("sidebarVisibilityMode").toString(), "hidden");
    EXPECT_TRUE(page.sidebarCard(SidebarVisibilityMode::Hidden)->isSelected());
    EXPECT_FALSE(page.sidebarCard(SidebarVisibilityMode::Shown)->isSelected());
}

TEST_F(SettingsFixture, LanguageFollowsTheManagerAndAlwaysShowsTheRestartNotice)
{
    // With no stored key the page still has to select System. Picking System later stores the word
    // "system" and does not remove the key.
    ASSERT_FALSE(Settings::open().contains("appLanguage"));
    LanguagePage page(language);
    page.show();
    EXPECT_TRUE(page.segment(AppLanguage::System)->isChecked());
    EXPECT_EQ(page.segment(AppLanguage::System)->text(), "System Default");
    EXPECT_EQ(page.segment(AppLanguage::Ms)->text(), "Bahasa Melayu");
    EXPECT_TRUE(page.restartNotice()->isVisible());

    page.segment(AppLanguage::En)->click();
    EXPECT_EQ(language.language(), AppLanguage::En);
    EXPECT_EQ(Settings::open().value("appLanguage").toString(), "en");
    EXPECT_TRUE(page.segment(AppLanguage::En)->isChecked());
    EXPECT_TRUE(page.restartNotice()->isVisible());
    page.segment(AppLanguage::System)->click();
    EXPECT_EQ(Settings::open().value("appLanguage").toString(), "system");
    EXPECT_TRUE(page.restartNotice()->isVisible());

    // Set on the manager and not through a segment, so the segment can change only if the page
    // listens to the manager.
    language.setLanguage(AppLanguage::Ms);
    EXPECT_TRUE(page.segment(AppLanguage::Ms)->isChecked()) << "a change made elsewhere shows at once";
}

TEST_F(SettingsFixture, PrivacyKeepsFileAccessAndTheBackgroundNoteWithoutFullDiskAccess)
{
    PrivacyPage page;
    // The page is not shown here. shownTexts() still works because isVisibleTo() asks whether a
    // label would be visible if the page were.
    const QStringList texts = shownTexts(&page);
    EXPECT_TRUE(texts.contains("File access"));
    EXPECT_TRUE(texts.contains("Background images stay on this computer. Corvalent stores only the path of the "
                               "selected file or folder so it can restore your choice."));
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains("Full Disk Access") || text.contains("Mac")) << text.toStdString();
    EXPECT_TRUE(page.findChildren<QAbstractButton *>().isEmpty()) << "nothing to open on Linux";
}
