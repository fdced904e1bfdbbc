/*
 * Maps view modes to their stored text and back through one table, so both directions agree; text
 * must match exactly, including case, and a mode without an entry gives a null string.
 */
#include "core/ViewMode.h"

#include <array>

namespace {
constexpr std::array<std::pair<ViewMode, const char *>, 4> rawValues { {
    { ViewMode::list, "list" },
    { ViewMode::icons, "icons" },
    { ViewMode::gallery, "gallery" },
    { ViewMode::columns, "columns" },
} };
} // namespace

QString viewModeRawValue(ViewMode mode)
{
    for (const auto &[value, raw] : rawValues) {
        if (value == mode)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<ViewMode> viewModeFromRawValue(const QString &raw)
{
    for (const auto &[value, text] : rawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}
