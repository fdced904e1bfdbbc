#pragma once

#include <QString>

#include <array>
#include <optional>

// The case of `cases` whose raw value is exactly `text` (case-sensitive, no trimming), or none.
template<typename Enum, std::size_t N>
std::optional<Enum> caseForRawValue(const std::array<Enum, N> &cases, QString (*rawValue)(Enum), const QString &text)
{
    for (Enum value : cases) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}
