#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QUuid>

// Where the items of a delete command live: local items go to the Trash, SFTP items are deleted.
enum class DeleteLocation { local, sftp };

// The question before items are moved to the Trash or deleted from a server.
struct DeleteConfirmation {
    QUuid id;
    QList<FileItem> targets;
    DeleteLocation location = DeleteLocation::local;

    QString title() const;
    QString confirmButtonTitle() const;
    // The explanation, a blank line, then the targets as a bullet list.
    QString message() const;

    bool operator==(const DeleteConfirmation &) const = default;
};
