/*
 * Keeps the chosen interface language in the settings and turns it into the translation table
 * loaded at start. `setLanguage` stores the choice and, through `applyLanguage`, derives the
 * preferred-languages list from it. At start `startupInterfaceLanguage` reads that list, not the
 * choice itself, and `installTranslator` loads the matching table.
 */
#include "app/LanguageManager.h"

#include "app/CorvalentAppDelegate.h"
#include "app/RawValues.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

const QString languageKey = QStringLiteral("appLanguage");
const QString preferredLanguagesKey = QStringLiteral("AppleLanguages");
QString tableOf(const QString &language)
{
    return QStringLiteral(":/i18n/corvalent_%1.qm").arg(language);
}

QString supportedLanguageOf(const QString &tag)
{
    // Keeps only the part before the first hyphen or underscore, in lower case: "en-GB" and
    // "en_GB" both give "en". A tag such as "fr-FR" ends in the empty string, which
    // `interfaceLanguageFor` skips as unsupported.
    const QString language = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (language == QLatin1String("ms") || language == QLatin1String("en"))
        return language;
    return {};
}

} // namespace

namespace AppLanguages {

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::System:
        return QStringLiteral("system");
    case AppLanguage::En:
        return QStringLiteral("en");
    case AppLanguage::Ms:
        return QStringLiteral("ms");
    }
    return {};
}

std::optional<AppLanguage> fromRawValue(const QString &text)
{
    return caseForRawValue(allCases, &rawValue, text);
}

QString pickerTitle(AppLanguage language)
{
    switch (language) {
    case AppLanguage::System:
        return QCoreApplication::translate("AppLanguage", "System Default");
    case AppLanguage::En:
        return QCoreApplication::translate("AppLanguage", "English");
    case AppLanguage::Ms:
        return QCoreApplication::translate("AppLanguage", "Bahasa Melayu");
    }
    return {};
}

} // namespace AppLanguages

LanguageManager::LanguageManager(CorvalentAppDelegate *delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
{
    m_language
        = AppLanguages::fromRawValue(Settings::open().value(languageKey).toString()).value_or(AppLanguage::System);
    // Rewriting the list here brings it back in line with the stored choice, so the manager has to
    // exist before the start-up language is read.
    applyLanguage();
}

LanguageManager &LanguageManager::shared()
{
    static LanguageManager *instance = new LanguageManager(&CorvalentAppDelegate::shared());
    return *instance;
}

void LanguageManager::setLanguage(AppLanguage language)
{
    m_language = language;
    // Listeners run before anything is stored: `language()` and `locale()` already give the new
    // value, while the settings still hold the old one.
    Q_EMIT languageChanged(language);
    Settings::open().setValue(languageKey, AppLanguages::rawValue(language));
    applyLanguage();
}

void LanguageManager::applyLanguage()
{
    Settings::Handle settings = Settings::open();
    // With the list gone, `interfaceLanguageFor` receives an empty `preferred` and goes by the
    // desktop's languages.
    if (m_language == AppLanguage::System)
        settings.remove(preferredLanguagesKey);
    else
        settings.setValue(preferredLanguagesKey, QStringList { AppLanguages::rawValue(m_language) });
}

QLocale LanguageManager::locale() const
{
    switch (m_language) {
    case AppLanguage::En:
        return QLocale(QStringLiteral("en"));
    case AppLanguage::Ms:
        return QLocale(QStringLiteral("ms"));
    case AppLanguage::System:
        break;
    }
    return QLocale::system();
}

void LanguageManager::applyAndRelaunch()
{
    applyLanguage();
    // A manager built without a delegate only rewrites the list and keeps running.
    if (m_delegate)
        m_delegate->quitAndRelaunch();
}

QString LanguageManager::startupInterfaceLanguage()
{
    return interfaceLanguageFor(
        Settings::open().value(preferredLanguagesKey).toStringList(), QLocale::system().uiLanguages());
}

QString LanguageManager::interfaceLanguageFor(const QStringList &preferred, const QStringList &desktopLanguages)
{
    // The desktop's languages count only when `preferred` is empty, not when it merely holds
    // nothing supported: ["fr"] on a desktop set to ["ms-MY"] gives "en", while an empty list
    // there gives "ms".
    for (const QString &tag : preferred.isEmpty() ? desktopLanguages : preferred) {
        const QString language = supportedLanguageOf(tag);
        if (!language.isEmpty())
            return language;
    }
    return QStringLiteral("en");
}

void LanguageManager::installInterfaceTranslator(QCoreApplication &application)
{
    installTranslator(application, startupInterfaceLanguage());
}

void LanguageManager::installTranslator(QCoreApplication &application, const QString &language)
{
    auto *translator = new QTranslator(&application);
    // `installTranslator` does not take ownership, so a loaded translator lives as a child of the
    // application. One whose table can't be loaded is deleted, and the texts stay as written in
    // the source.
    if (translator->load(tableOf(language)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

#include "moc_LanguageManager.cpp"
