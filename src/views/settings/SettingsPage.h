#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The pages of the settings window, in the order of its page list.
enum class SettingsPage { appearance, background, shortcuts, updates, language, privacy };

namespace SettingsPages {

inline constexpr std::array<SettingsPage, 6> allCases { SettingsPage::appearance, SettingsPage::background,
    SettingsPage::shortcuts, SettingsPage::updates, SettingsPage::language, SettingsPage::privacy };

QString rawValue(SettingsPage page);
std::optional<SettingsPage> fromRawValue(const QString &text);
// Translated.
QString title(SettingsPage page);
QString subtitle(SettingsPage page);
QString systemImage(SettingsPage page);
QColor color(SettingsPage page);

} // namespace SettingsPages
