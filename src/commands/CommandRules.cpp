/*
 * Decides for the command table whether a context gives a command something to work on, and picks
 * out the items it would take. The rules read pane, tab and targets through `CommandContext`, so
 * targets given by a context menu replace the selection. `targetCount` counts what was given,
 * while `targetItems` holds just those listed in the pane, so several rules check both.
 */
#include "commands/CommandRules.h"

#include "app/AppearanceSettings.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"

#include <algorithm>

namespace CommandRules {

bool hasSelection(const CommandContext &context)
{
    return context.targetPane() && context.targetCount() > 0;
}

// An empty target set is refused up front, since `all_of` would accept it.
bool targetsAreAllApplications(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    if (!pane || pane->isRemoteLocation() || pane->isArchiveWorkspace() || context.targetCount() == 0)
        return false;
    const QList<FileItem> targets = context.targetItems();
    // Comparing the sizes refuses targets the pane no longer lists: with three targets of which
    // two are listed, the answer is false even if both are applications.
    return targets.size() == context.targetCount()
        && std::all_of(targets.cbegin(), targets.cend(), &PaneViewModel::isApplicationFile);
}

bool hasFlaggedLocalItem(const CommandContext &context)
{
    const QList<FileItem> targets = context.targetItems();
    return std::any_of(targets.cbegin(), targets.cend(),
        [](const FileItem &item) { return item.isLocal() && suspiciousFileAssessment(item).has_value(); });
}

namespace {

    bool isLocalRegularFile(const FileItem &item)
    {
        return item.isLocal() && !SFTPAddress::isSFTPURL(item.url()) && !item.isDirectory && !item.isSymbolicLink;
    }

} // namespace

QList<FileItem> localRegularFileTargets(const CommandContext &context)
{
    QList<FileItem> files = context.targetItems();
    files.removeIf([](const FileItem &item) { return !isLocalRegularFile(item); });
    return files;
}

bool hasLocalRegularFile(const CommandContext &context)
{
    const QList<FileItem> targets = context.targetItems();
    return std::any_of(targets.cbegin(), targets.cend(), isLocalRegularFile);
}

// The count is tested before filtering, so a file chosen together with a folder gives nothing,
// although one regular file would be left after the filter.
std::optional<FileItem> singleLocalRegularFileTarget(const CommandContext &context)
{
    if (context.targetCount() != 1)
        return std::nullopt;
    const QList<FileItem> files = localRegularFileTargets(context);
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

bool hasSingleLocalRegularFile(const CommandContext &context)
{
    return singleLocalRegularFileTarget(context).has_value();
}

namespace {

    // A package is a directory but compares like a file; a symbolic link is refused whatever it
    // points to.
    bool isComparableFile(const FileItem &item)
    {
        return !item.isSymbolicLink && !(item.isDirectory && !item.isPackage);
    }

} // namespace

std::optional<std::pair<FileItem, FileItem>> comparisonPair(const CommandContext &context)
{
    PaneViewModel *pane = context.targetPane();
    const ExplorerTab *tab = context.targetTab();
    const PaneViewModel *other = pane && tab ? tab->otherPane(*pane) : nullptr;
    // The counts come first so that a large selection is turned down without building its item
    // lists. The sizes are checked again below, because a target that is not listed yields no
    // item.
    if (!other || context.targetCount() != 1 || other->selection().size() != 1)
        return std::nullopt;
    const QList<FileItem> mine = context.targetItems();
    const QList<FileItem> theirs = other->selectedItems();
    if (mine.size() != 1 || theirs.size() != 1 || !isComparableFile(mine.first()) || !isComparableFile(theirs.first()))
        return std::nullopt;
    // The order follows the panes, not where the command came from: run from the right pane on
    // b.txt with a.txt selected on the left, the pair is a.txt, b.txt.
    if (tab->leftPane() == pane)
        return std::pair { mine.first(), theirs.first() };
    return std::pair { theirs.first(), mine.first() };
}

bool hasComparisonPair(const CommandContext &context)
{
    return comparisonPair(context).has_value();
}

bool hasOneSelected(const CommandContext &context)
{
    return context.targetPane() && context.targetCount() == 1;
}

// The one target, when it is a listed local folder (or a link to one).
std::optional<QUrl> favoriteFolderTarget(const CommandContext &context)
{
    if (context.targetCount() != 1)
        return std::nullopt;
    // The list can be empty despite a count of one, when the target is not listed in the pane.
    const QList<FileItem> targets = context.targetItems();
    if (targets.isEmpty() || !targets.first().isLocal() || !targets.first().isBrowsableFolder())
        return std::nullopt;
    return targets.first().url();
}

bool hasPresenter(const CommandContext &context)
{
    return context.presenter != nullptr;
}

// The commands that offer several choices run only with one made (never from a bare action).
bool hasArgument(const CommandContext &context)
{
    // A default QVariant is invalid, but one holding 0 is valid, so a choice whose value is zero
    // still counts as made.
    return context.argument.isValid();
}

bool canShare(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && !pane->isRemoteLocation() && context.targetCount() > 0;
}

bool canPrint(const CommandContext &context)
{
    // The order matters: the presenter is tested before it is called, and the URL set is built for
    // a single target only.
    return context.presenter && context.targetCount() == 1 && context.presenter->canPrintItems(context.targetURLs());
}

bool showsBothPanes(const CommandContext &context)
{
    const ExplorerTab *tab = context.targetTab();
    return tab && tab->dualPane();
}

bool canCrossPanes(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    const ExplorerTab *tab = context.targetTab();
    // `hasSelection` must stay first, as it proves that `pane` is not null before it is
    // dereferenced.
    return hasSelection(context) && tab && tab->otherPaneDestination(*pane).has_value();
}

bool isOnSFTPFolder(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && SFTPAddress::isSFTPURL(pane->currentURL());
}

// Not the plain opposite of `isOnSFTPFolder`: without a pane both are false. Any location that is
// not an SFTP address counts as local here.
bool isOnLocalFolder(const CommandContext &context)
{
    const PaneViewModel *pane = context.targetPane();
    return pane && !SFTPAddress::isSFTPURL(pane->currentURL());
}

bool hasSelectedArchive(const CommandContext &context)
{
    const QList<FileItem> targets = context.targetItems();
    return std::any_of(targets.cbegin(), targets.cend(), [](const FileItem &item) { return item.isArchiveFile(); });
}

AppearanceSettings &appearance(const CommandContext &context)
{
    return context.appearance ? *context.appearance : AppearanceSettings::shared();
}

// With the first listed target, leaving the selection alone.
void openWith(const CommandContext &context)
{
    // Takes the first target in listing order and does nothing when the argument cannot be read as
    // a string.
    PaneViewModel *pane = context.targetPane();
    const QList<FileItem> targets = context.targetItems();
    if (pane && !targets.isEmpty() && context.argument.canConvert<QString>())
        pane->openWithApplication(targets.first(), context.argument.toString());
}

} // namespace CommandRules
