/*
 * Turns clicks and pane changes into a chain of open folders and fills their columns from listings
 * made in the background. When the chain or the generation changes, columnsChanged is emitted and
 * listOpenColumns starts a listing for each open folder that has no result or running listing
 * under its current key. The result comes back with the key it was started under, is kept only if
 * that key still holds, and is announced by columnChanged.
 */
#include "pane/ColumnsBrowserModel.h"

#include "core/URLNameOrder.h"
#include "locations/LocationBackend.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "platform/DetachedTask.h"
#include "remote/SFTPConnectionManager.h"

namespace {

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<QList<FileItem>()> folderFirstSort(QList<FileItem> items)
{
    // The list is sorted in place and moved out, so the step gives its result only once.
    return [items = std::move(items)]() mutable {
        sortFileItemsFolderFirst(items);
        return std::move(items);
    };
}

} // namespace

ColumnsBrowserModel::ColumnsBrowserModel(PaneViewModel &pane, QObject *parent, SFTPConnectionManager *connections)
    : QObject(parent)
    , m_pane(pane)
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
    , m_hoverPreview(this, m_connections)
{
    const auto relist = [this] {
        invalidateAll();
        m_hoverPreview.reset();
    };
    connect(&pane, &PaneViewModel::showHiddenChanged, this, relist);
    connect(&pane, &PaneViewModel::contentsRevisionChanged, this, relist);
    // The stack is emptied first, so invalidateAll announces a single column and finds no folder
    // to list.
    connect(&pane, &PaneViewModel::currentURLChanged, this, [this] {
        m_stack.clear();
        m_anchor.reset();
        invalidateAll();
    });
}

// Built from the present state, so comparing a remembered key with a fresh one shows whether a
// result is outdated: "3|0|/tmp" no longer matches once the generation is 4.
QString ColumnsBrowserModel::columnKey(const QUrl &folder) const
{
    return QString::number(m_generation) + (m_pane.showHidden() ? QStringLiteral("|1|") : QStringLiteral("|0|"))
        + folder.path();
}

ColumnsBrowserModel::Column ColumnsBrowserModel::column(int level) const
{
    if (level == 0)
        return { m_pane.currentURL(), ColumnState::listed, m_pane.items(), {} };
    // Starts as loading and stays so when neither a listing nor a failure is stored under the
    // current key.
    Column column;
    column.folder = m_stack.value(level - 1);
    const QString key = columnKey(column.folder);
    if (const auto listed = m_loaded.constFind(key); listed != m_loaded.cend()) {
        column.state = ColumnState::listed;
        column.items = *listed;
    } else if (const auto failed = m_failures.constFind(column.folder);
               failed != m_failures.cend() && failed->key == key) {
        column.state = ColumnState::failed;
        column.errorText = failed->text;
    }
    return column;
}

bool ColumnsBrowserModel::isHighlighted(int level, const FileItem &item) const
{
    // m_stack[level] is the folder listed at level + 1, the one opened from a row of this column.
    if (level < m_stack.size() && FileItem::locationOf(m_stack[level]) == item.location())
        return true;
    return m_pane.selection().contains(item.url());
}

void ColumnsBrowserModel::click(int level, const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    // Also keeps level within the stack's size, so the resize below can only shrink it.
    if (level < 0 || level >= columnCount())
        return;
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        const PaneSelection::Outcome outcome
            = PaneSelection::outcome(item.url(), column(level).items, m_pane.selection(), m_anchor, modifiers);
        m_anchor = outcome.anchor;
        m_pane.setSelection(outcome.selection);
        return;
    }
    // Read before the selection changes: `item` may refer into a listing the change rebuilds.
    const QUrl url = item.url();
    const bool opens = item.isBrowsableFolder();
    m_anchor = url;
    m_pane.setSelection({ url });
    // With A, B and C open, a click at level 1 is a click inside A: one entry is kept, and opening
    // D there leaves A and D. A file clicked in the last column changes no column, hence the early
    // return.
    const qsizetype kept = level;
    if (m_stack.size() == kept && !opens)
        return;
    m_stack.resize(kept);
    for (auto it = m_failures.begin(); it != m_failures.end();)
        it = m_stack.contains(it.key()) ? std::next(it) : m_failures.erase(it);
    if (opens) {
        // A folder that could not be read is tried again when it is opened again.
        m_failures.remove(url);
        m_stack.append(url);
    }
    // Emitted before the listing starts, so listeners know the new column before columnChanged can
    // name it.
    Q_EMIT columnsChanged();
    listOpenColumns();
}

