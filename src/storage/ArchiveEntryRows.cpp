/*
 * Presents a list of archive entries to an item view as a read-only table. setEntries() swaps the
 * whole list inside a model reset, and data() works out each cell from its entry, column and role
 * when asked, so no cell state has to be kept in step with the list.
 */
#include "storage/ArchiveEntryRows.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "storage/StorageViewParts.h"
#include "views/window/TextStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

void ArchiveEntryRows::setEntries(QList<ArchiveEntry> entries)
{
    // The list may change only between these two calls: views drop their indexes and selection on
    // a reset, and would otherwise keep rows that are gone.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int ArchiveEntryRows::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ArchiveEntryRows::columnCount(const QModelIndex &parent) const
{
    // `columns` is the last enumerator, so it equals the number before it, 3; a new column belongs
    // ahead of it.
    return parent.isValid() ? 0 : Column::columns;
}

QVariant ArchiveEntryRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ArchiveEntry &entry = m_entries.at(index.row());
    // The unsafe mark is tested first, so an unsafe folder is rose, not gold.
    const QColor tint = entry.hasUnsafePath ? ColorPalette::rose
        : entry.isDirectory                 ? ColorPalette::gold
                                            : ColorPalette::blue;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == Column::name)
            return entry.name;
        if (index.column() == Column::warning)
            return entry.hasUnsafePath ? tr("Unsafe path") : QString();
        // Only the size column gets this far. A folder shows a dash instead of a size of 0.
        return entry.isDirectory ? QStringLiteral("—") : StorageViewParts::bytes(entry.uncompressedBytes);
    // Worked out from the palette in force whenever the view asks, so a theme switch repaints them.
    case Qt::DecorationRole:
        if (index.column() == Column::name) {
            return Symbols::icon(entry.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc"),
                ReadableColors::onSurfaces(tint, QGuiApplication::palette(), ReadableColors::symbolContrast));
        }
        if (index.column() == Column::warning && entry.hasUnsafePath) {
            return Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"),
                ReadableColors::onSurfaces(
                    ColorPalette::rose, QGuiApplication::palette(), ReadableColors::symbolContrast));
        }
        return {};
    case Qt::ForegroundRole:
        if (index.column() == Column::warning)
            return ReadableColors::onSurfaces(ColorPalette::rose, QGuiApplication::palette());
        if (index.column() == Column::size)
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        return {};
    case Qt::BackgroundRole:
        // No column test here, so the faint wash covers the entire row.
        if (entry.hasUnsafePath) {
            QColor wash = ColorPalette::rose;
            wash.setAlphaF(0.08f);
            return wash;
        }
        return {};
    case Qt::FontRole:
        if (index.column() == Column::name)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (index.column() == Column::size)
            return TextStyles::font(TextStyle::caption);
        return {};
    case Qt::TextAlignmentRole:
        // The role is read as a number, hence the cast from the flags type.
        if (index.column() == Column::size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}
