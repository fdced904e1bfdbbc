#pragma once

#include <QString>

// Where the application keeps its own files. Every function creates what it returns when it is
// missing; the temporary ones refuse a folder that another user could have prepared.
namespace AppPaths {

// The application folder ("<data>/Corvalent", mode 0700): session, journal, quarantine, lock.
QString applicationFolder();

// Where the application folder is, without creating it (for paths that are only compared).
QString applicationFolderPath();

// The private temporary base: $TMPDIR (else /tmp) + "/corvalent-<uid>", mode 0700, owned by the
// user and not a link. Checked with lstat before every use; throws AppError when it fails the check.
QString privateTempBase();

// Where the private temporary base is, without creating or checking it.
QString privateTempBaseLocation();

// A named folder inside the private base ("Corvalent-SFTP", "Corvalent-Paste", ...), mode 0700.
QString namedTempFolder(const QString &name);

// A new, uniquely named folder (mkdtemp) inside `parent`, for one request.
QString makeRequestFolder(const QString &parent);

} // namespace AppPaths
