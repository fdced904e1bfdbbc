#pragma once

#include <QString>
#include <QUrl>

// How the stores and the session write a folder location as text: a local folder as its path, an
// SFTP folder as its full "sftp://user@host:port/path" text (never the password), so that it comes
// back as the same remote location and not as a local folder of the same path.
namespace StoredLocation {

// The location in its standard form: local paths with "." and ".." resolved and no trailing "/",
// remote ones without a password. An empty URL for anything that is neither.
QUrl standardized(const QUrl &url);

// The text to store: the local path, or the full remote text. Empty for an unusable URL.
QString toText(const QUrl &url);

// The location a stored text names: "sftp://" text as a remote location, anything else as a local
// path. An empty URL for empty text, a relative path or unusable remote text.
QUrl fromText(const QString &text);

bool isRemote(const QUrl &url);

// Whether `location` is `folder` itself or lies below it, both in their standard form: a local
// folder holds local places, a remote one the places of the same server and user.
bool isWithin(const QUrl &location, const QUrl &folder);

} // namespace StoredLocation
