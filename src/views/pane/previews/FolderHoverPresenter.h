#pragma once

#include "core/FileItem.h"

#include <QObject>
#include <QPointer>

#include <optional>

class AppearanceSettings;
class FolderHoverPreviewCard;
class FolderHoverPreviewStore;
class PaneViewModel;

// The folder hover previews of one owner (a pane view, a columns browser): its item views (the
// list, the grid, each column) report the item the pointer rests on, and one card shows the
// owner's store beside that item. Only browsable folders are presented, and only while
// "folderHoverPreviewsEnabled" is on; turning it off resets the store, which closes a card shown.
// A view ends its own presentation (the pointer left it, a button went down, it scrolled or hid);
// a presentation begun by another view is left alone.
class FolderHoverPresenter : public QObject {
    Q_OBJECT
public:
    FolderHoverPresenter(
        FolderHoverPreviewStore &store, const PaneViewModel &pane, AppearanceSettings &settings, QWidget *owner);

    FolderHoverPreviewStore &store() const { return m_store; }
    FolderHoverPreviewCard &card() const { return *m_card; }
    bool isEnabled() const { return m_enabled; }

    // The pointer rests on `item` (none: on no item) in `view`, whose row or tile is `globalRect`.
    void hover(const QWidget *view, const FileItem *item, const QRect &globalRect);
    // `view` no longer shows what the pointer rested on.
    void leave(const QWidget *view);

private:
    void end();
    void readSetting();

    FolderHoverPreviewStore &m_store;
    const PaneViewModel &m_pane;
    AppearanceSettings &m_settings;
    FolderHoverPreviewCard *m_card;
    bool m_enabled = true;
    std::optional<FileItem> m_hovered;
    QPointer<const QWidget> m_hoveredIn;
};
