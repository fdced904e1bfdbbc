#pragma once

#include <QWidget>

class FavoritesStore;
class PaneViewModel;
class PanePathBar;
class QToolButton;
class TabsModel;

// The pane's navigation row: Back, Forward, Up and Refresh, the path bar in its frame, and the
// location button: a star that
// adds or removes the local folder from the favourites, or on an SFTP folder the pink button that
// disconnects from the server. Enabled states, the star and its help text follow the pane and the
// favourites at once. Every button uses `IconButtonStyle`.
class PaneNavigationRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    PaneNavigationRow(PaneViewModel &pane, FavoritesStore &favorites, TabsModel &tabs, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *favoriteButton() const { return m_favorite; }
    QToolButton *disconnectButton() const { return m_disconnect; }
    PanePathBar *pathBar() const { return m_pathBar; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QToolButton *makeButton(const QString &title, const QString &help);
    // The symbols in the text colour: drawn again whenever the palette changes.
    void drawArrows();
    void refresh();
    void applyFrameStyle();

    PaneViewModel &m_pane;
    FavoritesStore &m_favorites;
    TabsModel &m_tabs;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_up;
    QToolButton *m_refresh;
    QWidget *m_pathFrame;
    PanePathBar *m_pathBar;
    QToolButton *m_disconnect;
    QToolButton *m_favorite;
};
