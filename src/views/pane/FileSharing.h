#pragma once

#include <QStringList>

#include <optional>

// Sharing files from a pane on the Linux desktop: the mail program that handles "mailto" through
// xdg-email, which takes the files as attachments.
namespace FileSharing {

// Starts /usr/bin/xdg-email with one "--attach" per path, in their order, as an argument list.
// Returns at once; the message for the pane when it could not start.
std::optional<QString> emailFiles(const QStringList &paths);

} // namespace FileSharing