QUrl ColumnsBrowserModel::dropDestination(int level, const std::optional<FileItem> &row) const
{
    if (row) {
        if (const std::optional<QUrl> folder = row->browsableFolderURL())
            return *folder;
    }
    return level == 0 ? m_pane.currentURL() : m_stack.value(level - 1, m_pane.currentURL());
}

void ColumnsBrowserModel::invalidateAll()
{
    m_loaded = {};
    m_loading.clear();
    m_failures.clear();
    // Running listings are not cancelled; the new generation outdates their keys, and list drops
    // what they bring. It must rise before listOpenColumns builds the new keys.
    ++m_generation;
    Q_EMIT columnsChanged();
    listOpenColumns();
}

void ColumnsBrowserModel::listOpenColumns()
{
    for (const QUrl &folder : std::as_const(m_stack)) {
        const QString key = columnKey(folder);
        if (m_loaded.contains(key) || m_loading.contains(key))
            continue;
        // Without this, a click in any column would list an unreadable folder again. The failure
        // stands until the folder is opened again, its column closes or the generation rises.
        if (const auto failed = m_failures.constFind(folder); failed != m_failures.cend() && failed->key == key)
            continue;
        // Marked before the call, because list runs at once up to its first wait and removes the
        // key when it ends; a mark set afterwards could stay behind and block the folder.
        m_loading.insert(key);
        list(this, folder, key, m_pane.showHidden(), m_connections);
    }
}

// Static, with its arguments by value, because the model may be destroyed during a wait; self is
// tested after the last wait and before any member is used.
QCoro::Task<> ColumnsBrowserModel::list(
    QPointer<ColumnsBrowserModel> self, QUrl folder, QString key, bool showHidden, SFTPConnectionManager *connections)
{
    const std::shared_ptr<LocationBackend> backend = LocationBackend::forLocation(folder, *connections);
    LocationListing listing = co_await backend->list(folder, showHidden, {}, {});
    // A remote column keeps the server's order.
    if (!listing.errorText && !backend->capabilities().remote)
        listing.items = co_await awaitDetached(folderFirstSort(std::move(listing.items)));
    if (!self)
        co_return;
    self->m_loading.remove(key);
    if (self->columnKey(folder) != key)
        co_return;
    if (listing.errorText)
        self->m_failures.insert(folder, { key, *listing.errorText });
    else
        self->storeListing(key, std::move(listing.items));
    // The column may have closed meanwhile. Then no level matches and nothing is announced, but
    // the listing stays stored for the next opening.
    for (int level = 1; level < self->columnCount(); ++level) {
        if (self->m_stack[level - 1] == folder)
            Q_EMIT self->columnChanged(level);
    }
}

void ColumnsBrowserModel::storeListing(const QString &key, QList<FileItem> items)
{
    // The seventeenth listing starts the sweep. With three columns open at most three listings
    // remain, and the new one goes as well if its own column has closed. Open columns are kept
    // even when they alone exceed the limit.
    m_loaded.insert(key, std::move(items));
    if (m_loaded.size() <= storedListingLimit)
        return;
    QSet<QString> open;
    for (const QUrl &folder : std::as_const(m_stack))
        open.insert(columnKey(folder));
    for (auto it = m_loaded.begin(); it != m_loaded.end();)
        it = open.contains(it.key()) ? std::next(it) : m_loaded.erase(it);
}

#include "moc_ColumnsBrowserModel.cpp"
