/*
 * Builds one flat list of lines from favourites, quick access, connections, recent places and
 * volumes, and replaces it in a model reset when a source changes. Folder lines point at nodes
 * that outlive a rebuild, keyed by URL, so open folders stay open. Expanding and collapsing
 * instead edit the list in place. Subfolders are listed on separate threads that never touch the
 * model: a result comes back with its node's serial number and is dropped if that node is gone.
 * Nodes must therefore be taken out of the live table before they are freed.
 */
#include "views/window/SidebarModel.h"

#include "app/ColorPalette.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FavoritesStore.h"
#include "core/RecentLocationsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "platform/DetachedTask.h"
#include "platform/GVfsMountNames.h"
#include "platform/MountedVolumes.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Index into m_topFolders. Only the three sections with folder rows may ask; the default stands
// for This PC, and another section would share its slot.
int folderSlot(SidebarModel::Section section)
{
    switch (section) {
    case SidebarModel::Section::Favorites:
        return 0;
    case SidebarModel::Section::QuickAccess:
        return 1;
    default:
        return 2;
    }
}

// Translated at each call, so a rebuild after a change of language shows the new titles.
QString sectionTitle(SidebarModel::Section section)
{
    switch (section) {
    case SidebarModel::Section::Favorites:
        return SidebarModel::tr("Favorites");
    case SidebarModel::Section::QuickAccess:
        return SidebarModel::tr("Quick access");
    case SidebarModel::Section::SSH:
        return SidebarModel::tr("SSH connections");
    case SidebarModel::Section::Recent:
        return SidebarModel::tr("Recent locations");
    case SidebarModel::Section::Frequent:
        return SidebarModel::tr("Frequently used");
    case SidebarModel::Section::ThisPC:
        return SidebarModel::tr("This PC");
    }
    return {};
}

// A recent or frequent row: the last path component, or the whole path when that is empty; a
// GVfs mount's root by the mount's name.
QString recentTitle(const QUrl &url)
{
    if (const std::optional<GVfsMountNames::Place> place = GVfsMountNames::shared().placeOf(url);
        place && place->innerPath.isEmpty())
        return place->name;
    // "/home/me/Music" gives "Music". "/" and a path that ends in a slash have no file name and
    // are shown as the whole path.
    const QString name = url.fileName();
    return name.isEmpty() ? url.path() : name;
}

// Builds its lists in ordinary functions: see the warning in DetachedTask.h.
QCoro::Task<QList<SidebarEntry>> buildQuickAccess()
{
    return awaitDetached([] { return SidebarEntries::quickAccessEntries(); });
}

// Folder listings have threads of their own: a listing stuck on a hung mount holds one of these,
// never a worker of the shared pool that the rest of the application waits on.
QThreadPool &listingPool()
{
    // Made at the first use and never deleted, because a QThreadPool's destructor waits for its
    // running threads and a hung listing would then hold up the program's exit. With four threads
    // a fifth listing waits in the queue.
    static auto *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(4);
        return threads;
    }();
    return *pool;
}

// The subfolders and their row titles: the titles too are made on the listing's thread, since
// taking the names of 10,000 URLs apart would hold the window for milliseconds.
struct ChildFolders {
    // The two lists run in parallel: the title at an index belongs to the URL at the same index,
    // and expand relies on equal lengths.
    QList<QUrl> urls;
    QStringList titles;
};

QFuture<ChildFolders> startListing(const QUrl &url)
{
    // The URL is captured by value because the work runs on another thread, after the caller's
    // reference may have ended.
    return QtConcurrent::run(&listingPool(), [url] {
        ChildFolders children { SidebarEntries::listChildDirectories(url), {} };
        children.titles.reserve(children.urls.size());
        for (const QUrl &child : std::as_const(children.urls))
            children.titles.append(child.fileName());
        return children;
    });
}

// Takes the URL by value, so the coroutine's frame holds its own copy while it is suspended.
QCoro::Task<ChildFolders> listFolder(QUrl url)
{
    co_return co_await startListing(url);
}

} // namespace

