/*
 * Holds the fixed data of the colour tags in one table and answers lookups from it. Going from a
 * tag to its text or colour is an index by enum value, while going from saved text to a tag is a
 * search through the rows.
 */
#include "core/FileTag.h"

#include <QCoreApplication>

#include <array>

namespace {

struct TagInfo {
    FileTag tag;
    const char *raw;
    const char *title;
    QRgb rgb;
};

// Rows must follow the order of the FileTag enumerators, since info() uses the enum value as the
// index. FileTagStore saves `raw`, so changing one would leave existing entries without a tag.
constexpr std::array<TagInfo, 4> tagTable { {
    { FileTag::work, "work", QT_TRANSLATE_NOOP("FileTag", "Work"), qRgb(31, 139, 255) },
    { FileTag::important, "important", QT_TRANSLATE_NOOP("FileTag", "Important"), qRgb(255, 75, 111) },
    { FileTag::toSend, "toSend", QT_TRANSLATE_NOOP("FileTag", "To Send"), qRgb(255, 184, 53) },
    { FileTag::personal, "personal", QT_TRANSLATE_NOOP("FileTag", "Personal"), qRgb(151, 71, 255) },
} };

const TagInfo &info(FileTag tag)
{
    return tagTable[static_cast<size_t>(tag)];
}

} // namespace

namespace FileTags {

const QList<FileTag> &allCases()
{
    // A list apart from tagTable: a new tag has to be added to both.
    static const QList<FileTag> cases { FileTag::work, FileTag::important, FileTag::toSend, FileTag::personal };
    return cases;
}

QString rawValue(FileTag tag)
{
    return QString::fromLatin1(info(tag).raw);
}

std::optional<FileTag> fromRawValue(const QString &raw)
{
    for (const TagInfo &entry : tagTable) {
        if (raw == QLatin1String(entry.raw))
            return entry.tag;
    }
    return std::nullopt;
}

QString title(FileTag tag)
{
    // The context must match the one in the table's QT_TRANSLATE_NOOP marks, or no translation is
    // found.
    return QCoreApplication::translate("FileTag", info(tag).title);
}

QColor color(FileTag tag)
{
    return QColor::fromRgb(info(tag).rgb);
}

} // namespace FileTags
