/*
 * Resolves links with an explicit walk instead of realpath(), so a path with missing parts still
 * gets a result. resolveLink() first tries resolveBesideLink(), which works relative to an open
 * folder, and otherwise joins the destination to the link's folder and gives it to resolvedPath().
 * Paths are encoded to native bytes for each system call and decoded again when a destination is
 * read.
 */
#include "platform/SymbolicLinks.h"

#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QDir>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The kernel's own limit of links followed in one lookup.
constexpr int maximumLinksFollowed = 40;

// readlinkat() cuts a long destination without an error, so a full buffer counts as possibly cut
// and is doubled. A destination of 300 bytes fills the first 256, then fits in 512. Growth stops
// at PATH_MAX * 16.
std::optional<QByteArray> readNativeDestination(const QByteArray &path, int folder = AT_FDCWD)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlinkat(folder, path.constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0)
            return std::nullopt;
        if (length < buffer.size()) {
            buffer.truncate(length);
            return buffer;
        }
        if (buffer.size() >= PATH_MAX * 16)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

void pushComponents(std::vector<QString> &pending, QStringView path)
{
    // Pending components are popped from the back, so push the last component first.
    const auto parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        pending.push_back(it->toString());
}

} // namespace

namespace SymbolicLinks {

// The stack holds what is still to be walked, and `resolved` what is done. For "/a/l/x" with l
// leading to "../b": "/a" is resolved, l is replaced by ".." and "b", ".." goes back to the root,
// and the result is "/b/x".
QString resolvedPath(const QString &path, const KnownFolder &known)
{
    QString resolved; // empty stands for the root
    std::vector<QString> pending;
    // The trailing slash keeps a known "/data" from matching "/database/x".
    const QString knownPrefix = known.path.endsWith(QLatin1Char('/')) ? known.path : known.path + QLatin1Char('/');
    if (!known.path.isEmpty() && !known.resolvedPath.isEmpty() && path.startsWith(knownPrefix)) {
        // The root is kept as empty text so that adding "/" and a component does not give "//".
        resolved = known.resolvedPath == QLatin1String("/") ? QString() : known.resolvedPath;
        pushComponents(pending, QStringView(path).mid(knownPrefix.size()));
    } else {
        pushComponents(pending, path);
    }

    int linksLeft = maximumLinksFollowed;
    bool missing = false;
    while (!pending.empty()) {
        const QString component = std::move(pending.back());
        pending.pop_back();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // Links before the ".." are already followed, so this is the parent of the real
            // folder, as in a kernel lookup.
            const QString up = PathNames::parent(resolved);
            resolved = up == QLatin1String("/") ? QString() : up;
            continue;
        }
        const QString candidate = resolved + QLatin1Char('/') + component;
        // Below a missing component there is nothing to look up, so the rest is joined without
        // system calls.
        if (missing) {
            resolved = candidate;
            continue;
        }
        const QByteArray native = NativeNames::encode(candidate);
        struct stat info { };
        if (::lstat(native.constData(), &info) != 0) {
            missing = true;
            resolved = candidate;
            continue;
        }
        // Each link uses up one of the 40 allowed. With none left, or when the destination cannot
        // be read, the link itself is kept and the walk stops looking.
        if (S_ISLNK(info.st_mode) && linksLeft > 0) {
            --linksLeft;
            if (const auto destination = readNativeDestination(native)) {
                const QString text = NativeNames::decode(*destination);
                // An absolute destination starts again from the root. A relative one continues
                // from `resolved`, which still names the folder holding the link.
                if (text.startsWith(QLatin1Char('/')))
                    resolved.clear();
                pushComponents(pending, text);
                continue;
            }
        }
        // A loop of links ends here: the rest is kept as written and will not exist.
        if (S_ISLNK(info.st_mode))
            missing = true;
        resolved = candidate;
    }
    return resolved.isEmpty() ? QStringLiteral("/") : resolved;
}

std::optional<QString> readDestination(const QString &path)
{
    const auto destination = readNativeDestination(NativeNames::encode(path));
    if (!destination)
        return std::nullopt;
    return NativeNames::decode(*destination);
}

// A link in the known open folder to a plain name beside it that is no link itself: resolved with
// calls relative to the folder, none of which walks the whole path. None when that is not so.
std::optional<Target> resolveBesideLink(const QString &linkPath, const KnownFolder &known)
{
    // The folder as written must be the folder the general walk would start from.
    if (known.descriptor < 0 || known.resolvedPath.isEmpty() || PathNames::parent(linkPath) != known.path
        || QDir::cleanPath(known.path) != known.path)
        return std::nullopt;
    const auto destination
        = readNativeDestination(NativeNames::encode(PathNames::lastComponent(linkPath)), known.descriptor);
    // A destination with a slash, "." or ".." leaves the plain-name case and needs the general
    // walk.
    if (!destination || destination->contains('/') || *destination == "." || *destination == "..")
        return std::nullopt;
    struct stat info { };
    // A missing neighbour still gives a Target, with its path set and `exists` false.
    const bool exists = ::fstatat(known.descriptor, destination->constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(info.st_mode))
        return std::nullopt;
    Target target;
    target.path = PathNames::child(known.resolvedPath, NativeNames::decode(*destination));
    if (exists) {
        target.exists = true;
        target.isDirectory = S_ISDIR(info.st_mode);
        target.isSpecialFile = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
        target.permissions = quint16(info.st_mode & 07777);
    }
    return target;
}

std::optional<Target> resolveLink(const QString &linkPath, const KnownFolder &known)
{
    // None here means only that the shortcut does not apply, not that the link is unreadable.
    if (std::optional<Target> beside = resolveBesideLink(linkPath, known))
        return beside;
    const auto destination = readDestination(linkPath);
    if (!destination)
        return std::nullopt;
    // For "/d/l" leading to "../x" this is "/d/../x", which cleanPath() folds to "/x" before any
    // link is followed.
    const QString joined = destination->startsWith(QLatin1Char('/'))
        ? *destination
        : PathNames::parent(linkPath) + QLatin1Char('/') + *destination;
    Target target;
    target.path = resolvedPath(QDir::cleanPath(joined), known);
    struct stat info { };
    // For a path that ended at a loop, stat() fails and `exists` stays false.
    if (::stat(NativeNames::encode(target.path).constData(), &info) == 0) {
        target.exists = true;
        target.isDirectory = S_ISDIR(info.st_mode);
        target.isSpecialFile = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
        target.permissions = quint16(info.st_mode & 07777);
    }
    return target;
}

} // namespace SymbolicLinks
