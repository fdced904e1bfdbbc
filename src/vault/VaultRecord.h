#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class QJsonObject;
class QJsonValue;

// One vault the user created: an encrypted folder (gocryptfs) at `imagePath`, named after the
// vault with ".vault" appended. `usesKeychainUnlock` tells that its password was saved in the
// system keyring when it was created; it never changes afterwards.
struct VaultRecord {
    QUuid id;
    QString name;
    QString imagePath;
    QDateTime createdAt; // UTC
    bool usesKeychainUnlock = false;

    bool operator==(const VaultRecord &) const = default;

    // The id as stored and as the keyring's account: 36 characters, upper case.
    QString idText() const;

    // The stored JSON form: exactly the five members; the date in seconds since 2001-01-01 UTC.
    QJsonObject toJson() const;
    // None when a member is missing or of the wrong type, or the id is no UUID.
    static std::optional<VaultRecord> fromJson(const QJsonValue &value);
};
