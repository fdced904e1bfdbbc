/*
 * Turns the hover reports of several item views into one presentation at a time in the shared
 * store. A report of a new item ends the former presentation before it begins the next, and the
 * card follows the store's changes by itself. The view that reported the item is remembered, so
 * that another view's leave does not end it.
 */
#include "views/pane/previews/FolderHoverPresenter.h"

#include "app/AppearanceSettings.h"
#include "pane/FolderHoverPreviewStore.h"
#include "pane/PaneViewModel.h"
#include "views/pane/previews/FolderHoverPreviewCard.h"

FolderHoverPresenter::FolderHoverPresenter(
    FolderHoverPreviewStore &store, const PaneViewModel &pane, AppearanceSettings &settings, QWidget *owner)
    : QObject(owner)
    , m_store(store)
    , m_pane(pane)
    , m_settings(settings)
    , m_card(new FolderHoverPreviewCard(store, owner))
{
    connect(&settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::FolderHoverPreviewsEnabled)
            readSetting();
    });
    readSetting();
}

void FolderHoverPresenter::readSetting()
{
    const bool enabled = m_settings.value(AppearanceSettings::Key::FolderHoverPreviewsEnabled).toBool();
    if (m_enabled && !enabled) {
        // `m_hoveredIn` may stay set here: a later leave() then runs end(), which finds nothing
        // hovered and leaves the store alone.
        m_hovered.reset();
        m_store.reset();
    }
    m_enabled = enabled;
}

void FolderHoverPresenter::hover(const QWidget *view, const FileItem *item, const QRect &globalRect)
{
    // Still on the item presented; after a reset of the store the next move presents it again.
    if (item && m_hovered && m_hoveredIn == view && item->location() == m_hovered->location()
        && m_store.isPresenting(*item))
        return;
    end();
    if (!item || !m_enabled || !item->isBrowsableFolder())
        return;
    m_hovered = *item;
    m_hoveredIn = view;
    // The anchor goes first, because the card reads it when the store reports a change.
    m_card->setAnchor(globalRect);
    m_store.beginHover(*item, m_pane.showHidden());
}

void FolderHoverPresenter::leave(const QWidget *view)
{
    if (m_hoveredIn == view)
        end();
}

void FolderHoverPresenter::end()
{
    m_hoveredIn = nullptr;
    // The exchange empties `m_hovered` before the store is told, so a second end() does nothing.
    if (const std::optional<FileItem> item = std::exchange(m_hovered, std::nullopt))
        m_store.endHover(*item);
}

#include "moc_FolderHoverPresenter.cpp"
