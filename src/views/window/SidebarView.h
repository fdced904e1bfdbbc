#pragma once

#include "connections/SavedSSHConnection.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppearanceSettings;
class BackgroundManager;
class FavoritesStore;
class QAbstractButton;
class QMenu;
class RecentLocationsStore;
class SavedSSHConnectionsStore;
class SFTPConnectionActivity;
class SidebarListView;
class SidebarModel;
class ThemeManager;

// What the window does for the sidebar; the sidebar itself decides nothing about panes.
struct SidebarActions {
    std::function<void(const QUrl &)> onSelect;
    std::function<void()> onThisPC;
    std::function<void(const SavedSSHConnection &)> onConnectSSH;
    std::function<void(const SavedSSHConnection &)> onDisconnectSSH;
    std::function<void(const std::optional<SavedSSHConnection> &)> onManageSSH;
    std::function<void()> onSettings;
};

// The navigation column at the left of the main window: the sections of SidebarModel in a
// scrolling list, a divider, and a footer with the Settings button and the Light / Dark / Glass
// theme control. Behind it a backdrop by the first rule that holds: the glass theme's material at
// "glassEffectIntensity"; the light scheme's solid frost colour; over a custom background image,
// black at 1 − the sidebar transparency; else the ultra-thin material.
//
// A click on a folder, a recent place, "This PC", a saved server or Settings only calls its
// action. The sidebar itself writes three things: favourites (add, remove), recent places
// (remove) and the theme. Its section states and lists live as long as the widget.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    struct Stores {
        FavoritesStore &favorites;
        RecentLocationsStore &recents;
        SavedSSHConnectionsStore &connections;
        SFTPConnectionActivity &activity;
        ThemeManager &theme;
        BackgroundManager &background;
        AppearanceSettings &settings;
    };
    static Stores sharedStores();

    SidebarView(SidebarActions actions, Stores stores, QWidget *parent = nullptr);
    ~SidebarView() override;

    SidebarModel &model() const { return *m_model; }
    SidebarListView &list() const { return *m_list; }
    QAbstractButton *settingsButton() const { return m_settingsButton; }
    // The theme control's segments: Light, Dark, Glass.
    QList<QAbstractButton *> themeButtons() const { return m_themeButtons; }
    // The context menu of a line, or none; its actions run on trigger.
    QMenu *contextMenuFor(int row);
    // The backdrop colour in force (see the class comment).
    QColor backdropColor() const;

    // Lets the main window build this sidebar for each window.
    static void registerWithWindow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate(int row, int zone);
    void refreshThemeButtons();
    QWidget *makeFooter();

    SidebarActions m_actions;
    Stores m_stores;
    SidebarModel *m_model;
    SidebarListView *m_list;
    QAbstractButton *m_settingsButton = nullptr;
    QList<QAbstractButton *> m_themeButtons;
};
