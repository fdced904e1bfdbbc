#pragma once

#include "core/FileItem.h"
#include "core/SuspiciousFileAssessment.h"

#include <QString>
#include <QUuid>

#include <optional>

// The question before a flagged item is opened, carrying what the user asked for and why it was
// flagged, so that confirming opens exactly that without judging the item again.
struct SuspiciousFileOpenPrompt {
    QUuid id;
    FileItem item;
    std::optional<QString> appID; // desktop-file id of the chosen application; none for the default
    SuspiciousFileAssessment assessment;

    QString title() const;
    // Names the item and lists the reasons in one line.
    QString message() const;

    bool operator==(const SuspiciousFileOpenPrompt &) const = default;
};
