/*
 * Unpacks an archive with bsdtar into a newly made private folder, checks the resulting tree,
 * optionally takes away write permission, and hands back the folder's URL. The order matters: the
 * tree is checked before modes change, and a failure in any of these steps removes the folder
 * before the error goes on. Saving repeats the same tree check on the folder, then rebuilds the
 * ZIP archive from it.
 */
#include "operations/ArchiveWorkspace.h"

#include "operations/ArchiveChecks.h"
#include "operations/ArchiveExtraction.h"
#include "operations/ArchiveTools.h"
#include "operations/OperationErrors.h"
#include "operations/ZipArchive.h"
#include "platform/AppPaths.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QUuid>

#include <cerrno>
#include <fts.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct ArchiveWorkspace {
    Q_DECLARE_TR_FUNCTIONS(ArchiveWorkspace)
};

// Lets unique_ptr close the stream on every way out, including the throws inside the walk.
struct FtsCloser {
    void operator()(FTS *fts) const { fts_close(fts); }
};

void setMode(const char *path, mode_t mode)
{
    if (::chmod(path, mode) != 0)
        throw AppError(systemErrorText(errno));
}

void unpack(const QString &archivePath, const QString &workspace)
{
    const ArchiveListing run = ToolOutputReader(QString::fromLatin1(bsdtarToolPath),
        extractionArguments(archivePath, workspace), ToolOutputReader::Stream::errors)
                                   .finish();
    if (run.status == 0)
        return;
    const QString message = run.text.trimmed();
    throw ArchiveBrowseError(
        message.isEmpty() ? ArchiveWorkspace::tr("The archive format is not supported.") : message);
}

} // namespace

QUrl prepareArchiveWorkspace(const QString &archivePath, bool readOnly)
{
    const QString folder = AppPaths::namedTempFolder(QString::fromLatin1(archiveBrowserFolderName));
    const QString workspace = PathNames::child(folder, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // mkdir fails when the name is already taken, so the cleanup below can only remove a folder
    // made by this call.
    if (::mkdir(NativeNames::encode(workspace).constData(), 0700) != 0)
        throw AppError(systemErrorText(errno));
    try {
        unpack(archivePath, workspace);
        validateExtractedTree(QUrl::fromLocalFile(workspace), UnpackedFor::browsing);
        if (readOnly)
            makeWorkspaceReadOnly(workspace);
    } catch (const AppError &error) {
        // A bare throw keeps the error's own type; only when the removal returns a text is the
        // error replaced, by an ArchiveBrowseError carrying both messages.
        if (const std::optional<QString> leftover = removeMadeFolder(workspace))
            throw ArchiveBrowseError(error.message() + QLatin1Char(' ') + *leftover);
        throw;
    } catch (...) {
        removeMadeFolder(workspace);
        throw;
    }
    return QUrl::fromLocalFile(workspace);
}

void makeWorkspaceReadOnly(const QString &workspace)
{
    QByteArray root = NativeNames::encode(workspace);
    char *paths[] = { root.data(), nullptr };
    // FTS_NOCHDIR leaves the working directory alone, which all threads of the process share.
    std::unique_ptr<FTS, FtsCloser> fts(fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr));
    if (!fts)
        throw AppError(systemErrorText(errno));
    // fts_read returns null both at the end and on failure; errno tells the two apart after the
    // loop.
    errno = 0;
    // Folders are changed after their contents (post-order), the workspace itself last.
    while (FTSENT *entry = fts_read(fts.get())) {
        switch (entry->fts_info) {
        case FTS_D:
        // chmod follows links, so changing a link here would alter its target, which may lie
        // outside the workspace.
        case FTS_SL:
        case FTS_SLNONE:
            break;
        case FTS_DP:
            setMode(entry->fts_accpath, 0555);
            break;
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            throw AppError(systemErrorText(entry->fts_errno));
        default:
            setMode(entry->fts_accpath, 0444);
            break;
        }
    }
    if (errno != 0)
        throw AppError(systemErrorText(errno));
}

void saveArchiveWorkspace(const QUrl &archive, const QUrl &workspace)
{
    validateExtractedTree(workspace, UnpackedFor::browsing);
    rebuildZipArchive(archive, workspace);
}
