#pragma once

#include <QString>

#include <optional>

// Resolution of symbolic links that also works when the target, or part of its path, is missing.
namespace SymbolicLinks {

// Where a symbolic link leads once every link on the way is followed.
struct Target {
    QString path; // absolute, without ".", ".." or links in the part that exists
    bool exists = false; // something exists at `path` (links followed)
    bool isDirectory = false; // that something is a directory
    bool isSpecialFile = false; // that something is a pipe, socket or device node
    quint16 permissions = 0; // its mode & 07777, when it exists
};

// Follows every symbolic link in the absolute path `path`, component by component, the final
// one included. Where a component is missing, the rest is kept as written (with "." and ".."
// folded). A loop of links stops the resolution at the looping component. Costs one lstat per
// component after `resolvedPrefix` and one readlink per link met.
//
// `resolvedPrefix` is an optional pair (a folder path as written, the same folder resolved):
// when `path` lies below the first, the walk starts from the second. Listings pass their folder
// so that links in a folder of many links cost one lstat each, and its open descriptor, so that
// a link in it to a name beside it costs a readlink and one lstat, both relative to the folder.
struct KnownFolder {
    QString path;
    QString resolvedPath;
    int descriptor = -1; // the folder open, when the caller holds it open
};
QString resolvedPath(const QString &path, const KnownFolder &known = {});

// Resolves the link at `linkPath` (absolute): its destination is read without following it; a
// relative destination is taken from the folder holding the link; "." and ".." are folded
// textually, then every link in the result is followed. None when the destination cannot be
// read (not a link, gone, no permission).
std::optional<Target> resolveLink(const QString &linkPath, const KnownFolder &known = {});

// The destination text of the link at `path`, or none when it cannot be read.
std::optional<QString> readDestination(const QString &path);

} // namespace SymbolicLinks
