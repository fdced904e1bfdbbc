// Open With, Terminal and the desktop's file manager: bridges from a pane to other programs.

#include "pane/PaneViewModel.h"

#include "core/SFTPAddress.h"
#include "platform/AppError.h"
#include "platform/DesktopApplications.h"
#include "platform/DetachedTask.h"
#include "platform/FileManagerReveal.h"
#include "platform/PathNames.h"
#include "platform/ShellQuote.h"
#include "platform/TerminalLauncher.h"

#include <QDir>
#include <QGuiApplication>

namespace {

// The longest extension that can stand for a remote file's type; longer ones are no real type.
constexpr qsizetype longestTypeExtension = 32;

// A user or server name that ssh would read as an option, or that would split into several
// words, is no name.
bool isUsableSSHName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    // An empty range would pass this test too, so the check for an empty name has to come first.
    return std::none_of(
        name.cbegin(), name.cend(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Builds the argument list that opens a login shell in the folder on the server. For user ann on
// host box with no port and the path /srv/my docs, it is ssh -t -p 22 -- ann@box followed by one
// argument holding the remote command. User and host must have passed isUsableSSHName, which
// openSSHInTerminal sees to.
QStringList sshCommand(const QUrl &location)
{
    const QString path = location.path().isEmpty() ? QStringLiteral(".") : location.path();
    // The remote shell parses this text again, so the path is quoted to stay one word. If cd
    // fails, && keeps the login shell from starting in the wrong folder; exec puts that shell in
    // place of the one that ran cd.
    const QString remoteCommand
        = QStringLiteral("cd ") + shellQuote(path) + QStringLiteral(" && exec ${SHELL:-/bin/sh} -l");
    // With a remote command ssh allocates no terminal unless -t asks for one, and the login shell
    // needs it. The -- ends the options, so what follows is read as the destination.
    return { QStringLiteral("ssh"), QStringLiteral("-t"), QStringLiteral("-p"), QString::number(location.port(22)),
        QStringLiteral("--"), location.userName() + QLatin1Char('@') + location.host(), remoteCommand };
}

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<void()> terminalStart(const QUrl &folder)
{
    // The command is worked out here, on the caller's thread; the closure owns its copy and
    // touches neither the pane nor the URL when it runs later.
    if (SFTPAddress::isSFTPURL(folder))
        return [command = sshCommand(folder)] { TerminalLauncher::run(command, QDir::homePath()); };
    return [path = folder.toLocalFile()] { TerminalLauncher::openFolder(path); };
}

std::function<bool()> defaultFolderApplicationStart(const QString &folder)
{
    // Read now rather than inside the closure, which runs on another thread. An empty name stays
    // empty instead of turning into a bare ".desktop".
    const QString own = QGuiApplication::desktopFileName();
    return [folder, own = own.isEmpty() ? own : own + QStringLiteral(".desktop")] {
        return DesktopApplications::openFolderWithDefault(folder, own);
    };
}

std::function<QList<DesktopApplication>()> applicationsLookup(const FileItem &item)
{
    // An item on a server has no local file to examine, so its applications are looked up by a
    // made-up name that carries only the extension.
    if (SFTPAddress::isSFTPURL(item.url()))
        return [name = PaneViewModel::openWithTypeName(item.name)] {
            return DesktopApplications::applicationsForName(name);
        };
    return [path = item.location()] { return DesktopApplications::applicationsFor(path); };
}

} // namespace

QString PaneViewModel::openWithTypeName(const QString &name)
{
    QString extension = PathNames::extension(name).toLower();
    const bool plain = std::all_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    // The limit is inclusive: 32 characters still count as a type, 33 do not.
    if (extension.size() > longestTypeExtension || !plain)
        extension.clear();
    return extension.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + extension;
}

// The item is taken by value, so the coroutine has its own copy however long the lookup takes.
QCoro::Task<QList<DesktopApplication>> PaneViewModel::openWithApplications(FileItem item)
{
    co_return co_await awaitDetached(applicationsLookup(item));
}

void PaneViewModel::openWithApplication(const FileItem &item, const QString &appID)
{
    // Goes through open, so a flagged item still raises the risk question, which keeps the chosen
    // application until it is confirmed.
    open(item, appID);
}

void PaneViewModel::openInTerminal()
{
    openTerminalIn(folderTarget()); // a link to a folder opens at the link's own path
}

// The SFTP branch must go through openSSHInTerminal, where the names are checked before they reach
// the ssh command line.
void PaneViewModel::openTerminalIn(const QUrl &folder)
{
    if (SFTPAddress::isSFTPURL(folder)) {
        openSSHInTerminal(folder);
        return;
    }
    startTerminal(this, terminalStart(folder));
}

void PaneViewModel::openSSHInTerminal(const QUrl &location)
{
    if (!isUsableSSHName(location.userName()) || !isUsableSSHName(location.host())) {
        setErrorMessage(tr("This SFTP location is missing the user name or server."));
        return;
    }
    startTerminal(this, terminalStart(location));
}

// Holds the pane only weakly, since it may close while the terminal starts; the error message is
// then dropped.
QCoro::Task<> PaneViewModel::startTerminal(QPointer<PaneViewModel> pane, std::function<void()> start)
{
    try {
        co_await awaitDetached(std::move(start));
    } catch (const AppError &error) {
        if (pane)
            pane->setErrorMessage(tr("Cannot open Terminal: %1").arg(error.message()));
    }
}

void PaneViewModel::revealInFinder(PaneViewModel *folderPane)
{
    if (isRemoteLocation()) {
        setErrorMessage(tr("SFTP locations are available inside Corvalent, not in other file managers."));
        return;
    }
    // With nothing selected the list stays empty, which revealTask takes as a request to show the
    // folder itself.
    QList<QUrl> urls;
    for (const FileItem &item : selectedItems())
        urls.append(item.url());
    revealTask(this, folderPane ? folderPane : this, urls, m_currentURL);
}

void PaneViewModel::showInFileManager(const QUrl &item, bool asFolder)
{
    if (asFolder)
        revealTask(this, this, {}, item);
    else
        revealTask(this, this, { item }, QUrl::fromLocalFile(PathNames::parent(item.toLocalFile())));
}

// Takes the first browsable folder of the selection and skips files before it; the pane's own
// folder serves when there is none.
QUrl PaneViewModel::folderTarget() const
{
    for (const FileItem &item : selectedItems()) {
        if (item.isBrowsableFolder())
            return item.url();
    }
    return m_currentURL;
}

std::optional<QUrl> PaneViewModel::selectedArchiveURL() const
{
    const QList<FileItem> selected = selectedItems();
    // The size test comes first because first() must not be called on an empty list.
    if (selected.size() != 1 || !selected.first().isArchiveFile())
        return std::nullopt;
    return selected.first().url();
}

// Tries three ways in turn: the file manager's reveal call, the default application for folders,
// then folderPane. Errors go to pane, which can be a different one from folderPane.
QCoro::Task<> PaneViewModel::revealTask(
    QPointer<PaneViewModel> pane, QPointer<PaneViewModel> folderPane, QList<QUrl> items, QUrl folder)
{
    // Recorded before the folder is appended below, after which the list no longer tells the two
    // cases apart.
    const bool showsFolder = items.isEmpty();
    QList<QUrl> shown = items;
    if (showsFolder)
        shown.append(folder);
    if (co_await FileManagerReveal::show(shown, showsFolder))
        co_return;
    try {
        if (co_await awaitDetached(defaultFolderApplicationStart(folder.toLocalFile())))
            co_return;
    } catch (const AppError &error) {
        // An error ends the attempt here; the fallback to a pane is for a result of false only.
        if (pane)
            pane->setErrorMessage(error.message());
        co_return;
    }
    // No file manager at all: show the items in a pane instead, selected in their folder.
    if (!folderPane)
        co_return;
    // A folder can be selected only from its parent: for /home/ann/docs the pane goes to /home/ann
    // and selects docs.
    if (showsFolder)
        folder = QUrl::fromLocalFile(PathNames::parent(folder.toLocalFile()));
    folderPane->navigate(folder);
    folderPane->reload(QSet<QUrl>(shown.cbegin(), shown.cend()));
}
