/*
 * Checks how the theme and language choices are read from the settings, applied to the running
 * application and written back. A manager takes the stored choice when it is constructed, so a
 * test writes its keys first, constructs the manager, then switches through setTheme or
 * setLanguage and reads back both the store and the application. The settings, the application
 * palette and the installed translators are shared by the tests of one process, so a test sets up
 * what it depends on instead of counting on a clean start. The remaining tests check palettes,
 * language picking and the embedded translation tables without a manager.
 */
#include "app/LanguageManager.h"
#include "app/MainMenuBar.h"
#include "app/ThemeManager.h"
#include "commands/CommandActions.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"
#include "support/TextContrast.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Opens the settings afresh on each call, so a test sees what a manager has written by then. An
// absent key comes back as an invalid QVariant.
QVariant stored(const QString &key)
{
    return Settings::open().value(key);
}

QColor applicationWindowColor()
{
    return QApplication::palette().color(QPalette::Window);
}

// A colour-scheme source that no portal feeds: tests set its preference by hand.
DesktopColorScheme &quietDesktop()
{
    // Attaching to a connection name that was never opened gives a disconnected bus. The object is
    // static because managers in several tests refer to it and it must outlive them; a test that
    // sets a preference makes its own source instead, so this one keeps its initial state.
    static DesktopColorScheme desktop(QDBusConnection(QStringLiteral("none")));
    return desktop;
}

} // namespace

// Matching is exact: "Dark" and " dark" both fall back to Auto, while "dark" gives Dark.
TEST(ThemeManager, StoredTextPicksTheThemeAndBadValuesStayUntilTheUserPicks)
{
    const struct {
        std::optional<QString> stored;
        AppTheme expected;
    } cases[] = {
        { std::nullopt, AppTheme::Auto },
        { QStringLiteral("Dark"), AppTheme::Auto },
        { QStringLiteral(""), AppTheme::Auto },
        { QStringLiteral(" dark"), AppTheme::Auto },
        { QStringLiteral("dark"), AppTheme::Dark },
        { QStringLiteral("glass"), AppTheme::Glass },
        { QStringLiteral("light"), AppTheme::Light },
    };
    for (const auto &c : cases) {
        // Clears what an earlier row or test left, or the row without a value would read that
        // instead.
        Settings::open().remove(QStringLiteral("appTheme"));
        if (c.stored)
            Settings::open().setValue(QStringLiteral("appTheme"), *c.stored);
        ThemeManager manager(quietDesktop());
        EXPECT_EQ(manager.theme(), c.expected) << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
        // Construction must not repair or fill in the store: a stored "Dark" is still "Dark"
        // afterwards and an absent key stays absent. Absence needs its own check because an
        // invalid variant also reads as an empty string in the next comparison.
        EXPECT_EQ(stored(QStringLiteral("appTheme")).isValid(), c.stored.has_value());
        EXPECT_EQ(stored(QStringLiteral("appTheme")).toString(), c.stored.value_or(QString()));
    }
}

TEST(ThemeManager, PickingAThemeStoresAndAppliesItEvenWhenUnchanged)
{
    Settings::open().setValue(QStringLiteral("appTheme"), QStringLiteral("dark"));
    ThemeManager manager(quietDesktop());
    // Palette and stored text are both put out of step with the manager, which already holds Dark.
    // They can only be right at the end if setTheme does its full work for an unchanged theme as
    // well.
    QApplication::setPalette(ThemeManager::lightPalette());
    Settings::open().setValue(QStringLiteral("appTheme"), QStringLiteral("tampered"));
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);

    manager.setTheme(AppTheme::Dark);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(QStringLiteral("appTheme")).toString(), QStringLiteral("dark"));
    EXPECT_EQ(applicationWindowColor(), ThemeManager::darkPalette().color(QPalette::Window));
}

