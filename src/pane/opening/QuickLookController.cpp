/*
 * Keeps the list of previewed files and drives the window obtained from the registered provider.
 * Toggling either hides the window or goes on to show, and an empty list returns before the
 * provider is asked for a window.
 */
#include "pane/opening/QuickLookController.h"

QuickLookController &QuickLookController::shared()
{
    static QuickLookController *controller = new QuickLookController; // lives as long as the process
    return *controller;
}

void QuickLookController::toggle(const QList<QUrl> &urls)
{
    QuickLookPanel *shown = urls.isEmpty() ? nullptr : panel();
    if (!shown)
        return;
    if (shown->isPanelVisible())
        shown->orderOut();
    else
        show(urls);
}

void QuickLookController::show(const QList<QUrl> &urls)
{
    QuickLookPanel *shown = urls.isEmpty() ? nullptr : panel();
    if (!shown)
        return;
    // The list must be in place before reloadData, since the panel reads its items back from here.
    m_urls = urls;
    Q_EMIT urlsChanged();
    shown->present();
    shown->reloadData();
}

void QuickLookController::setPanelProvider(std::function<QuickLookPanel *()> provider)
{
    m_provider = std::move(provider);
}
