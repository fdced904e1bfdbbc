#pragma once

// What the menus' commands share: when a command can run, and how it reaches its pane or tab.

#include "commands/Commands.h"
#include "core/FileItem.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"

#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

class AppearanceSettings;

namespace CommandRules {

// Menu keys use Ctrl where the design says Command, Alt for Option; the file commands show
// Shift+Ctrl+C/X/V, as Ctrl+C/X/V are the text commands' (which act on files where a pane's items
// have the focus: ItemViewKeys.h).
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers altCtrl = Qt::AltModifier | Qt::ControlModifier;

constexpr CommandKey functionKey(quint16 code, const char *label)
{
    return { code, 0, label };
}

// Runs `action` on the pane the command acts on, when there is one.
template<auto action> void onPane(const CommandContext &context)
{
    if (PaneViewModel *pane = context.targetPane())
        action(*pane);
}

// As onPane, after making the targets the selection.
template<auto action> void onSelected(const CommandContext &context)
{
    context.selectTargets();
    onPane<action>(context);
}

template<auto action> void onTab(const CommandContext &context)
{
    if (ExplorerTab *tab = context.targetTab())
        action(*tab, context);
}

bool hasSelection(const CommandContext &context);

// Every target is a listed application of a local folder (not of a server or an archive).
bool targetsAreAllApplications(const CommandContext &context);

bool hasFlaggedLocalItem(const CommandContext &context);

// The listed targets that are local regular files (not on a server, no folder, no link), in
// listing order: what the checksum tool takes.
QList<FileItem> localRegularFileTargets(const CommandContext &context);
bool hasLocalRegularFile(const CommandContext &context);
// The one target, when it is a listed local regular file: what the hex editor opens.
std::optional<FileItem> singleLocalRegularFileTarget(const CommandContext &context);
bool hasSingleLocalRegularFile(const CommandContext &context);

// The one target and the one item selected in the other pane of a tab that shows both, the left
// pane's first, when neither is a folder or a symbolic link: what file compare opens.
std::optional<std::pair<FileItem, FileItem>> comparisonPair(const CommandContext &context);
bool hasComparisonPair(const CommandContext &context);

bool hasOneSelected(const CommandContext &context);

// The one target, when it is a listed local folder (or a link to one).
std::optional<QUrl> favoriteFolderTarget(const CommandContext &context);

bool hasPresenter(const CommandContext &context);

// The commands that offer several choices run only with one made (never from a bare action).
bool hasArgument(const CommandContext &context);

bool canShare(const CommandContext &context);

bool canPrint(const CommandContext &context);

bool showsBothPanes(const CommandContext &context);

bool canCrossPanes(const CommandContext &context);

bool isOnSFTPFolder(const CommandContext &context);

bool isOnLocalFolder(const CommandContext &context);

bool hasSelectedArchive(const CommandContext &context);

AppearanceSettings &appearance(const CommandContext &context);

// With the first listed target, leaving the selection alone.
void openWith(const CommandContext &context);

} // namespace CommandRules