TEST(ThemeManager, GlassLooksDarkAndLightLooksLight)
{
    ThemeManager manager(quietDesktop());
    manager.setTheme(AppTheme::Glass);
    EXPECT_TRUE(manager.isDark());
    EXPECT_EQ(applicationWindowColor(), ThemeManager::darkPalette().color(QPalette::Window));
    manager.setTheme(AppTheme::Light);
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(applicationWindowColor(), ThemeManager::lightPalette().color(QPalette::Window));
    // The comparisons above take their expected colours from the same two functions, so they would
    // still pass with the palettes swapped. Lightness runs from 0 to 255, and these two lines pin
    // which palette is which.
    EXPECT_GT(ThemeManager::lightPalette().color(QPalette::Window).lightness(), 128);
    EXPECT_LT(ThemeManager::darkPalette().color(QPalette::Window).lightness(), 128);
}

// Every text role of both themes on each background it is drawn on: 4.5:1 at least (WCAG AA).
// Secondary text (the placeholder role) is the status bars', captions' and hints' colour.
TEST(ThemeManager, EveryTextColourOfBothThemesReadsOnItsBackgrounds)
{
    const struct {
        QPalette::ColorRole text;
        // The arrays behind these lists live as long as pairs, because the rows are initialised in
        // place as aggregates. A list assigned later from a temporary would dangle.
        std::initializer_list<QPalette::ColorRole> backgrounds;
    } pairs[] = {
        { QPalette::WindowText, { QPalette::Window, QPalette::AlternateBase } },
        { QPalette::Text, { QPalette::Base, QPalette::AlternateBase, QPalette::Window } },
        { QPalette::ButtonText, { QPalette::Button } },
        { QPalette::ToolTipText, { QPalette::ToolTipBase } },
        { QPalette::HighlightedText, { QPalette::Highlight } },
        { QPalette::PlaceholderText,
            { QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase } },
        { QPalette::Link, { QPalette::Base, QPalette::Window } },
        { QPalette::LinkVisited, { QPalette::Base, QPalette::Window } },
    };
    // Turns role values into their names, so a failure reads like "dark: Link on Base".
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto &[name, palette] :
        { std::pair { "light", ThemeManager::lightPalette() }, std::pair { "dark", ThemeManager::darkPalette() } }) {
        for (const auto &pair : pairs) {
            for (QPalette::ColorRole background : pair.backgrounds) {
                EXPECT_GE(contrastRatio(palette.color(pair.text), palette.color(background)), 4.5)
                    << name << ": " << roles.valueToKey(pair.text) << " on " << roles.valueToKey(background);
            }
        }
    }
}

TEST(ThemeManager, AutoFollowsTheDesktopPreferenceAndElseTheStartPalette)
{
    // A source of its own, since this test changes the preference and the shared one would carry
    // that into other tests.
    DesktopColorScheme desktop(QDBusConnection(QStringLiteral("none")));
    // Taken before the manager exists, because an earlier test may have left either palette in
    // place. With Auto and no desktop preference, the window colour must be this one.
    const QPalette startPalette = QApplication::palette();
    ThemeManager manager(desktop);
    manager.setTheme(AppTheme::Auto);
    EXPECT_EQ(applicationWindowColor(), startPalette.color(QPalette::Window));

    // Created after Auto is chosen, so it counts only the change that the desktop preference
    // brings.
    QSignalSpy darkChanged(&manager, &ThemeManager::darkChanged);
    desktop.setPreference(DesktopColorScheme::Preference::Dark);
    EXPECT_TRUE(manager.isDark());
    EXPECT_EQ(applicationWindowColor(), ThemeManager::darkPalette().color(QPalette::Window));
    EXPECT_EQ(darkChanged.count(), 1);

    desktop.setPreference(DesktopColorScheme::Preference::Light);
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(applicationWindowColor(), ThemeManager::lightPalette().color(QPalette::Window));

    // A chosen theme is not overridden by the desktop.
    manager.setTheme(AppTheme::Dark);
    desktop.setPreference(DesktopColorScheme::Preference::Light);
    // The preference was already Light, so this is the step that really changes it under a chosen
    // theme.
    desktop.setPreference(DesktopColorScheme::Preference::None);
    EXPECT_TRUE(manager.isDark());
}

