#pragma once

#include <QLocale>
#include <QObject>

#include <array>
#include <optional>

class CorvalentAppDelegate;
class QCoreApplication;

enum class AppLanguage { System, En, Ms };

namespace AppLanguages {

inline constexpr std::array<AppLanguage, 3> allCases { AppLanguage::System, AppLanguage::En, AppLanguage::Ms };

QString rawValue(AppLanguage language);
// Exactly "system", "en" or "ms"; anything else: none.
std::optional<AppLanguage> fromRawValue(const QString &text);
// The pickers' row texts: "System Default", "English", "Bahasa Melayu".
QString pickerTitle(AppLanguage language);

} // namespace AppLanguages

// Owns the interface language choice ("appLanguage") and the preferred-languages list
// ("AppleLanguages") that decides the language of the next process. The running process keeps the
// interface language it started with; only `locale` (and the About window) follow a change at once.
class LanguageManager : public QObject {
    Q_OBJECT
public:
    // Reads "appLanguage" (absent or unknown: `System`) and applies it.
    explicit LanguageManager(CorvalentAppDelegate *delegate = nullptr, QObject *parent = nullptr);

    static LanguageManager &shared();

    AppLanguage language() const { return m_language; }
    // Publishes, stores and applies the language, also when it is the current one.
    void setLanguage(AppLanguage language);

    // Rewrites "AppleLanguages": removed for `System`, ["en"] or ["ms"] otherwise.
    void applyLanguage();

    // The locale for formatting: "en", "ms", or the desktop's for `System`.
    QLocale locale() const;

    // Makes a language change complete: applies it, then quits through the orderly path; the new
    // instance is started by the delegate only after this one has released its single-instance lock.
    void applyAndRelaunch();

    // The interface language this process starts with ("en" or "ms"), from "AppleLanguages",
    // else from the desktop's preferred languages; English for any other language.
    static QString startupInterfaceLanguage();
    // The rule behind it: the first of `preferred`, else of `desktopLanguages`, that is Malay or
    // English ("ms-MY" counts as Malay); English when none is.
    static QString interfaceLanguageFor(const QStringList &preferred, const QStringList &desktopLanguages);

    // Loads the embedded table of the start-up language (Malay, or English's plural forms). Call
    // once at start, after the shared manager exists and before any window is built.
    static void installInterfaceTranslator(QCoreApplication &application);
    // Loads the embedded table of `language` ("en" or "ms"): English has only the singular and
    // plural forms of the counted texts ("1 changed line", "3 changed lines").
    static void installTranslator(QCoreApplication &application, const QString &language);

Q_SIGNALS:
    void languageChanged(AppLanguage language);

private:
    CorvalentAppDelegate *m_delegate;
    AppLanguage m_language = AppLanguage::System;
};
