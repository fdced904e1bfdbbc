#pragma once

#include "core/FileItem.h"
#include "core/FileTag.h"
#include "core/SessionSnapshot.h"
#include "core/ViewMode.h"
#include "git/GitFileChange.h"
#include "operations/BatchRename.h"
#include "operations/FileConflictPrompt.h"
#include "operations/FileOperationSafetyPrompt.h"
#include "pane/ItemOrder.h"
#include "pane/archives/ArchiveEditSession.h"
#include "pane/deletion/AppUninstallConfirmation.h"
#include "pane/deletion/DeleteConfirmation.h"
#include "pane/deletion/SecureDeleteRequest.h"
#include "pane/opening/SuspiciousFileOpenPrompt.h"
#include "pane/remote/RemoteEditConflictPrompt.h"
#include "pane/remote/RemoteEditState.h"
#include "pane/search/SearchCriteria.h"
#include "platform/DesktopApplications.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EditWatch;
class GitRepositorySnapshot;
class LocationBackend;
class PaneCommandSequence;
class PaneGitStatus;
class QTimer;
class SFTPConnectionManager;
struct ListingProgress;

// The state of one pane: the folder it shows, its listing in display order, the selection, the
// view options and the back and forward history. Views hold no file state: they read these
// properties, watch their signals and call the operations. Everything here lives on the GUI
// thread; nothing raises to its callers, failures end in `errorMessage`.
//
// Listing: `reload` numbers the request (`loadToken`) and reads the folder on the thread pool,
// where the items are also sorted in the order asked for at the start. Back on the GUI thread the
// result is applied only while the pane still exists and the request is still the newest; an
// older request notices it was superseded and stops reading early. An applied listing replaces
// `allItems`, shows its failure in `errorMessage` (a success clears only a listing's failure, never
// a command's report), increments `contentsRevision` and
// publishes the items; `items` is reassigned (and `itemsChanged` sent) only when the list really
// differs, so relisting an unchanged folder disturbs no view.
//
// A large folder shows before it is read whole: when a listing of another folder than the one
// shown (or of any folder while nothing is shown) is still running PaneTimeLimits::entriesSoFarDelay
// after it started, and neither a tag filter nor a search is shown, the first entries the file
// system gave (a screenful and more) become `allItems` and `items`, sorted, and
// `showsEntriesSoFar` holds until a listing is applied; meanwhile `entriesReadSoFar` counts what
// the reading has built. The applied listing then replaces them as any listing does (the
// selection kept where it is listed, the request's URLs selected, `contentsRevision` incremented,
// the git badges read). A relisting of the folder shown keeps its rows until it is applied.
//
// Git badges: each applied local listing ends with `refreshGitStatus`, which reads the snapshot of
// the work tree around the folder a moment later (see PaneGitStatus); every reload clears it first.
//
// Every location is reached through its backend (locations/LocationBackend.h), chosen when the
// pane moves: remote folders ("sftp" locations) are listed and changed through the SFTP
// connection manager, local ones on the thread pool. A location change asks for a session save
// (`sessionSaveRequested`) and reports the visit (`locationVisited`).
//
// A server's folder whose server is not connected, and which the manager cannot connect again by
// itself (a folder restored at the start, or one of history), is not a failure: the listing
// names the server in `disconnectedServer`, shows no items and no message, and the pane lists its
// folder again as soon as the manager connects that server.
//
// The commands live in files of their own (PaneRename, PaneNewItems, PaneDelete, PaneEditCommands,
// PaneOpening, and the transfer dispatcher); the members below are their entry points. Commands
// that change the folder run one after another (`runCommand`), so each sees what the one before
// it did.
class PaneViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl currentURL READ currentURL NOTIFY currentURLChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(bool showInfoPanel READ showInfoPanel WRITE setShowInfoPanel NOTIFY showInfoPanelChanged)
    Q_PROPERTY(bool showingThisPC READ showingThisPC WRITE setShowingThisPC NOTIFY showingThisPCChanged)
    Q_PROPERTY(qint64 contentsRevision READ contentsRevision NOTIFY contentsRevisionChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY currentURLChanged)
    Q_PROPERTY(bool isRemoteLocation READ isRemoteLocation NOTIFY currentURLChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchFieldsChanged)
    Q_PROPERTY(QString searchExtension READ searchExtension WRITE setSearchExtension NOTIFY searchFieldsChanged)
    Q_PROPERTY(bool searchContentRegex READ searchContentRegex WRITE setSearchContentRegex NOTIFY searchFieldsChanged)
    Q_PROPERTY(bool hasActiveSearch READ hasActiveSearch NOTIFY searchFieldsChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool showsEntriesSoFar READ showsEntriesSoFar NOTIFY entriesSoFarChanged)

