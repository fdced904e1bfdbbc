#pragma once

#include <QUrl>

#include <optional>

class PaneViewModel;
class TabsModel;

// The pane opposite `pane` in the selected tab, while that tab shows two panes and `pane` is one
// of them (compared by identity); none otherwise.
PaneViewModel *otherPane(const TabsModel &tabs, const PaneViewModel &pane);

// The other pane's folder when it is a usable destination for `pane`'s items: not while it shows
// This PC; a remote folder that differs from `pane`'s; a local folder that exists and differs from
// `pane`'s once both are standardized. Computed afresh at each call.
std::optional<QUrl> otherPaneDestination(const TabsModel &tabs, const PaneViewModel &pane);