// Keeps references to the stores, which must outlive the model, and connects each to the smallest
// refresh that does: a changed list rebuilds the lines, a changed login state only repaints
// connection rows.
SidebarModel::SidebarModel(FavoritesStore &favorites, RecentLocationsStore &recents,
    SavedSSHConnectionsStore &connections, SFTPConnectionActivity &activity, QObject *parent)
    : QAbstractListModel(parent)
    , m_favorites(favorites)
    , m_recents(recents)
    , m_connections(connections)
    , m_activity(activity)
    , m_volumeMonitor(new VolumeMonitor(this))
{
    connect(&m_favorites, &FavoritesStore::favoritesChanged, this, &SidebarModel::rebuild);
    connect(&m_recents, &RecentLocationsStore::locationsChanged, this, &SidebarModel::rebuild);
    connect(&m_recents, &RecentLocationsStore::frequentLocationsChanged, this, &SidebarModel::rebuild);
    connect(&m_connections, &SavedSSHConnectionsStore::profilesChanged, this, &SidebarModel::rebuild);
    connect(
        &m_activity, &SFTPConnectionActivity::connectingIdentifiersChanged, this, &SidebarModel::refreshConnections);
    connect(&m_activity, &SFTPConnectionActivity::onlineIdentifiersChanged, this, &SidebarModel::refreshConnections);
    connect(m_volumeMonitor, &VolumeMonitor::mountsChanged, this, &SidebarModel::reloadVolumes);
    connect(&GVfsMountNames::shared(), &GVfsMountNames::changed, this, &SidebarModel::rebuild);
    // The lines are there at once, without volumes or quick access; the next call adds the volumes
    // directly and the quick-access rows when their background task is done.
    rebuild();
    loadQuickAccessAndVolumes();
}

SidebarModel::~SidebarModel() = default;

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: indents come from a node's depth, not from child indexes.
    return parent.isValid() ? 0 : int(m_lines.size());
}

// Serves plain text for the standard roles; the sidebar's delegate reads line() instead. A
// connection's text comes from its profile, since its title is left empty.
QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line &shown = line(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.kind == LineKind::Connection ? shown.profile->name : shown.title;
    case Qt::AccessibleTextRole:
        // A folder that can be opened is read out with its action, such as "Expand Music" while
        // closed and "Collapse Music" while open.
        if (shown.kind == LineKind::Folder && shown.node->hasDisclosure())
            return (shown.node->expanded ? tr("Collapse ") : tr("Expand ")) + shown.title;
        return shown.kind == LineKind::Connection ? shown.profile->name : shown.title;
    default:
        return {};
    }
}

// Gives the first matching row from the top, or -1. An empty title matches every line of that kind
// in the section.
int SidebarModel::findLine(Section section, LineKind kind, const QString &title) const
{
    for (size_t row = 0; row < m_lines.size(); ++row) {
        const Line &candidate = m_lines[row];
        const QString shown = candidate.kind == LineKind::Connection ? candidate.profile->name : candidate.title;
        if (candidate.section == section && candidate.kind == kind && (title.isEmpty() || shown == title))
            return int(row);
    }
    return -1;
}

// The topmost match wins when a folder is shown both as a row of its own and inside an expanded
// one.
int SidebarModel::findFolder(Section section, const QUrl &url) const
{
    for (size_t row = 0; row < m_lines.size(); ++row) {
        const Line &candidate = m_lines[row];
        if (candidate.section == section && candidate.kind == LineKind::Folder && candidate.url == url)
            return int(row);
    }
    return -1;
}

// An unknown serial gives a null pointer from the table and so -1, as for a folder whose row has
// been removed.
int SidebarModel::findFolder(quint64 serial) const
{
    const FolderNode *node = m_liveNodes.value(serial);
    return node ? lineOf(node) : -1;
}

