#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The colour tags a file or folder can carry.
enum class FileTag { work, important, toSend, personal };

namespace FileTags {

const QList<FileTag> &allCases();
QString rawValue(FileTag tag);
// The tag whose raw value is exactly `raw` (case-sensitive); none for any other text.
std::optional<FileTag> fromRawValue(const QString &raw);
QString title(FileTag tag);
QColor color(FileTag tag);

} // namespace FileTags