TEST(LanguageManager, StartReadsTheChoiceAndRewritesThePreferredList)
{
    const struct {
        std::optional<QString> stored;
        AppLanguage expected;
        QVariant preferred;
    } cases[] = {
        { std::nullopt, AppLanguage::System, QVariant() },
        { QStringLiteral("MS"), AppLanguage::System, QVariant() },
        { QStringLiteral("system"), AppLanguage::System, QVariant() },
        { QStringLiteral("en"), AppLanguage::En, QStringList { QStringLiteral("en") } },
        { QStringLiteral("ms"), AppLanguage::Ms, QStringList { QStringLiteral("ms") } },
    };
    for (const auto &c : cases) {
        Settings::Handle settings = Settings::open();
        settings.remove(QStringLiteral("appLanguage"));
        if (c.stored)
            settings.setValue(QStringLiteral("appLanguage"), *c.stored);
        // A list left by an earlier run must not survive a start with `system`.
        settings.setValue(QStringLiteral("AppleLanguages"), QStringList { QStringLiteral("ms") });
        LanguageManager manager;
        EXPECT_EQ(manager.language(), c.expected);
        EXPECT_EQ(stored(QStringLiteral("AppleLanguages")).toStringList(), c.preferred.toStringList());
        // An invalid variant and an empty list both convert to an empty string list. This tells a
        // removed key, expected for System, from one kept with an empty value.
        EXPECT_EQ(stored(QStringLiteral("AppleLanguages")).isValid(), c.preferred.isValid());
    }
}

TEST(LanguageManager, SwitchingStoresAtOnceAndOnlyTheLocaleFollowsInThisProcess)
{
    Settings::open().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    LanguageManager manager;
    // The manager comes first because its construction brings the preferred list in line with the
    // stored "en", so the translator is installed with English as the choice.
    LanguageManager::installInterfaceTranslator(*qApp);
    QSignalSpy changed(&manager, &LanguageManager::languageChanged);

    manager.setLanguage(AppLanguage::Ms);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(QStringLiteral("appLanguage")).toString(), QStringLiteral("ms"));
    EXPECT_EQ(stored(QStringLiteral("AppleLanguages")).toStringList(), QStringList { QStringLiteral("ms") });
    // Only the language part is compared, so a name with a territory such as ms_MY passes too.
    EXPECT_EQ(manager.locale().name().left(2), QStringLiteral("ms"));
    // The interface keeps the language this process started with; the next one starts in Malay.
    EXPECT_EQ(QCoreApplication::translate("Commands", "Quit Corvalent"), QStringLiteral("Quit Corvalent"));
    // Worked out anew from the settings, so it already gives the new choice while the translated
    // text above is still English.
    EXPECT_EQ(LanguageManager::startupInterfaceLanguage(), QStringLiteral("ms"));

    manager.setLanguage(AppLanguage::System);
    EXPECT_FALSE(stored(QStringLiteral("AppleLanguages")).isValid());
    EXPECT_EQ(manager.locale(), QLocale::system());
}

