#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QUuid>

// The question before applications (AppImage files) are moved to the Trash.
struct AppUninstallConfirmation {
    QUuid id;
    QList<FileItem> targets;

    QString title() const;
    QString confirmButtonTitle() const;
    // What uninstalling does and keeps, a blank line, then the applications as a bullet list.
    QString message() const;

    bool operator==(const AppUninstallConfirmation &) const = default;
};
