#pragma once

#include "core/FileItem.h"

#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class GalleryFilmstrip;
class GalleryMainPreview;
class PaneViewModel;
class QLabel;
class QToolButton;

// The empty state of the gallery: a folder without pictures, videos or PDFs.
class GalleryEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit GalleryEmptyState(QWidget *parent = nullptr);
};

// The gallery presentation of a pane: the current visual item large (`GalleryMainPreview`) with
// chevrons to step to the previous and next one, a row with its kind, name and position, and a
// filmstrip of every visual item. It keeps no state of its own: the current item follows the pane's
// selection (`galleryCurrentItem`), and stepping, a click on a cell or an arrow key (left and up
// back, right and down forward, no wrap-around) makes one item the selection. A saved edited copy
// reloads the pane selecting the copy. Without visual items only `GalleryEmptyState` shows.
//
// Every change of the pane's items, selection or contents revision recomputes the visual items,
// a walk over the listing.
class GalleryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int chevronSide = 38;

    explicit GalleryView(PaneViewModel &pane, QWidget *parent = nullptr);

    // Shows the item menu for `targets` at a global position: a right click on a cell.
    void setItemMenuHandler(std::function<void(const QSet<QUrl> &, const QPoint &)> handler);

    GalleryMainPreview *preview() const { return m_preview; }
    GalleryFilmstrip *filmstrip() const { return m_filmstrip; }
    GalleryEmptyState *emptyState() const { return m_empty; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QString positionText() const;
    QString shownName() const { return m_name; }
    QString shownSymbol() const { return m_symbolName; }
    void step(int offset);

Q_SIGNALS:
    // Stepping and cell clicks choose the item the next Shift-click extends from.
    void selectionAnchorChosen(const QUrl &url);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void placeChevrons();
    void showName();
    void selectOnly(const FileItem &item);
    void showItemMenu(const FileItem &item, const QPoint &globalPosition);

    PaneViewModel &m_pane;
    std::function<void(const QSet<QUrl> &, const QPoint &)> m_showItemMenu;
    GalleryEmptyState *m_empty;
    QWidget *m_content;
    GalleryMainPreview *m_preview;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_symbol;
    QLabel *m_nameLabel;
    QLabel *m_position;
    GalleryFilmstrip *m_filmstrip;
    QString m_name;
    QString m_symbolName;
};
