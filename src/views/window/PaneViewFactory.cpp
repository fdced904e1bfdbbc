/*
 * Keeps one process-wide pane view builder and passes each creation to it, with a plain listing as
 * the fallback.
 */
#include "views/window/PaneSlotView.h"

#include "views/window/PlainPaneListView.h"

namespace {

PaneViewFactory::Builder &registeredBuilder()
{
    // Constructed on first use, so registering works even during static initialisation.
    static PaneViewFactory::Builder builder;
    return builder;
}

} // namespace

namespace PaneViewFactory {

void setBuilder(Builder builder)
{
    registeredBuilder() = std::move(builder);
}

bool hasBuilder()
{
    return bool(registeredBuilder());
}

PaneSlotView *create(const PaneViewOptions &options, QWidget *parent)
{
    if (const Builder &builder = registeredBuilder())
        return builder(options, parent);
    if (options.commandBarOnly)
        return nullptr;
    return new PlainPaneListView(options, parent);
}

} // namespace PaneViewFactory
