// Archives packed and unpacked on the server by the scripts of RemoteArchiveScripts.
#include "remote/SFTPConnectionManager.h"

#include "core/ArchiveEntryPaths.h"
#include "core/ArchiveFolderName.h"
#include "core/SFTPAddress.h"
#include "remote/RemoteArchiveScripts.h"
#include "remote/SFTPConnectionError.h"

#include <QUuid>

namespace {

using Kind = SFTPConnectionError::Kind;
namespace Scripts = RemoteArchiveScripts;

struct SplitPath {
    QString folder; // "/" for an item at the top
    QString name;
};

SplitPath splitPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return { QStringLiteral("."), path };
    return { slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1) };
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

QCoro::Task<void> SFTPConnectionManager::createZip(QUrl archive, QList<QUrl> items)
{
    const std::optional<QString> key = sessionKey(archive);
    if (items.isEmpty() || !key)
        throw SFTPConnectionError(Kind::invalidAddress);
    const SplitPath target = splitPath(SFTPAddress::serverPath(archive));
    QStringList names;
    for (const QUrl &item : items) {
        const SplitPath source = splitPath(SFTPAddress::serverPath(item));
        if (sessionKey(item) != key || source.folder != target.folder || source.name.isEmpty()
            || source.name == QLatin1String(".") || source.name == QLatin1String(".."))
            throw SFTPConnectionError(Kind::unsupportedRemoteItem, archive.path());
        names << source.name;
    }
    const QString script = Scripts::zipCreation(target.folder, target.name, names);
    QCoro::Task<QString> running = executeCommand(SFTPAddress::withServerPath(archive, target.folder), script);
    const QString output = co_await std::move(running);
    if (Scripts::status(output, Scripts::zipStatusMarker) != 0)
        throw SFTPConnectionError(Kind::remoteArchiveFailed);
}

QCoro::Task<void> SFTPConnectionManager::extractArchive(QUrl archive, bool replaceExisting)
{
    const SplitPath split = splitPath(SFTPAddress::serverPath(archive));
    const QUrl folder = SFTPAddress::withServerPath(archive, split.folder);
    if (!sessionKey(archive) || sessionKey(folder) != sessionKey(archive))
        throw SFTPConnectionError(Kind::invalidAddress);
    Scripts::ExtractionNames names;
    names.folderPath = split.folder;
    names.archiveName = split.name;
    names.baseName = extractionFolderName(split.name);
    // Without an extension the target would be the archive itself, which a replacing extraction
    // would move aside and delete.
    if (!isPlainName(names.archiveName) || !isPlainName(names.baseName) || names.baseName == names.archiveName)
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, archive.path());
    names.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    names.zip = split.name.section(QLatin1Char('.'), -1).toLower() == QLatin1String("zip");
    const Scripts::ExtractionMarkers markers(names.uuid);

    QCoro::Task<QString> listing = executeCommand(folder, Scripts::listing(names, markers));
    const QString listed = co_await std::move(listing);
    const std::optional<int> listStatus = Scripts::status(listed, markers.listStatus);
    if (listStatus == 127)
        throw SFTPConnectionError(Kind::remoteArchiveToolUnavailable);
    if (listStatus != 0)
        throw SFTPConnectionError(Kind::remoteArchiveExtractionFailed);
    // A listing cut at the output limit has lost its status marker: never extracted unchecked.
    const std::optional<QStringList> entries = Scripts::listedEntries(listed, markers);
    if (!entries)
        throw SFTPConnectionError(Kind::remoteArchiveExtractionFailed);
    // tar escapes what it cannot print, as bsdtar does for the local check: its lines are judged
    // as the names they stand for, so "\001x" is no name beginning with a separator. The ZIP tools
    // print names as they are (unzip shows a control character as "^A"): judged as printed.
    const QStringList unsafe = names.zip ? unsafeArchiveEntryPaths(*entries) : unsafeTarListedEntries(*entries);
    if (!unsafe.isEmpty())
        throw SFTPConnectionError(Kind::unsafeArchive);

    QCoro::Task<QString> extracting = executeCommand(folder, Scripts::extraction(names, markers, replaceExisting));
    const QString extracted = co_await std::move(extracting);
    const std::optional<int> extractStatus = Scripts::status(extracted, markers.extractStatus);
    if (extractStatus == 127)
        throw SFTPConnectionError(Kind::remoteArchiveToolUnavailable);
    if (extractStatus != 0)
        throw SFTPConnectionError(Kind::remoteArchiveExtractionFailed);
}