// A preferred list wins outright. Otherwise the first desktop entry in a supported language
// decides, whatever its territory or separator: "fr-FR", "ms" skips French and gives ms, while
// "en-GB", "ms" stops at en. With no match the answer is en.
TEST(LanguageManager, InterfaceLanguageComesFromThePreferredListElseTheDesktop)
{
    const QStringList none;
    const struct {
        QStringList preferred;
        QStringList desktop;
        const char *expected;
    } cases[] = {
        { { QStringLiteral("ms") }, { QStringLiteral("en-US") }, "ms" },
        { { QStringLiteral("en") }, { QStringLiteral("ms-MY") }, "en" },
        { none, { QStringLiteral("ms-MY"), QStringLiteral("en-GB") }, "ms" },
        { none, { QStringLiteral("ms_MY") }, "ms" },
        { none, { QStringLiteral("fr-FR"), QStringLiteral("ms") }, "ms" },
        { none, { QStringLiteral("en-GB"), QStringLiteral("ms") }, "en" },
        { none, { QStringLiteral("fr-FR"), QStringLiteral("de") }, "en" },
        { none, { QStringLiteral("C") }, "en" },
        { none, none, "en" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LanguageManager::interfaceLanguageFor(c.preferred, c.desktop), QLatin1String(c.expected))
            << c.preferred.join(QLatin1Char(',')).toStdString() << " / "
            << c.desktop.join(QLatin1Char(',')).toStdString();
    }
}

TEST(LanguageManager, AProcessStartedInMalayShowsMalayMenus)
{
    Settings::open().setValue(QStringLiteral("appLanguage"), QStringLiteral("ms"));
    LanguageManager manager;
    // Must precede the actions and the menu bar: installing a translator does not by itself change
    // text already set on existing actions.
    LanguageManager::installInterfaceTranslator(*qApp);
    QWidget window;
    CommandActions actions(TabsModel::shared(), window);
    QMenuBar *bar = MainMenuBar::create(actions, &window);
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    // Comparing whole lists checks the number and order of the menus along with their titles.
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("Corvalent"), QStringLiteral("Fail"), QStringLiteral("Sunting"),
            QStringLiteral("Operasi Fail"), QStringLiteral("Pergi"), QStringLiteral("Pelayan") }));
    EXPECT_EQ(bar->actions().constFirst()->menu()->actions().constFirst()->text(), QStringLiteral("Perihal Corvalent"));
}

// A counted text takes Qt's plural forms: English has a singular and a plural, Malay one form. The
// tables are the app's own, embedded, as a start in either language loads them.
TEST(LanguageManager, CountedTextsTakeTheirPluralFormsInEnglishAndMalay)
{
    const struct {
        const char *context;
        const char *source;
        int count;
        const char *english;
        const char *malay;
    } cases[] = {
        { "FileCompareTextView", "%n changed line(s)", 1, "1 changed line", "1 baris berubah" },
        { "FileCompareTextView", "%n changed line(s)", 3, "3 changed lines", "3 baris berubah" },
        { "SFTPFolderSyncRun", "Synced %n file(s)", 0, "Synced 0 files", "0 fail disegerakkan" },
        { "SFTPFolderSyncRun", "Synced %n file(s)", 1, "Synced 1 file", "1 fail disegerakkan" },
        { "SFTPDownloadJob", "Download %n item(s)", 2, "Download 2 items", "Muat turun 2 item" },
        { "RemoteExtractionJob", "Extracted %n archive(s)", 1, "Extracted 1 archive", "1 arkib diekstrak" },
    };
    // The number picks the expected column: 0 for English, 1 for Malay.
    for (const auto &[language, pick] : { std::pair { "en", 0 }, std::pair { "ms", 1 } }) {
        QTranslator table;
        ASSERT_TRUE(table.load(QStringLiteral(":/i18n/corvalent_%1.qm").arg(QLatin1String(language))));
        // Qt asks the most recently installed translator first, so this table takes precedence
        // over one that an earlier test left installed.
        QCoreApplication::installTranslator(&table);
        for (const auto &c : cases) {
            // The count both chooses the plural form and replaces %n: 0 takes the English plural,
            // "Synced 0 files". Were no installed table to have the entry, Qt would fill in the
            // source text and give "1 changed line(s)", which fails the comparison.
            EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, c.count).toStdString(),
                pick == 0 ? c.english : c.malay)
                << language << ": " << c.source << " " << c.count;
        }
        // Taken out before the next pass, so that English entries cannot stand in for ones the
        // Malay table lacks.
        QCoreApplication::removeTranslator(&table);
    }
}
