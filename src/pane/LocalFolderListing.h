#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One level of a local folder read into `FileItem`s, in the order the file system returns the
// entries. Exactly one of the two carries information: the items, or the error text of a
// folder that could not be read (then no items).
struct LocalFolderListing {
    QList<FileItem> items;
    std::optional<QString> errorText;

    // Reads `folder` (an absolute path). Hidden entries (names beginning with ".") are left out
    // unless `includeHidden`. Blocking: one fstatat per entry, plus one extended-attribute probe
    // and, for links, the link's resolution; run it off the GUI thread. `shouldStop`, asked
    // every few hundred entries, ends the read early; the partial result is then meaningless.
    static LocalFolderListing read(
        const QString &folder, bool includeHidden, const std::function<bool()> &shouldStop = {});
};