public:
    // When a pane lists its first folder: at once, or once it is first shown (`listIfDeferred`),
    // so a restored tab that is not shown holds no listing.
    enum class FirstListing { now, whenShown };

    // Restores what `snapshot` holds (a folder that no longer exists gives the home folder; history
    // entries that no longer exist are dropped) and starts the first listing, or leaves it to
    // `listIfDeferred`. Asks for no save. Remote folders are listed through `connections` (the
    // shared manager when none is given).
    explicit PaneViewModel(const std::optional<PaneSessionSnapshot> &snapshot = std::nullopt, QObject *parent = nullptr,
        SFTPConnectionManager *connections = nullptr, FirstListing firstListing = FirstListing::now);
    ~PaneViewModel() override;

    // Whether the first listing still waits for the pane to be shown; a navigation or a reload
    // ends the wait too.
    bool isListingDeferred() const { return m_listingDeferred; }
    void listIfDeferred();

    const QUrl &currentURL() const { return m_currentURL; }
    const QList<FileItem> &items() const { return m_items; }
    // The listing, in no particular order. While neither a tag filter nor a search is shown it is
    // `items` itself (the same implicitly shared list), so a large folder is held once.
    const QList<FileItem> &allItems() const { return m_allItems; }
    // While `itemsChanged` is sent for a re-sort (the same items in a new order): for each row of
    // `items`, the row its item held before, so a view can move its rows without matching them by
    // location. Empty while any other change is sent, and outside the signal.
    const QList<int> &previousRows() const { return m_previousRows; }
    // The selected items' URLs. After `selectAll` the selection is every listed item, held as that
    // fact alone until something asks for the URLs here.
    const QSet<QUrl> &selection() const;
    // The `FileItem::location` of each selected item, for matching rows without a URL per row;
    // built when first asked for after the selection changed.
    const QSet<QString> &selectedLocations() const;
    void setSelection(const QSet<QUrl> &selection);
    bool hasSelection() const { return selectsAll() || !m_selectedURLs.isEmpty(); }
    qsizetype selectionCount() const { return selectsAll() ? m_items.size() : m_selectedURLs.size(); }
    // Whether every listed item is selected by `selectAll` (and nothing changed the selection since).
    bool selectsAll() const { return m_selectsAll; }
    const SortOrder &sortOrder() const { return m_sortOrder; }
    // Sorts the shown items on the thread pool and shows them in the new order once sorted, with
    // the selection as it is; a newer order or another list shown meanwhile drops that sort.
    void setSortOrder(const SortOrder &order);
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Whether the newest listing shown could not read the folder (it is gone, or cannot be read,
    // or its server is not connected).
    bool listingFailed() const { return m_listingFailed; }
    // The session key of the server of the folder shown while the newest listing found that server
    // not connected (see above); kept while the pane stays on that server.
    const std::optional<QString> &disconnectedServer() const { return m_disconnectedServer; }
    void setErrorMessage(const std::optional<QString> &message);
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool show);
    bool showInfoPanel() const { return m_showInfoPanel; }
    void setShowInfoPanel(bool show);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    bool showingThisPC() const { return m_showingThisPC; }
    void setShowingThisPC(bool showing);
    qint64 contentsRevision() const { return m_contentsRevision; }
    const QList<QUrl> &backStack() const { return m_backStack; }
    const QList<QUrl> &forwardStack() const { return m_forwardStack; }
    qint64 loadToken() const { return m_loadToken; }
    // Whether `items` are the entries read so far of a listing still running (see above).
    bool showsEntriesSoFar() const { return m_showsEntriesSoFar; }
    // While `showsEntriesSoFar`: how many entries the running listing has read, at least those
    // shown; looked at every PaneTimeLimits::entriesSoFarCountInterval.
    qsizetype entriesReadSoFar() const { return m_entriesReadSoFar; }
    // How long a listing runs before it shows the entries read so far: PaneTimeLimits's, unless a
    // test shortens it.
    void setEntriesSoFarDelay(std::chrono::milliseconds delay) { m_entriesSoFarDelay = delay; }

    PaneSessionSnapshot sessionSnapshot() const;

    // Shows `url` (a local folder or an "sftp" location) and records history; navigating to the
    // folder already shown lists it again and keeps history and selection. A URL that is neither
    // a local path nor an "sftp" location moves nowhere and only lists the folder again.
    void navigate(const QUrl &url);
    void goBack();
    void goForward();
    // To the folder above; from a browsed archive's root, to the folder that holds the archive
    // (on a server, the server's folder).
    void goUp();
    void showThisPC();
    // Leaves a remote location for the newest local folder of the back history (else home),
    // dropping remote locations from both histories.
    void returnToLocalFiles();
    // For a folder that must leave no trace: the places within it (StoredLocation::isWithin) leave
    // both histories, and a pane within it goes to `refuge`.
    void forgetFolder(const QUrl &folder, const QUrl &refuge);

    bool canGoBack() const { return !m_backStack.isEmpty(); }
    bool canGoForward() const { return !m_forwardStack.isEmpty(); }
    bool canGoUp() const;
    bool isRemoteLocation() const;
    // The selected items in listing order. Matching them costs a pass over the items after the
    // items or the selection changed; asking again costs one copy per selected item.
    QList<FileItem> selectedItems() const;
    // The first of `selectedItems`, none without a selection; after the first match, no copy of the rest.
    std::optional<FileItem> firstSelectedItem() const;
    // The rows of `items` that are selected, ascending; matched once per change of either.
    const QList<int> &selectedRows() const;
    // Whether every selected item is an application file, on a local folder that is not a browsed
    // archive's workspace.
    bool canUninstallSelection() const;
    // An application file: a regular file (not a link) whose name ends ".AppImage" in any case.
    static bool isApplicationFile(const FileItem &item);
    void selectAll();
    // Shows one line per failed item; an empty list leaves the message as it is.
    void reportErrors(const QStringList &lines);

    // Opening (double-click, Open, Open With). A flagged item is not opened: the pane publishes
    // `suspiciousFileOpenPrompt` instead, and `confirmSuspiciousFileOpen` opens it as asked; a view
    // dismisses the question by setting the prompt to none. Folders are entered without question.
    // `appID` is the desktop-file id of the chosen application, none for the default one. A second
    // open of the same path within PaneTimeLimits::doubleOpenInterval is dropped. Returns at once;
    // a program that fails to start is reported in `errorMessage` with the system's text.
    void open(const FileItem &item, const std::optional<QString> &appID = std::nullopt);
    // Opens the first listed item, in listing order, whose URL is in `urls` (callers pass the
    // selection) with the default application; nothing when none is listed.
    void openSelection(const QSet<QUrl> &urls);
    void confirmSuspiciousFileOpen();
    const std::optional<SuspiciousFileOpenPrompt> &suspiciousFileOpenPrompt() const
    {
        return m_suspiciousFileOpenPrompt;
    }
    void setSuspiciousFileOpenPrompt(std::optional<SuspiciousFileOpenPrompt> prompt);
    // The path of the last open that went ahead, and when.
    struct LastOpen {
        QString path;
        std::chrono::steady_clock::time_point time;
    };
    const std::optional<LastOpen> &lastOpen() const { return m_lastOpen; }

    // Remote editing (PaneRemoteEditing.cpp). Opening a file on a server downloads a private copy
    // (progress "Downloading <name>…"), opens it, and watches it: each save that settles is sent
    // back over the server's file, unless the server's file changed since the download or the last
    // upload; then nothing is sent and `remoteEditConflictPrompt` asks what to do. A failed upload
    // is retried after a pause; ten unreadable polls in a row (the copy deleted) end the watch.
    // Watches outlive the pane; without it they report failures once as a failed activity. They
    // end quietly with the pane's connection manager.
    //
    // Starts, or restarts, the watch of `localURL` with the copy's and the server's states.
    void watchRemoteEditCopy(const QUrl &localURL, const QUrl &remoteURL, const RemoteEditState &baseline,
        const RemoteEditState &remoteBaseline);
    // The running watches by local copy.
    const QHash<QUrl, std::shared_ptr<EditWatch>> &remoteEditTasks() const { return m_remoteEditTasks; }
    // The oldest unanswered question of the watches; a view shows it window-modal.
    std::optional<RemoteEditConflictPrompt> remoteEditConflictPrompt() const;
    void answerRemoteEditConflict(RemoteEditConflictChoice choice);

    // Open With, Terminal and the file manager (PaneOpenWith.cpp).
    // The applications that can open `item`, the default first, read off the GUI thread; for a
    // file on a server those for its name's type, by `openWithTypeName`.
    static QCoro::Task<QList<DesktopApplication>> openWithApplications(FileItem item);
    // A name that stands for a remote file's type: "file." and its extension, lower-cased, when
    // that is at most 32 letters and digits; "file" otherwise.
    static QString openWithTypeName(const QString &name);
    void openWithApplication(const FileItem &item, const QString &appID);
    // A terminal in the first selected folder (listing order), else in the pane's folder; for a
    // folder on a server, ssh to it running a login shell in that folder. A failure to start shows
    // "Cannot open Terminal: <description>".
    void openInTerminal();
    // A terminal in `folder`, a local one or one on a server, failures shown as above.
    void openTerminalIn(const QUrl &folder);
    void openSSHInTerminal(const QUrl &location);
    // Show in File Manager: the selected items (else the pane's folder) through the desktop's file
    // manager service, else the folder in the default application for folders; without either,
    // `folderPane` (else this pane) goes to their folder and selects them. Refused on a server.
    void revealInFinder(PaneViewModel *folderPane = nullptr);
    // The same chain for one local item, wherever it lies: shown selected in its folder, or with
    // `asFolder` the folder itself shown.
    void showInFileManager(const QUrl &item, bool asFolder);

    // Quick Look (PaneQuickLook.cpp): toggles the preview of the selection; items on a server are
    // downloaded first ("Preparing remote preview…") and then shown. Refused when an item is
    // risky, and for remote items while another operation runs.
    void quickLookSelection();

    // Starts a new listing of `currentURL`; once it is shown, selects those of `urlsToSelect`
    // that are listed. Returns at once.
    void reload(const QSet<QUrl> &urlsToSelect = {});
    // Shows a finished move without reading the folder again: the `departed` items and those
    // `arrived` replaces leave the list, the `arrived` ones of this folder (as its listing gives
    // them) join it in the listing's order. Lists the folder instead while a listing is under
    // way or the last one failed. Returns at once.
    void showMovedItems(const QList<QUrl> &departed, const QList<FileItem> &arrived);
    // Recomputes `items`: starts the search while one is active (`hasActiveSearch`), else ends any
    // search and shows `allItems` filtered by tag and sorted.
    void applyFilters();
    // The items tagged `tagFilter`, in their order; all of them while there is no tag filter.
    QList<FileItem> filteredByTag(const QList<FileItem> &items) const;
    QList<FileItem> sortedItems(const QList<FileItem> &items) const;
    bool itemPrecedes(const FileItem &a, const FileItem &b) const;
    // Makes `items` the shown list (only when it differs) and drops selected URLs not in it.
    void publishItems(const QList<FileItem> &items);
    void selectListedURLs(const QSet<QUrl> &urls);

    const std::optional<GitRepositorySnapshot> &gitSnapshot() const;
    // The change `item`'s git badge shows, if any.
    std::optional<GitFileChange> gitChange(const FileItem &item) const;
    void refreshGitStatus();
    PaneGitStatus &gitStatus() const { return *m_gitStatus; }

    // File operations (PaneTransfers.cpp, PaneDelete.cpp). Local copies and moves wait in the
    // operation queue as exclusive entries; `completion` gets whether everything succeeded. The
    // Trash job starts once the safety check has passed and is refused while another operation
    // runs.
    void enqueueLocalTransfer(const QList<QUrl> &sources, const QUrl &destination, bool isMove,
        FileConflictPolicy policy, std::function<void(bool)> completion = {}, std::function<void()> start = {});
    // Runs the job now, outside the queue (the queue's starter). `start` runs once the
    // journal has begun.
    void startTransferTask(const QList<QUrl> &sources, const QUrl &destination, bool isMove, FileConflictPolicy policy,
        std::function<void()> start, std::function<void(bool)> completion);
    // Publishes the delete prompt for the selection; nothing is deleted before `confirmDelete`.
    void deleteSelection();
    void confirmDelete();
    const std::optional<DeleteConfirmation> &deleteConfirmation() const { return m_deleteConfirmation; }
    // Publishes the uninstall prompt when `canUninstallSelection`; nothing moves before
    // `confirmAppUninstall`, which trashes only those targets that are still application files
    // (a target replaced by a folder or a link since the listing is left alone and reported).
    // A view dismisses the prompt by setting it to none.
    void requestAppUninstall();
    void confirmAppUninstall();
    const std::optional<AppUninstallConfirmation> &appUninstallConfirmation() const
    {
        return m_appUninstallConfirmation;
    }
    void setAppUninstallConfirmation(const std::optional<AppUninstallConfirmation> &confirmation);
    // None cancels the question; nothing is deleted.
    void setDeleteConfirmation(const std::optional<DeleteConfirmation> &confirmation);
    void moveItemsToTrash(const QList<FileItem> &items, bool uninstalling);

    // Copies and moves with a server side (PaneSFTPTransfers.cpp): concurrent entries of the
    // queue titled "Move 3 item(s) over SFTP". When the job starts, the items that cannot go
    // (a move onto their own folder on the same server) are dropped; with none left the pane
    // shows "Choose a different remote destination." and `completion` gets false. Otherwise
    // `start` runs, the job reports through its own progress activity (finished even when the
    // pane is gone meanwhile), `completion` gets whether everything went, and this pane shows
    // the failures and reloads.
    void enqueueSFTPTransfer(const QList<QUrl> &items, const QUrl &destination, bool isMove,
        std::function<void()> start = {}, std::function<void(bool)> completion = {});
    // The queue's starter; `done` hands the queue place back.
    void performSFTPTransfer(const QList<QUrl> &items, const QUrl &destination, bool isMove,
        std::function<void()> start, std::function<void(bool)> completion, std::function<void()> done);
    // Deletes remote items for good, at once (not queued); refused while another operation runs.
    void deleteRemoteItems(const QList<FileItem> &items);

    // Downloads, uploads and extraction on a server (PaneServerJobs.cpp): concurrent entries of the
    // queue, each with its own progress activity; a pane closed meanwhile only misses the report.
    // Whether the selection is all remote, and so can be downloaded.
    bool canDownloadSelection() const;
    // The selection into the local folder `destination` ("Download 3 item(s)"), or with `asZip`
    // packed on the server into the local ZIP file `destination` ("Download 3 item(s) as ZIP");
    // nothing unless canDownloadSelection(). Failures show here; both are undoable.
    void downloadSelection(bool asZip, const QUrl &destination);
    // The local `sources` (remote ones dropped) into the remote folder shown now, under `policy`
    // for names that exist, each unpacked there afterwards with `extract`; nothing off a remote
    // folder. Shows the failures, or "Skipped 2 existing item(s).", and lists the folder again.
    void uploadToSFTP(const QList<QUrl> &sources, FileConflictPolicy policy, bool extract);
    // The selected remote archives, each unpacked on its server into a folder beside it
    // ("Extract 2 SFTP archive(s)"); other items are left out without a word.
    void extractRemoteArchives(bool replaceExisting);
    // Where a terminal or a tool opened from this pane works: the first selected folder (listing
    // order), else the folder shown.
    QUrl folderTarget() const;
    // The one selected item when it is an archive file (not a folder named like one); else none.
    std::optional<QUrl> selectedArchiveURL() const;

    // The dispatcher (PaneTransferDispatch.cpp): a request with a server side goes to the SFTP
    // job unfiltered; a local move passes the safety check first, a local copy goes to the queue
    // at once.
    // `folders`: which sources are folders (not links), when a check before looked them up.
    void transferItems(const QList<QUrl> &sources, const QUrl &destination, bool isMove, FileConflictPolicy policy,
        std::function<void()> start = {}, std::function<void(bool)> completion = {},
        const std::optional<QList<QUrl>> &folders = std::nullopt);
    // Runs `then` with keepBoth when no source name exists in `destination` (looked up off the GUI
    // thread) or when the transfer has a server side (its job gives every item a free name), else
    // after the answer of the published conflict prompt.
    void checkConflicts(
        const QList<QUrl> &sources, const QUrl &destination, std::function<void(FileConflictPolicy)> then);
    // The same with the names already looked up: `taken` are those of the sources that
    // `destination` holds.
    void askAboutTakenNames(
        const QStringList &taken, const QUrl &destination, std::function<void(FileConflictPolicy)> then);
    void resolveConflict(FileConflictPolicy policy);
    void dismissConflictPrompt();
    const std::optional<FileConflictPrompt> &conflictPrompt() const { return m_conflictPrompt; }
    // How many checks before a local transfer (what cannot go, which names are taken) are still
    // running off the GUI thread.
    int transferChecksRunning() const { return m_transferChecks; }
    // Finds and measures the folders among `sources` off the GUI thread; a large scope publishes
    // the safety prompt and keeps `proceed` until it is answered, a small one runs it. A newer
    // check drops an older one's result.
    // `folders`: which sources are folders (not links), when the caller already knows; with none,
    // `proceed` runs at once.
    void runOperationSafetyCheck(FileOperationSafetyKind kind, const QList<QUrl> &sources,
        const std::optional<QUrl> &destination, std::function<void()> proceed,
        const std::optional<QList<QUrl>> &folders = std::nullopt);
    void confirmOperationSafetyPrompt();
    void dismissOperationSafetyPrompt();
    const std::optional<FileOperationSafetyPrompt> &operationSafetyPrompt() const { return m_operationSafetyPrompt; }
    // The entry points: the selection (or dropped items) less what cannot go to `destination`,
    // found off the GUI thread for local items. Nothing goes into a place that allows no change,
    // nor is moved out of one; items dropped from there are copied.
    void copySelectionTo(const QUrl &destination, std::function<void(bool)> completion = {});
    void moveSelectionTo(const QUrl &destination);
    void moveItemsTo(const QUrl &destination, std::function<void(bool)> completion);
    void dropItems(const QList<QUrl> &urls, const QUrl &destination, bool copy);

    // Browsed ZIP archives by workspace URL. Inside a registered workspace the changing commands
    // (cut, paste, new items, rename) refuse with archiveWorkspaceRefusal().
    const QHash<QUrl, ArchiveEditSession> &archiveEditSessions() const { return m_archiveEditSessions; }
    void registerArchiveEditSession(const ArchiveEditSession &session);
    bool isArchiveWorkspace() const;
    static QString archiveWorkspaceRefusal();

    // Edit commands (PaneEditCommands.cpp), for the command bar, menus and shortcuts. Copy and cut
    // fill the in-app clipboard and put the local items on the system clipboard; paste takes the
    // in-app items while the system clipboard is still the app's own, else what another program
    // put there: files (moved when that program marked them cut, else copied), an image (written
    // as PNG), or an http(s) address (downloaded, then moved in). When a move of cut items starts,
    // the clipboard is emptied, as the desktop's file managers do. None of them waits: the
    // transfers go through the dispatcher.
    void copySelection();
    void cutSelection();
    void paste();
    // The selected items' paths (the folder's own path when nothing is selected) as text, one per
    // line; a remote item gives its path on the server, an item inside a browsed archive the
    // archive's path followed by the path inside it.
    void copySelectedPaths();
    void pasteFromClipboard();
    void pasteFromPasteboard();
    void pasteFileURLs(const QList<QUrl> &urls, const QUrl &destination, bool isCut);
    void pasteImageData(const QByteArray &png);
    void pasteWebURL(const QUrl &address);

    // New items (PaneNewItems.h), under the first free name in the folder the pane shows. An
    // empty name gives "New folder" / "New File.txt"; a file name is trimmed, a folder name is not;
    // names holding "/" and "." or ".." are refused at once. Creations are undoable where the
    // place keeps undo; their redo never replaces what took the name meanwhile.
    void createNewFolder(const QString &name = {});
    void createNewFile(const QString &name = {}, const QString &contents = {});

    // Renaming (PaneRename.h). A name taken by a sibling is refused for one item and numbered in
    // a batch; renames are undoable where the place keeps undo. `beginRenameSelection` publishes `renameRequest` for
    // the view's inline editor when exactly one item is selected.
    void renameItem(const FileItem &item, const QString &newName);
    void batchRename(const RenamePlan &plan);
    void beginRenameSelection();
    const std::optional<FileItem> &renameRequest() const { return m_renameRequest; }
    void setRenameRequest(const std::optional<FileItem> &item);

    // Quarantine (PaneQuarantine.cpp): moves the listed local items of `urls` that the risk
    // assessment flags into the private quarantine folder; nothing when none is flagged. Refused
    // while another operation runs; no undo.
    void quarantineItems(const QSet<QUrl> &urls);
    // Secure Delete (PaneSecureDelete.cpp). The availability is none when the listed items of
    // `urls` may be erased, else the reason why not; computed off the GUI thread. The selection
    // checks it again, then erases the items one by one (cancellable between items).
    QCoro::Task<std::optional<QString>> secureDeleteAvailability(const QSet<QUrl> &urls);
    void secureDeleteSelection(const QSet<QUrl> &urls);
    // The command: judges the selection, then publishes `secureDeleteRequest` (a refusal leaves
    // the selection alone). A view answers with `secureDeleteSelection` of its targets, and
    // dismisses it by setting it to none.
    void beginSecureDeleteSelection();
    const std::optional<SecureDeleteRequest> &secureDeleteRequest() const { return m_secureDeleteRequest; }
    void setSecureDeleteRequest(const std::optional<SecureDeleteRequest> &request);

    // Search (PaneSearchFields.cpp). While a query or a filter is set (`hasActiveSearch`), `items`
    // holds the results of a search instead of the listing; the tag filter applies to both and
    // does not count as a search. Each setter that changes a field re-applies the filters (a scope
    // change alone only restarts an active search). A search starts after a pause of
    // PaneTimeLimits::searchPause, so typing starts the work once, and runs off the GUI thread:
    // the current listing is filtered, or with scope `subfolders` the local tree is walked (see
    // PaneSearch.h); a remote folder is searched in its listing only. Its results are published
    // once, filtered by tag and sorted, only while its token, criteria and scope are still the
    // pane's; a newer search, `cancelSearch` and a listing that fails stop it at its next entry.
    const QString &searchText() const { return m_searchFields.text; }
    void setSearchText(const QString &text);
    SearchScope searchScope() const { return m_searchFields.scope; }
    void setSearchScope(SearchScope scope);
    SearchFileType searchFileType() const { return m_searchFields.fileType; }
    void setSearchFileType(SearchFileType type);
    SearchDateFilter searchDateFilter() const { return m_searchFields.date; }
    void setSearchDateFilter(SearchDateFilter filter);
    SearchSizeFilter searchSizeFilter() const { return m_searchFields.size; }
    void setSearchSizeFilter(SearchSizeFilter filter);
    const QString &searchExtension() const { return m_searchFields.extension; }
    void setSearchExtension(const QString &extension);
    bool searchContentRegex() const { return m_searchFields.contentRegex; }
    void setSearchContentRegex(bool on);
    std::optional<FileTag> tagFilter() const { return m_tagFilter; }
    void setTagFilter(std::optional<FileTag> tag);
    bool isSearching() const { return m_isSearching; }
    qint64 searchToken() const { return m_searchToken; }
    // The search fields as criteria, the query and the extension normalised.
    SearchCriteria currentSearchCriteria() const;
    bool hasActiveSearch() const;
    // Starts a search of the current criteria. A content pattern that does not compile shows
    // "Invalid content Regex: " with the engine's error and an empty pane instead.
    void startSearch();
    // Stops the running search (its results are dropped); the fields and the items stay.
    void cancelSearch();
    // Empties the query and every filter, the tag filter included; the scope stays.
    void clearSearch();
    // Takes the criteria's scope, filters and query; the tag filter stays.
    void applySearchCriteria(const SearchCriteria &criteria);
    // Adds the current criteria to the shared recent searches while a search is active.
    void rememberCurrentSearch();
    // Asks the pane's view to put the keyboard focus in its search field.
    void requestSearchFocus();

