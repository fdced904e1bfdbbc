#pragma once

#include <QFont>

// The design's named text sizes, relative to the application font so that they follow the
// desktop's font setting: body is the application font itself.
enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

namespace TextStyles {

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);

} // namespace TextStyles
