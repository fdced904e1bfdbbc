#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

// The answer to names that already exist at a destination.
enum class FileConflictPolicy { replace, keepBoth, skip };

// The question the file operations ask when names already exist at a transfer's destination.
struct FileConflictPrompt {
    QUuid id; // new for every prompt
    QStringList names; // the names that already exist
    QUrl destination; // the destination folder

    // The first three names joined with ", ", then how many more there are.
    QString namesText() const;
    QString message() const;

    bool operator==(const FileConflictPrompt &) const = default;
};