// Opens or closes a section and rebuilds the list.
void SidebarModel::toggleSection(Section section)
{
    bool &expanded = m_expanded[int(section)];
    expanded = !expanded;
    // Rows of a collapsed section are gone; shown again they start folded and unlisted.
    if (!expanded && (section == Section::Favorites || section == Section::QuickAccess || section == Section::ThisPC)) {
        // The nodes leave the live table before clear() frees them, so a listing still under way
        // finds nothing when it ends. The current lines keep pointing at the freed nodes, which is
        // why the rebuild has to follow at once.
        for (const std::shared_ptr<FolderNode> &node : std::as_const(m_topFolders[folderSlot(section)]))
            forget(*node);
        m_topFolders[folderSlot(section)].clear();
    }
    rebuild();
}

// Enters the node's address in the live table, so the node must already be in its final place and
// must not move afterwards. Serials are counted up and not used again, so a late listing cannot
// hit a newer node for the same folder.
void SidebarModel::setUpNode(FolderNode &node, const QUrl &url, const QString &title, const QString &symbol,
    const QColor &color, bool localizesTitle, int depth)
{
    node.serial = m_nextSerial++;
    node.url = url;
    node.title = title;
    node.systemImage = symbol;
    node.color = color;
    node.localizesTitle = localizesTitle;
    node.depth = depth;
    m_liveNodes.insert(node.serial, &node);
}

// Removes a node and its whole subtree from the live table, but frees nothing. Call it before the
// nodes are destroyed.
void SidebarModel::forget(FolderNode &node)
{
    m_liveNodes.remove(node.serial);
    for (FolderNode &child : node.children)
        forget(child);
}

// Finds the section's node for this URL or makes a new one. Title, symbol and colour are refreshed
// each time, while the expansion and the listing stay. The hash holds shared pointers, so the
// returned address remains good when the hash grows.
SidebarModel::FolderNode *SidebarModel::topFolder(Section section, const QString &title, const QString &symbol,
    const QColor &color, const QUrl &url, bool localizesTitle)
{
    QHash<QString, std::shared_ptr<FolderNode>> &nodes = m_topFolders[folderSlot(section)];
    const QString key = url.toString();
    auto found = nodes.find(key);
    if (found == nodes.end()) {
        found = nodes.insert(key, std::make_shared<FolderNode>());
        setUpNode(**found, url, title, symbol, color, localizesTitle, 0);
    }
    FolderNode &node = **found;
    node.title = title;
    node.systemImage = symbol;
    node.color = color;
    return &node;
}

// Copies the node's looks into a line and keeps a pointer for its state. Quick-access titles are
// translated here, so the node keeps the untranslated key.
SidebarModel::Line SidebarModel::folderLine(FolderNode &node, Section section) const
{
    Line folder;
    folder.kind = LineKind::Folder;
    folder.section = section;
    folder.node = &node;
    folder.url = node.url;
    folder.title = node.localizesTitle ? QCoreApplication::translate("SidebarView", node.title.toUtf8()) : node.title;
    folder.systemImage = node.systemImage;
    folder.color = node.color;
    // The depth is asked first: a folder inside a favourite is a Subfolder, and only the top row
    // is a Favorite.
    folder.rowKind = node.depth > 0       ? RowKind::Subfolder
        : section == Section::Favorites   ? RowKind::Favorite
        : section == Section::QuickAccess ? RowKind::QuickAccess
                                          : RowKind::Volume;
    return folder;
}

// Puts a folder before its children, depth first, and skips the children of closed folders.
// collapse relies on this: a subtree is one unbroken run of lines.
void SidebarModel::appendSubtree(std::vector<Line> &lines, FolderNode &node, Section section) const
{
    lines.push_back(folderLine(node, section));
    if (node.expanded)
        for (FolderNode &child : node.children)
            appendSubtree(lines, child, section);
}

// Counts the lines below a node without the node itself. Three subfolders, one of them open with
// two of its own, give 3 + 2 = 5. It has to follow the same rule as appendSubtree, since collapse
// removes that many lines.
int SidebarModel::subtreeLineCount(const FolderNode &node) const
{
    int count = 0;
    if (node.expanded)
        for (const FolderNode &child : node.children)
            count += 1 + subtreeLineCount(child);
    return count;
}

