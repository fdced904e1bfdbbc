#pragma once

#include <QWidget>

#include <functional>

class PaneViewModel;

// How the window asks for the view of one pane (the tab content's one or two panes, and the
// shared command bar of a tab).
struct PaneViewOptions {
    PaneViewModel *vm = nullptr;
    bool isActive = false;
    bool showsCommandBar = false;
    bool commandBarOnly = false;
    bool usesRoundedChrome = false;
    // Called by the view when the user clicks into it or selects something while it is not the
    // active pane; the window makes it active (writing nothing when it already is).
    std::function<void()> onActivate;
};

// The widget the window puts into a pane slot. The window keeps it while the slot shows the same
// pane model and only tells it when its active state or chrome changes.
class PaneSlotView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setActive(bool active) = 0;
    virtual void setUsesRoundedChrome(bool rounded) = 0;
};

// Where the window gets its pane views. The pane view registers its builder once at start
// (`setBuilder`); until one is registered the tab content shows each pane as a plain listing
// of its folder, and the shared command bar stays empty.
namespace PaneViewFactory {

using Builder = std::function<PaneSlotView *(const PaneViewOptions &options, QWidget *parent)>;

void setBuilder(Builder builder);
bool hasBuilder();
// The registered builder's view, or the plain listing; none for a command-bar-only view
// without a registered builder.
PaneSlotView *create(const PaneViewOptions &options, QWidget *parent);

} // namespace PaneViewFactory
