/*
 * Gives each settings page its untranslated key, its translated title and subtitle, its symbol
 * name and its accent colour. The lookups are switches over the enum and hold no state, so they
 * can be called in any order. Reading a key back relies on the same switch that writes it. A new
 * page needs a case in each switch and an entry in the list of cases the reverse lookup searches.
 */
#include "views/settings/SettingsPage.h"

#include "app/ColorPalette.h"
#include "app/RawValues.h"

#include <QCoreApplication>

namespace SettingsPages {

// These words are separate from the titles and not translated, so a key means the same page in any
// language. Text written with an old word no longer matches once the word is changed here.
QString rawValue(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return QStringLiteral("appearance");
    case SettingsPage::background:
        return QStringLiteral("background");
    case SettingsPage::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPage::updates:
        return QStringLiteral("updates");
    case SettingsPage::language:
        return QStringLiteral("language");
    case SettingsPage::privacy:
        return QStringLiteral("privacy");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. With no default
    // case, the compiler can warn about a page left unhandled.
    return {};
}

// Takes `rawValue` itself as the function to compare by, so no second table has to be kept in
// step.
std::optional<SettingsPage> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

// Translated at the moment of the call, so text already on screen changes only when the caller
// asks again. The English source is part of the lookup key: rewording it loses its translations.
QString title(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return QCoreApplication::translate("SettingsPage", "Appearance");
    case SettingsPage::background:
        return QCoreApplication::translate("SettingsPage", "Background");
    case SettingsPage::shortcuts:
        return QCoreApplication::translate("SettingsPage", "Keyboard Shortcuts");
    case SettingsPage::updates:
        return QCoreApplication::translate("SettingsPage", "Software Update");
    case SettingsPage::language:
        return QCoreApplication::translate("SettingsPage", "Language");
    case SettingsPage::privacy:
        return QCoreApplication::translate("SettingsPage", "Privacy & Access");
    }
    return {};
}

QString subtitle(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return QCoreApplication::translate("SettingsPage", "Choose how Corvalent looks and follows the system.");
    case SettingsPage::background:
        return QCoreApplication::translate(
            "SettingsPage", "Use Vivazo or make Corvalent personal with your own images.");
    case SettingsPage::shortcuts:
        return QCoreApplication::translate("SettingsPage", "Assign shortcuts to the file actions you use most.");
    case SettingsPage::updates:
        return QCoreApplication::translate(
            "SettingsPage", "Learn of new Corvalent releases through a secure connection.");
    case SettingsPage::language:
        return QCoreApplication::translate("SettingsPage", "Choose the language used throughout the application.");
    case SettingsPage::privacy:
        return QCoreApplication::translate(
            "SettingsPage", "Manage the permissions Corvalent needs to access your files.");
    }
    return {};
}

QString systemImage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return QStringLiteral("paintpalette.fill");
    case SettingsPage::background:
        return QStringLiteral("photo.on.rectangle.angled");
    case SettingsPage::shortcuts:
        return QStringLiteral("keyboard.fill");
    case SettingsPage::updates:
        return QStringLiteral("arrow.triangle.2.circlepath.circle.fill");
    case SettingsPage::language:
        return QStringLiteral("globe");
    case SettingsPage::privacy:
        return QStringLiteral("hand.raised.fill");
    }
    return {};
}

QColor color(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return ColorPalette::purple;
    case SettingsPage::background:
        return ColorPalette::teal;
    case SettingsPage::shortcuts:
        return ColorPalette::amber;
    case SettingsPage::updates:
        return ColorPalette::cyan;
    case SettingsPage::language:
        return ColorPalette::blue;
    case SettingsPage::privacy:
        return ColorPalette::green;
    }
    // A default QColor is invalid, which `isValid()` tells apart from a real colour.
    return {};
}

} // namespace SettingsPages