Q_SIGNALS:
    void currentURLChanged();
    void itemsChanged();
    void selectionChanged();
    void sortOrderChanged();
    void errorMessageChanged();
    void disconnectedServerChanged();
    void showHiddenChanged();
    void showInfoPanelChanged();
    void viewModeChanged();
    void showingThisPCChanged();
    void contentsRevisionChanged();
    void historyChanged();
    // Something the session file records changed (location, options, view mode).
    void sessionSaveRequested();
    // The pane moved to `url`; the recent-places store takes local folders from it.
    void locationVisited(const QUrl &url);
    void gitSnapshotChanged();
    void suspiciousFileOpenPromptChanged();
    void remoteEditConflictPromptChanged();
    void deleteConfirmationChanged();
    void appUninstallConfirmationChanged();
    void conflictPromptChanged();
    void operationSafetyPromptChanged();
    void renameRequestChanged();
    void secureDeleteRequestChanged();
    void searchFieldsChanged();
    void tagFilterChanged();
    void isSearchingChanged();
    // `showsEntriesSoFar` or `entriesReadSoFar` changed.
    void entriesSoFarChanged();
    void searchFocusRequested();
    // A file operation this pane ran changed these local folders (besides the pane's own, which it
    // lists again itself): the other panes showing one of them list it again.
    void foldersChangedByOperation(const QList<QUrl> &folders);

