/*
 * Joins the menus' entries into one table indexed by `CommandID`, works out which pane, tab and
 * items a context means, and runs commands. A command does its work through its entry's `run` or,
 * where that is null, through a handler registered at run time. `run` passes through `isAvailable`
 * first, which is what guarantees that a handler exists when it is looked up.
 */
#include "commands/Commands.h"

#include "commands/CommandGroups.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Derived from the last enumerator, so an id added after `showGitTools` must take its place here.
constexpr std::size_t commandCount = std::size_t(CommandID::showGitTools) + 1;

// Every menu's entries in the order of CommandID, so that an id indexes its entry. A command
// declared twice or not at all stops the application at its first look-up.
const std::vector<Command> &table()
{
    static const std::vector<Command> entries = [] {
        std::vector<Command> joined;
        for (const std::span<const Command> group : CommandGroups::all())
            joined.insert(joined.end(), group.begin(), group.end());
        std::sort(joined.begin(), joined.end(), [](const Command &a, const Command &b) { return a.id < b.id; });
        if (joined.size() != commandCount)
            qFatal("The command table holds %zu entries for %zu commands", joined.size(), commandCount);
        // The right size alone does not prove a complete table: with id 3 declared twice and id 7
        // missing the count still matches, but index 4 then holds id 3 and the check stops there.
        for (std::size_t index = 0; index < joined.size(); ++index) {
            if (joined[index].id != CommandID(index))
                qFatal("The command table declares \"%s\" twice or misses the command before it", joined[index].name);
        }
        return joined;
    }();
    return entries;
}

QHash<CommandID, Commands::Handler> &handlers()
{
    static QHash<CommandID, Commands::Handler> registered;
    return registered;
}

} // namespace

PaneViewModel *CommandContext::targetPane() const
{
    return pane ? pane : tabs.activePane();
}

// A given pane leads to the tab that holds it, which need not be the selected one.
ExplorerTab *CommandContext::targetTab() const
{
    return pane ? tabs.tabOf(*pane) : tabs.selectedTab();
}

QSet<QUrl> CommandContext::targetURLs() const
{
    if (targets)
        return *targets;
    const PaneViewModel *target = targetPane();
    return target ? target->selection() : QSet<QUrl>();
}

qsizetype CommandContext::targetCount() const
{
    if (targets)
        return targets->size();
    const PaneViewModel *target = targetPane();
    return target ? target->selectionCount() : 0;
}

// Walks the pane's listing rather than the set, which gives listing order and drops targets that
// are not listed; the result can therefore be shorter than `targetCount`.
QList<FileItem> CommandContext::targetItems() const
{
    const PaneViewModel *target = targetPane();
    if (!target)
        return {};
    if (!targets)
        return target->selectedItems();
    QList<FileItem> listed;
    for (const FileItem &item : target->items()) {
        if (targets->contains(item.url()))
            listed.append(item);
    }
    return listed;
}

// An empty set that was given clears the selection; no set at all leaves it alone.
void CommandContext::selectTargets() const
{
    if (PaneViewModel *target = targetPane(); target && targets)
        target->setSelection(*targets);
}

namespace Commands {

std::span<const Command> all()
{
    return table();
}

const Command &command(CommandID id)
{
    return table()[std::size_t(id)];
}

std::optional<CommandID> fromName(const QString &name)
{
    for (const Command &entry : table()) {
        if (name == QLatin1String(entry.name))
            return entry.id;
    }
    return std::nullopt;
}

QString name(CommandID id)
{
    return QString::fromLatin1(command(id).name);
}

QString title(CommandID id)
{
    return QCoreApplication::translate("Commands", command(id).title);
}

QString detail(CommandID id)
{
    const char *text = command(id).detail;
    return *text ? QCoreApplication::translate("Commands", text) : QString();
}

QString symbol(CommandID id)
{
    return QString::fromLatin1(command(id).symbol);
}

// The entry's own condition applies to handler commands too. An entry with a `run` never consults
// the handlers; one without needs a registered handler, whose own condition may still refuse.
bool isAvailable(CommandID id, const CommandContext &context)
{
    const Command &entry = command(id);
    if (entry.isAvailable && !entry.isAvailable(context))
        return false;
    if (entry.run)
        return true;
    const auto handler = handlers().constFind(id);
    return handler != handlers().cend() && (!handler->isAvailable || handler->isAvailable());
}

bool isEnabled(CommandID id, const CommandContext &context)
{
    const Command &entry = command(id);
    return isAvailable(id, context) && (!entry.isEnabled || entry.isEnabled(context));
}

bool run(CommandID id, const CommandContext &context)
{
    if (!isAvailable(id, context))
        return false;
    const Command &entry = command(id);
    if (entry.run) {
        entry.run(context);
        return true;
    }
    // A copy, so a handler that replaces or clears its own registration does not destroy the
    // function being run.
    const Handler handler = handlers().value(id);
    if (handler.runInContext)
        handler.runInContext(context);
    else
        handler.run();
    return true;
}

// Replaces an earlier handler for the same id.
void setHandler(CommandID id, Handler handler)
{
    handlers().insert(id, std::move(handler));
}

void clearHandler(CommandID id)
{
    handlers().remove(id);
}

} // namespace Commands
