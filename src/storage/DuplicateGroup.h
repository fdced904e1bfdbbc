#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Files of one content. `files` holds every path, hard links to one file included, in plain
// order of their path texts (so "B.txt" comes before "a.txt"); `distinctFiles` counts the files on
// the disk, a file with several links once.
struct DuplicateGroup {
    QString id; // the SHA-256 of the content, 64 lower-case hex digits
    QList<QUrl> files;
    qint64 size = 0;
    qsizetype distinctFiles = 0;

    // What keeping one copy frees: removing a link to a file that stays frees nothing.
    qint64 reclaimableBytes() const { return distinctFiles > 0 ? size * qint64(distinctFiles - 1) : 0; }

    friend bool operator==(const DuplicateGroup &, const DuplicateGroup &) = default;
};