// Appends a section's header and, if it is open, its rows. For sections with folders it also
// brings the stored nodes up to date.
void SidebarModel::appendSection(std::vector<Line> &lines, Section section)
{
    Line header;
    header.kind = LineKind::Header;
    header.section = section;
    header.title = sectionTitle(section);
    header.firstSection = lines.empty();
    lines.push_back(header);
    // A closed section shows just its header; toggleSection has already dropped its folder nodes.
    if (!m_expanded[int(section)])
        return;

    // Collects the nodes used in this pass; what is missing from it at the end has lost its row.
    QHash<QString, std::shared_ptr<FolderNode>> kept;
    const auto folderRow
        = [&](const QString &title, const QString &symbol, const QColor &color, const QUrl &url, bool localizes) {
              FolderNode *node = topFolder(section, title, symbol, color, url, localizes);
              // The second shared pointer keeps the node alive when the section's table is
              // replaced below.
              kept.insert(url.toString(), m_topFolders[folderSlot(section)].value(url.toString()));
              appendSubtree(lines, *node, section);
          };
    const auto plainRow = [&](RowKind kind, const QUrl &url, const QString &title, const QString &symbol,
                              const QColor &color, const QString &trailing) {
        Line row;
        row.kind = LineKind::Row;
        row.section = section;
        row.rowKind = kind;
        row.url = url;
        row.title = title;
        row.systemImage = symbol;
        row.color = color;
        row.trailingImage = trailing;
        lines.push_back(std::move(row));
    };
    const auto text = [&](LineKind kind, const QString &title) {
        Line row;
        row.kind = kind;
        row.section = section;
        row.title = title;
        lines.push_back(std::move(row));
    };

    switch (section) {
    case Section::Favorites:
        if (m_favorites.favorites().isEmpty())
            text(LineKind::FavoritesHint, tr("Click ⭐ in a pane or right-click a folder → Add to Favorites"));
        for (const QUrl &url : m_favorites.favorites())
            folderRow(url.fileName().isEmpty() ? url.path() : url.fileName(), QStringLiteral("folder.fill"),
                ColorPalette::gold, url, false);
        break;
    case Section::QuickAccess:
        for (const SidebarEntry &entry : std::as_const(m_quickAccess))
            folderRow(entry.name, entry.systemImage, entry.color, entry.url, true);
        break;
    case Section::SSH:
        if (m_connections.profiles().isEmpty()) {
            text(LineKind::ConnectionsButton, tr("Save a server for quick reconnect"));
        } else {
            for (const SavedSSHConnection &profile : m_connections.profiles()) {
                Line row;
                row.kind = LineKind::Connection;
                row.section = section;
                // The lines share one copy of the profile, so copying a line stays cheap and the
                // profile does not depend on the store's list.
                row.profile = std::make_shared<const SavedSSHConnection>(profile);
                lines.push_back(std::move(row));
            }
            text(LineKind::ConnectionsButton, tr("Manage Connections…"));
        }
        break;
    case Section::Recent:
        if (m_recents.locations().isEmpty())
            text(LineKind::EmptyText, tr("Folders you open will appear here."));
        for (const QUrl &url : m_recents.locations())
            plainRow(RowKind::Recent, url, recentTitle(url), QStringLiteral("clock.arrow.circlepath"),
                ColorPalette::teal, QStringLiteral("pin"));
        break;
    case Section::Frequent:
        if (m_recents.frequentLocations().isEmpty())
            text(LineKind::EmptyText, tr("Your most opened folders will appear here."));
        for (const QUrl &url : m_recents.frequentLocations())
            plainRow(RowKind::Frequent, url, recentTitle(url), QStringLiteral("chart.bar.fill"), ColorPalette::teal,
                QStringLiteral("pin"));
        break;
    case Section::ThisPC:
        // This row has no URL; its kind tells a receiver what was clicked.
        plainRow(RowKind::ThisPC, {}, tr("This PC"), QStringLiteral("display"), ColorPalette::blue, {});
        for (const SidebarEntry &entry : std::as_const(m_volumes))
            folderRow(entry.name, entry.systemImage, entry.color, entry.url, false);
        break;
    }

    if (section == Section::Favorites || section == Section::QuickAccess || section == Section::ThisPC) {
        // Rows no longer listed are gone with their state.
        QHash<QString, std::shared_ptr<FolderNode>> &nodes = m_topFolders[folderSlot(section)];
        // Forgetting comes before the assignment, which frees the nodes that are not in kept.
        for (auto node = nodes.cbegin(); node != nodes.cend(); ++node)
            if (!kept.contains(node.key()))
                forget(**node);
        nodes = std::move(kept);
    }
}

