#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// What a pane publishes when Secure Delete is asked for: the confirmation for exactly `targets`,
// or, with a `refusal`, why it cannot run on them.
struct SecureDeleteRequest {
    QUuid id;
    QSet<QUrl> targets;
    std::optional<QString> refusal;

    bool operator==(const SecureDeleteRequest &) const = default;
};
