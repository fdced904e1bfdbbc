/*
 * Deletes one untracked file, link or folder tree by walking down from the root one folder at a
 * time, each opened relative to its parent's descriptor. Names are thus resolved inside folders
 * already held open, so renaming a parent meanwhile cannot redirect the deletion. The path text is
 * checked first, then the parents are opened, then the last component's kind is compared with the
 * listed one, and only then is something unlinked. Each failure leaves as an exception, and
 * entries removed before it stay removed.
 */
#include "git/GitUntrackedRemoval.h"

#include "git/GitCommandError.h"
#include "platform/NativeNames.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

[[noreturn]] void failRemoval(int error, const QString &path)
{
    throw AppError(QCoreApplication::translate("GitCommands", "“%1” could not be removed: %2")
                       .arg(NativeNames::displayed(path), systemErrorText(error)));
}

[[noreturn]] void refuseOutside()
{
    throw GitCommandError(
        QCoreApplication::translate("GitCommands", "Refusing to remove a file outside this repository."));
}

UniqueFd openFolderAt(int parent, const QByteArray &name)
{
    // O_NOFOLLOW makes a link in the place of `name` fail to open, and O_DIRECTORY does the same
    // for a plain file, so a valid result is a real folder directly in `parent`.
    return UniqueFd(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool holdsRepository(int folder)
{
    struct stat status;
    // Not following links means that a ".git" of whatever kind counts: folder, file or even a
    // dangling link.
    return ::fstatat(folder, ".git", &status, AT_SYMLINK_NOFOLLOW) == 0;
}

QList<QByteArray> entriesOf(int folder, const QString &path)
{
    // closedir() also closes the descriptor it was given, so the listing gets a copy and `folder`
    // stays usable for the caller's unlinkat() calls.
    const int copy = ::dup(folder);
    DIR *listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        failRemoval(error, path);
    }
    // The names are collected before anything is deleted, as changing a folder during readdir()
    // leaves it open which entries are still returned.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

// Empties the folder `name` of `parent` and removes it; `path` names it in messages.
void removeFolderAt(int parent, const QByteArray &name, const QString &path)
{
    const UniqueFd folder = openFolderAt(parent, name);
    if (!folder.isValid())
        failRemoval(errno, path);
    // Tested again at each level of the recursion, before an entry of that folder is touched.
    if (holdsRepository(folder.get()))
        throw GitCommandError(
            QCoreApplication::translate("GitCommands", "“%1” holds a Git repository of its own and was not removed.")
                .arg(NativeNames::displayed(path)));
    for (const QByteArray &entry : entriesOf(folder.get(), path)) {
        const QString entryPath = path + QLatin1Char('/') + NativeNames::decode(entry);
        struct stat status;
        if (::fstatat(folder.get(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            failRemoval(errno, entryPath);
        if (S_ISDIR(status.st_mode))
            removeFolderAt(folder.get(), entry, entryPath);
        else if (::unlinkat(folder.get(), entry.constData(), 0) != 0)
            failRemoval(errno, entryPath);
    }
    // AT_REMOVEDIR succeeds only on an empty folder, so an entry created after the listing makes
    // this fail instead of being lost.
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0)
        failRemoval(errno, path);
}

} // namespace

void removeUntrackedItem(const QString &rootPath, const QString &relativePath)
{
    // Skipping empty parts turns "a/b/" into "a", "b", but would also hide a leading "/", which is
    // why the next test looks at the original text.
    const QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty() || relativePath.startsWith(QLatin1Char('/')))
        refuseOutside();
    for (const QString &component : components) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            refuseOutside();
    }
    UniqueFd folder(::open(NativeNames::encode(rootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        failRemoval(errno, relativePath);
    // Stops before the last component: for "a/b/c.txt" it opens "a", then "b", and leaves "c.txt"
    // to be examined without opening it.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        UniqueFd inner = openFolderAt(folder.get(), NativeNames::encode(components[i]));
        if (!inner.isValid()) {
            // A link on the way leads elsewhere: what lies behind it is not this work tree's.
            if (errno == ELOOP || errno == ENOTDIR)
                refuseOutside();
            failRemoval(errno, relativePath);
        }
        folder = std::move(inner);
    }
    const QByteArray name = NativeNames::encode(components.last());
    struct stat status;
    if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        failRemoval(errno, relativePath);
    // An item of the other kind took the listed one's place since: what a folder holds now, ignored
    // files say, was never listed.
    const bool listedAsFolder = relativePath.endsWith(QLatin1Char('/'));
    if (S_ISDIR(status.st_mode) != listedAsFolder)
        failRemoval(listedAsFolder ? ENOTDIR : EISDIR, components.join(QLatin1Char('/')));
    if (S_ISDIR(status.st_mode))
        removeFolderAt(folder.get(), name, components.join(QLatin1Char('/')));
    else if (::unlinkat(folder.get(), name.constData(), 0) != 0)
        failRemoval(errno, relativePath);
}