// Makes the new list aside and swaps it in between the reset signals, so a view never sees it half
// built. The sections appear in the order given here.
void SidebarModel::rebuild()
{
    std::vector<Line> lines;
    for (const Section section :
        { Section::Favorites, Section::QuickAccess, Section::SSH, Section::Recent, Section::Frequent, Section::ThisPC })
        appendSection(lines, section);
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

// Searches by address. A result of -1 means that the node has no line at present.
int SidebarModel::lineOf(const FolderNode *node) const
{
    for (size_t row = 0; row < m_lines.size(); ++row)
        if (m_lines[row].node == node)
            return int(row);
    return -1;
}

// Ignores rows that are no folders and folders without a disclosure, so it can be called for any
// clicked row. expand and collapse do not check the row themselves.
void SidebarModel::toggleFolder(int row)
{
    if (row < 0 || row >= rowCount() || line(row).kind != LineKind::Folder)
        return;
    FolderNode &node = *line(row).node;
    if (!node.hasDisclosure())
        return;
    if (node.expanded)
        collapse(row);
    else
        expand(row);
}

// Opens a folder row. It can run twice for one click: first while the listing is still missing,
// when it only marks the folder as open, then from finishListing to add the rows.
void SidebarModel::expand(int row)
{
    FolderNode &node = *m_lines[size_t(row)].node;
    node.expanded = true;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
    if (!node.listed || node.childURLs.isEmpty())
        return; // the subfolders follow their listing
    // One block for the subfolders' rows, filled in place: its rows never move, so lines and
    // listings can point at them.
    const qsizetype count = node.childURLs.size();
    node.children = std::vector<FolderNode>(size_t(count));
    // Makes room in the live table once, rather than letting it grow step by step for a large
    // folder.
    m_liveNodes.reserve(m_liveNodes.size() + count);
    const QString symbol = QStringLiteral("folder.fill");
    for (qsizetype child = 0; child < count; ++child)
        setUpNode(node.children[size_t(child)], node.childURLs.at(child), node.childTitles.at(child), symbol,
            ColorPalette::gold, false, node.depth + 1);
    // Lines are large: made in their place in the list rather than made aside and moved in.
    const Section section = m_lines[size_t(row)].section;
    // The bounds are inclusive: three subfolders under row 4 become rows 5 to 7.
    beginInsertRows({}, row + 1, row + int(count));
    // May move all lines in memory, so the section was copied out beforehand. The empty lines have
    // to be filled before endInsertRows lets the view read them.
    m_lines.insert(m_lines.begin() + row + 1, size_t(count), Line());
    for (qsizetype child = 0; child < count; ++child)
        m_lines[size_t(row + 1 + child)] = folderLine(node.children[size_t(child)], section);
    endInsertRows();
}

// Closes a folder and drops the nodes below it, so subfolders are closed when it opens again. Its
// own listing is kept and the next expand needs no new one.
void SidebarModel::collapse(int row)
{
    FolderNode &node = *m_lines[size_t(row)].node;
    // Counted while the folder is still marked as open, since a closed one counts as 0.
    const int count = subtreeLineCount(node);
    node.expanded = false;
    if (count > 0) {
        // With 5 lines below row 4 this removes rows 5 to 9. The lines go before the nodes they
        // point at.
        beginRemoveRows({}, row + 1, row + count);
        m_lines.erase(m_lines.begin() + row + 1, m_lines.begin() + row + 1 + count);
        for (FolderNode &child : node.children)
            forget(child);
        node.children.clear();
        endRemoveRows();
    } else {
        // No rows were shown, for example because the listing has not ended, and an empty range
        // must not be announced as removed.
        for (FolderNode &child : node.children)
            forget(child);
        node.children.clear();
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

// Starts a listing for each folder row in the range that has neither a result nor one under way,
// so repeated calls from scrolling are cheap. Bounds outside the list are clamped.
void SidebarModel::listVisibleFolders(int first, int last)
{
    first = qMax(0, first);
    last = qMin(last, rowCount() - 1);
    for (int row = first; row <= last; ++row) {
        const Line &shown = line(row);
        if (shown.kind != LineKind::Folder || shown.node->listed || shown.node->listing)
            continue;
        FolderNode &node = *shown.node;
        node.listing = true;
        // The lambda captures nothing because it is destroyed at the end of this statement while
        // its coroutine is still waiting; what the coroutine needs travels in its parameters. The
        // guarded pointer turns null if the model is deleted meanwhile, and the serial stands in
        // for a node pointer that might no longer be valid.
        [](QPointer<SidebarModel> model, quint64 serial, QUrl url) -> QCoro::Task<void> {
            ChildFolders children = co_await listFolder(url);
            if (model)
                model->finishListing(serial, std::move(children.urls), std::move(children.titles));
        }(this, node.serial, node.url);
    }
}

// Stores a listing's result in its node, if that still exists, and refreshes its row.
void SidebarModel::finishListing(quint64 serial, QList<QUrl> children, QStringList titles)
{
    FolderNode *node = m_liveNodes.value(serial);
    if (!node)
        return; // the row went away meanwhile
    node->listing = false;
    node->listed = true;
    node->childURLs = std::move(children);
    node->childTitles = std::move(titles);
    const int row = lineOf(node);
    if (row >= 0) {
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
        // The user opened the folder before its listing ended, so the rows are added now. The
        // check for no children keeps them from being made twice.
        if (node->expanded && !node->childURLs.isEmpty() && node->children.empty())
            expand(row);
    }
    Q_EMIT folderListed(node->url);
}

// Signing in is checked first, so a connection in both lists counts as signing in.
SidebarModel::ConnectionState SidebarModel::connectionState(const SavedSSHConnection &profile) const
{
    const QString key = profile.sessionKey();
    if (m_activity.connectingIdentifiers().contains(key))
        return ConnectionState::SigningIn;
    if (m_activity.onlineIdentifiers().contains(key))
        return ConnectionState::Online;
    return ConnectionState::Offline;
}

// The lines hold no login state, so announcing a change is enough: the view asks connectionState
// again when it paints and when it checks its spinner.
void SidebarModel::refreshConnections()
{
    for (size_t row = 0; row < m_lines.size(); ++row)
        if (m_lines[row].kind == LineKind::Connection) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed);
        }
}

void SidebarModel::setQuickAccess(QList<SidebarEntry> entries)
{
    // An unchanged list causes no reset, which would also clear the view's hover.
    if (entries == m_quickAccess)
        return;
    m_quickAccess = std::move(entries);
    rebuild();
}

void SidebarModel::setVolumes(QList<SidebarEntry> entries)
{
    if (entries == m_volumes)
        return;
    m_volumes = std::move(entries);
    rebuild();
}

// Runs when the monitor reports a change of mounts; setVolumes ignores it if the entries stayed
// the same.
void SidebarModel::reloadVolumes()
{
    setVolumes(SidebarEntries::volumeEntries());
}

// Volumes are read directly on the calling thread, while quick access needs the file system and is
// awaited. As in listVisibleFolders, the lambda captures nothing and checks that the model still
// exists.
void SidebarModel::loadQuickAccessAndVolumes()
{
    reloadVolumes();
    [](QPointer<SidebarModel> model) -> QCoro::Task<void> {
        QList<SidebarEntry> entries = co_await buildQuickAccess();
        if (model)
            model->setQuickAccess(std::move(entries));
    }(this);
}

#include "moc_SidebarModel.cpp"
