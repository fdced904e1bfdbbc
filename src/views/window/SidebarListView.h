#pragma once

#include "views/window/SidebarModel.h"

#include <QFont>
#include <QListView>

#include <functional>

class QTimer;
class ThemeManager;

// The application font at a pixel size, as the sidebar's rows and footer draw their texts.
QFont sidebarFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// The sidebar's scrolling column: every line of a SidebarModel painted by one delegate (no
// widget per line). It tells the model which lines are on screen, after every scroll, resize and
// change of the lines, so that exactly the folder rows a user can see list their subfolders.
//
// Each line has zones a click can hit: a folder row its disclosure control and its folder
// button, a connection row its main button and its trailing log-in or log-out button. A click
// reports the line and zone through `activated`; hovering a button fills it faintly.
class SidebarListView : public QListView {
    Q_OBJECT
public:
    enum class Zone { None, Header, Disclosure, Body, ConnectionButton };

    static constexpr int sidePadding = 10; // left and right of every section
    static constexpr int sectionSpacing = 12;
    static constexpr int rowSpacing = 2;
    static constexpr int rowHeight = 34;
    static constexpr int connectionRowHeight = 38;
    static constexpr int headerHeight = 28;
    static constexpr int disclosureWidth = 18;

    SidebarListView(SidebarModel &model, ThemeManager &theme, QWidget *parent = nullptr);

    SidebarModel &sidebarModel() const { return m_model; }
    // Where a zone of a line lies in viewport coordinates (empty when the line has no such zone).
    QRect zoneRect(int row, Zone zone) const;
    // The row's leading edge of its folder button: its indent (depth × 14) past the disclosure.
    int indentOf(int row) const;
    Zone zoneAt(const QPoint &point, int *row) const;
    // The help text shown over a point, as the tooltip shows it.
    QString helpText(const QPoint &point) const;
    // Whether the busy indicator of signing-in rows is turning.
    bool isAnimating() const;
    // Lists the folder rows on screen once the current event is done (also called when shown).
    void scheduleVisibleListing();

Q_SIGNALS:
    void activated(int row, SidebarListView::Zone zone);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class SidebarLineDelegate;
    void listVisibleFolders();
    void refreshAnimation();

    SidebarModel &m_model;
    ThemeManager &m_theme;
    QTimer *m_spinner;
    int m_spinnerStep = 0;
    int m_hoverRow = -1;
    Zone m_hoverZone = Zone::None;
    int m_pressRow = -1;
    Zone m_pressZone = Zone::None;
    bool m_listingScheduled = false;
};
