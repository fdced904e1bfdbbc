#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// A tab's two folders and its layout under a name. The folders are absolute URL texts: a local
// folder as a "file://" text, a server folder as its "sftp://" address (never with a password).
struct SavedWorkspace {
    QUuid id;
    QString name;
    QString leftPath;
    QString rightPath;
    bool dualPane = true;
    QDateTime createdAt;

    // The stored form, compact, its keys in this order: "id" (upper-case UUID text), "name",
    // "leftPath", "rightPath", "dualPane" and "createdAt" in seconds since 2001-01-01 00:00:00 UTC.
    QByteArray toJson() const;
    // None when a key is missing or of another type, or the id is no UUID.
    static std::optional<SavedWorkspace> fromJson(const QJsonValue &value);

    friend bool operator==(const SavedWorkspace &, const SavedWorkspace &) = default;
};
