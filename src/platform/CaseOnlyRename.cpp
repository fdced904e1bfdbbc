/*
 * Decides what answers to a new name that may differ from the old one only in case, then carries
 * out the rename. lookUp combines three sources: lstat on the target, the folder's own listing,
 * and the identity of both paths. Its answer separates a real clash from the item meeting itself.
 * renameDirectly makes one rename and checks the listing afterwards, while renameThrough goes by
 * way of the hidden name from temporaryPathFor. Parent folders are synced after the renames.
 */
#include "platform/CaseOnlyRename.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SidecarWrite.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace CaseOnlyRename {

namespace {

    QString folderOf(const QString &path)
    {
        return QFileInfo(path).path();
    }

    // The names the folder lists, as the disk spells them; empty when it cannot be read.
    QList<QByteArray> listedNames(const QString &folder)
    {
        QList<QByteArray> names;
        DIR *listing = ::opendir(NativeNames::encode(folder).constData());
        if (!listing)
            return names;
        while (const dirent *entry = ::readdir(listing))
            names << QByteArray(entry->d_name);
        ::closedir(listing);
        return names;
    }

    bool differsInCaseOnly(const QString &a, const QString &b)
    {
        // Equal names are excluded: "a.txt" and "A.txt" differ in case only, "a.txt" and "a.txt"
        // do not.
        return a != b && a.compare(b, Qt::CaseInsensitive) == 0;
    }

} // namespace

Target lookUp(const QString &source, const QString &target)
{
    struct stat info { };
    // A target that cannot be looked up is left to the rename, which says why it fails.
    if (::lstat(NativeNames::encode(target).constData(), &info) != 0)
        return Target::free;
    const QString sourceName = PathNames::lastComponent(source);
    const QString targetName = PathNames::lastComponent(target);
    // Two folders whose paths are spelled differently count as different here, since the paths are
    // compared as text.
    if (folderOf(source) != folderOf(target) || !differsInCaseOnly(sourceName, targetName))
        return Target::otherItem;
    // lstat has shown that something answers to the target, so an empty listing means the folder
    // could not be read; it is then treated as a clash, the answer that replaces nothing.
    const QList<QByteArray> names = listedNames(folderOf(target));
    // A disk that tells the spellings apart lists the target as an entry of its own (a hard link
    // to the same file included).
    if (names.isEmpty() || names.contains(NativeNames::encode(targetName)))
        return Target::otherItem;
    const auto sourceIdentity = NoReplaceMove::identityOf(source);
    // The source's identity has to exist before the two are compared, or two failed lookups could
    // pass for a match.
    if (sourceIdentity && sourceIdentity == NoReplaceMove::identityOf(target))
        return Target::sameEntry;
    // The identities did not match, so the listing decides. With source "Photo.jpg", target
    // "photo.jpg" and only "Photo.jpg" listed, answering is 1 and sourceListed is true: the item
    // itself. If "PHOTO.jpg" is listed too, answering is 2 and the result is otherItem.
    qsizetype answering = 0;
    bool sourceListed = false;
    for (const QByteArray &name : names) {
        const QString shown = NativeNames::decode(name);
        if (shown.compare(targetName, Qt::CaseInsensitive) == 0) {
            ++answering;
            sourceListed = sourceListed || shown == sourceName;
        }
    }
    return answering == 1 && sourceListed ? Target::sameEntryByListing : Target::otherItem;
}

bool renameDirectly(const QString &source, const QString &target)
{
    if (::rename(NativeNames::encode(source).constData(), NativeNames::encode(target).constData()) != 0)
        return false;
    NoReplaceMove::syncParentFolder(target);
    // A successful rename call is not proof, as a disk may accept it and keep the old spelling;
    // only the exact new bytes in the listing count. An unreadable folder also gives false.
    return listedNames(folderOf(target)).contains(NativeNames::encode(PathNames::lastComponent(target)));
}

QString temporaryPathFor(const QString &source)
{
    return SidecarWrite::sidecarPath(source, QStringLiteral("rename"));
}

bool isTemporaryPathFor(const QString &source, const QString &path)
{
    // For the source "a.txt" the name has to begin with ".a.txt.corvalent-rename-"; whatever
    // follows is accepted. The prefix has to stay in step with the names sidecarPath makes for
    // "rename".
    const QString name = PathNames::lastComponent(path);
    return folderOf(path) == folderOf(source)
        && name.startsWith(QLatin1Char('.') + PathNames::lastComponent(source) + QStringLiteral(".corvalent-rename-"));
}

void renameThrough(const QString &source, const QString &temporary, const QString &target)
{
    const QByteArray from = NativeNames::encode(source);
    const QByteArray between = NativeNames::encode(temporary);
    const QByteArray to = NativeNames::encode(target);
    if (renameNoReplace(from.constData(), between.constData()) != 0)
        throw AppError(systemErrorText(errno));
    NoReplaceMove::syncParentFolder(temporary);
    if (renameNoReplace(between.constData(), to.constData()) != 0) {
        // Kept before the way back, whose own system calls may overwrite errno, so that the thrown
        // text gives the reason the second step failed.
        const int error = errno;
        renameNoReplace(between.constData(), from.constData());
        NoReplaceMove::syncParentFolder(source);
        throw AppError(systemErrorText(error));
    }
    NoReplaceMove::syncParentFolder(target);
}

} // namespace CaseOnlyRename