public:
    // For the command files: the backend of the location shown and of any location.
    const std::shared_ptr<LocationBackend> &backend() const { return m_backend; }
    std::shared_ptr<LocationBackend> backendFor(const QUrl &location) const;
    // Runs `command` once the commands started before it have ended.
    void runCommand(std::function<QCoro::Task<>()> command);
    // Selects `selection` and lists the folder again: how every command that changed it ends.
    void selectAndReload(const QSet<QUrl> &selection);
    // Each shows its refusal in errorMessage and returns true when the command must not go on:
    // inside a browsed archive's workspace, when one of `locations` lies in a place that allows no
    // change (an archive's workspace), and while another file operation runs.
    bool refusedInArchiveWorkspace();
    bool refusedAtReadOnly(const QList<QUrl> &locations);
    bool refusedWhileOperationRuns();
    // Shows a message in this pane while it exists; for jobs and undo steps that outlive it.
    std::function<void(const QString &)> errorReporter();
    // The delete and the uninstall once confirmed, where the place has a Trash: the safety check,
    // then the Trash job.
    void trashAfterSafetyCheck(const QList<FileItem> &targets, bool uninstalling);

private:
    // Publishes `m_allItems`, sorted, and shares it with the rows shown.
    void publishWholeListing();
    friend struct TransferCheckInFlight;
    // The search fields as the user typed them (texts untrimmed).
    struct SearchFields {
        QString text;
        SearchScope scope = SearchScope::subfolders;
        SearchFileType fileType = SearchFileType::all;
        SearchDateFilter date = SearchDateFilter::anyTime;
        SearchSizeFilter size = SearchSizeFilter::anySize;
        QString extension;
        bool contentRegex = false;
        bool operator==(const SearchFields &) const = default;
    };
    // Sets the fields and the tag filter at once and re-applies the filters once when anything
    // but the scope changed (a scope change alone restarts only an active search).
    void assignSearchFields(const SearchFields &fields, std::optional<FileTag> tag);
    void setIsSearching(bool searching);
    // Makes every running search stale and clears `isSearching`.
    void endSearch();
    static QCoro::Task<> runSearch(QPointer<PaneViewModel> pane, SearchCriteria criteria, QList<FileItem> items,
        QUrl root, bool showHidden, qint64 token);
    static QCoro::Task<> dropMissingRestoredLocations(QPointer<PaneViewModel> pane);
    struct LoadRequest;
    static QCoro::Task<> loadFolder(
        QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, LoadRequest request);
    // Whether a listing started now may show its first entries before it ends.
    bool mayShowEntriesSoFar(const QUrl &folder) const;
    // `sorted`: the first entries of the listing `token`, in `order`.
    void showEntriesSoFar(QList<FileItem> &&sorted, qint64 token, const SortOrder &order);
    void setShowsEntriesSoFar(bool shows);
    void countEntriesSoFar();
    static QCoro::Task<> mergeMovedItems(QPointer<PaneViewModel> pane, LoadRequest request, QList<QUrl> departed,
        QList<FileItem> arrived, QString folderPrefix);
    // `sorted`: the listing in the request's order.
    void applyListing(QList<FileItem> &&sorted, const std::optional<QString> &errorText, const LoadRequest &request);
    // A listing replaces only a line a listing showed: a command's report, usually followed by the
    // reload that shows its result, stays until it is dismissed or replaced.
    void setListingError(const std::optional<QString> &error);
    void setDisconnectedServer(const std::optional<QString> &sessionKey);
    void setCurrentURL(const QUrl &url);
    void stepHistory(QList<QUrl> &from, QList<QUrl> &to);
    // Shows `target` after the histories were pruned, recording no step.
    void moveOutTo(const QUrl &target);
    void resortItems();
    static QCoro::Task<> sortShownItems(
        QPointer<PaneViewModel> pane, QList<FileItem> items, SortOrder order, qint64 token);
    void publishReordered(ItemOrder::Reordered &&reordered);
    // After any change of the selection: what was derived from it is derived again when asked for.
    void forgetSelectionDerivations();
    // Opens without the risk check: the double-open guard, then by kind and location.
    void performOpen(const FileItem &item, const std::optional<QString> &appID);
    void openRemoteArchive(const FileItem &item);
    void openRemoteItem(const FileItem &item, const std::optional<QString> &appID);
    static QCoro::Task<> downloadAndOpenRemoteItem(QPointer<PaneViewModel> pane,
        QPointer<SFTPConnectionManager> connections, FileItem item, std::optional<QString> appID);
    static QCoro::Task<> runRemoteEditWatch(QPointer<PaneViewModel> pane, std::shared_ptr<EditWatch> watch,
        QUrl localURL, QUuid token, QUrl remoteURL, RemoteEditState remoteBaseline);
    // Forgets a watch that ended, with any question it left open, unless a newer watch owns its
    // copy.
    void endRemoteEditWatch(const QUrl &localURL, const QUuid &token);
    // Leaving the server: every watch ends; copies saved since their last upload are named.
    void cancelRemoteEditWatches();
    static QCoro::Task<> reportUnsavedCopies(
        QPointer<PaneViewModel> pane, QList<std::pair<QUrl, RemoteEditState>> watched);
    static QCoro::Task<> startTerminal(QPointer<PaneViewModel> pane, std::function<void()> start);
    static QCoro::Task<> revealTask(
        QPointer<PaneViewModel> pane, QPointer<PaneViewModel> folderPane, QList<QUrl> items, QUrl folder);
    static QCoro::Task<> prepareRemotePreview(
        QPointer<PaneViewModel> pane, QPointer<SFTPConnectionManager> connections, QList<FileItem> items);
    void setConflictPrompt(const std::optional<FileConflictPrompt> &prompt);
    void setOperationSafetyPrompt(const std::optional<FileOperationSafetyPrompt> &prompt);
    void moveFiltered(const QUrl &destination, std::function<void(bool)> completion);
    // Whether a transfer of `sources` to `destination` has a server side.
    static bool involvesSFTP(const QList<QUrl> &sources, const QUrl &destination);
    static QCoro::Task<> lookUpTakenNames(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend,
        QUrl destination, QStringList names, std::function<void(FileConflictPolicy)> then);
    static QCoro::Task<> scanThenDecide(QPointer<PaneViewModel> pane, quint64 token, QList<QUrl> sources,
        FileOperationSafetyKind kind, std::optional<QUrl> destination, std::function<void()> proceed,
        std::optional<QList<QUrl>> folders);
    // The listed items whose URLs are in `urls`, in listing order.
    QList<FileItem> listedItemsIn(const QSet<QUrl> &urls) const;
    static QCoro::Task<> quarantineTask(QPointer<PaneViewModel> pane, QList<FileItem> targets);
    static QCoro::Task<> secureDeleteTask(QPointer<PaneViewModel> pane, QList<FileItem> targets, QSet<QUrl> urls);
    static QCoro::Task<> publishSecureDeleteRequest(QPointer<PaneViewModel> pane, QSet<QUrl> urls);

    SFTPConnectionManager *m_connections;
    QUrl m_currentURL;
    std::shared_ptr<LocationBackend> m_backend;
    std::shared_ptr<PaneCommandSequence> m_commands;
    QList<FileItem> m_items;
    QList<FileItem> m_allItems;
    mutable QSet<QUrl> m_selectedURLs; // with m_selectsAll, built when first asked for
    bool m_selectsAll = false; // never with no items
    mutable std::optional<QSet<QString>> m_selectedLocations;
    mutable std::optional<QList<int>> m_selectedRows; // in m_items, ascending
    QList<int> m_previousRows;
    // The newest re-sort; anything shown since makes a running one stale.
    qint64 m_sortToken = 0;
    SortOrder m_sortOrder { SortKey { SortField::name, true } };
    std::optional<QString> m_errorMessage;
    bool m_errorFromListing = false;
    bool m_listingFailed = false;
    std::optional<QString> m_disconnectedServer;
    bool m_showHidden = false;
    bool m_showInfoPanel = false;
    ViewMode m_viewMode = ViewMode::list;
    bool m_showingThisPC = false;
    bool m_listingDeferred = false;
    qint64 m_contentsRevision = 0;
    QList<QUrl> m_backStack;
    QList<QUrl> m_forwardStack;
    qint64 m_loadToken = 0;
    qint64 m_shownLoadToken = 0; // the load whose listing is shown; behind m_loadToken while one runs
    QUrl m_listedFolder; // the folder whose entries `m_allItems` holds, or some of them
    QElapsedTimer m_loadStarted;
    std::chrono::milliseconds m_entriesSoFarDelay;
    std::shared_ptr<ListingProgress> m_listingProgress; // of the newest listing of a local folder
    bool m_showsEntriesSoFar = false;
    qsizetype m_entriesReadSoFar = 0;
    QTimer *m_entriesSoFarCount = nullptr;
    std::optional<SuspiciousFileOpenPrompt> m_suspiciousFileOpenPrompt;
    std::optional<LastOpen> m_lastOpen;
    std::optional<DeleteConfirmation> m_deleteConfirmation;
    std::optional<AppUninstallConfirmation> m_appUninstallConfirmation;
    std::optional<FileConflictPrompt> m_conflictPrompt;
    std::function<void(FileConflictPolicy)> m_pendingConflictAction;
    std::optional<FileOperationSafetyPrompt> m_operationSafetyPrompt;
    std::function<void()> m_pendingOperationSafetyAction;
    quint64 m_operationSafetyToken = 0;
    int m_transferChecks = 0;
    QHash<QUrl, ArchiveEditSession> m_archiveEditSessions;
    std::optional<FileItem> m_renameRequest;
    std::optional<SecureDeleteRequest> m_secureDeleteRequest;
    QHash<QUrl, std::shared_ptr<EditWatch>> m_remoteEditTasks;
    QHash<QUrl, QUuid> m_remoteEditTokens;
    QList<RemoteEditConflictPrompt> m_remoteEditConflicts; // oldest first
    // The newest request number, shared with the background reads so they can stop early once
    // superseded; it outlives the pane.
    std::shared_ptr<std::atomic<qint64>> m_currentLoad = std::make_shared<std::atomic<qint64>>(0);
    PaneGitStatus *m_gitStatus = nullptr;
    SearchFields m_searchFields;
    std::optional<FileTag> m_tagFilter;
    bool m_isSearching = false;
    qint64 m_searchToken = 0;
    // The current search's token, shared with its background work so it can stop at once.
    std::shared_ptr<std::atomic<qint64>> m_currentSearch = std::make_shared<std::atomic<qint64>>(0);
};
