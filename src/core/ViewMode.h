#pragma once

#include <QString>
#include <optional>

// How a pane shows its folder. Stored by its raw text in the session file.
enum class ViewMode { list, icons, gallery, columns };

QString viewModeRawValue(ViewMode mode);

// The mode named by `raw`; none for any other text.
std::optional<ViewMode> viewModeFromRawValue(const QString &raw);
