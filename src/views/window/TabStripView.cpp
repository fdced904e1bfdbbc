/*
 * Mirrors the tabs model in a tab bar, where a tab's index equals its place in the model's list.
 * Changes of the model come in through rebuild(), refreshTab() and showSelection(), while the
 * user's clicks go out to the model as a new selected id or a request to close. The flag
 * m_rebuilding separates the two directions: while it is set, a change of the current tab is the
 * bar's own doing and is not written back.
 */
#include "views/window/TabStripView.h"

#include "app/AppearanceSettings.h"
#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "core/BrowsedArchives.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "platform/GVfsMountNames.h"

#include <QCoreApplication>
#include <QFileInfo>

TabStripView::TabStripView(TabsModel &tabs, AppearanceSettings &settings, QWidget *parent)
    : QTabBar(parent)
    , m_tabs(tabs)
    , m_settings(settings)
{
    setDocumentMode(true);
    setDrawBase(false);
    setUsesScrollButtons(true);
    setIconSize(QSize(14, 14));
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    // Dragging a tab would break the match between the bar's indexes and the model's.
    setMovable(false);
    connect(&m_tabs, &TabsModel::tabsChanged, this, &TabStripView::rebuild);
    connect(&m_tabs, &TabsModel::selectedIDChanged, this, &TabStripView::showSelection);
    // A tab that is not in the model gives index -1, which refreshTab() ignores.
    connect(&m_tabs, &TabsModel::tabChanged, this,
        [this](ExplorerTab *tab) { refreshTab(int(m_tabs.tabs().indexOf(tab))); });
    // Adding and removing tabs also emits this signal, and without the flag a rebuild would
    // overwrite the model's selection with whichever tab is current for the moment.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_rebuilding && index >= 0 && index < m_tabs.tabs().size())
            m_tabs.setSelectedID(m_tabs.tabs().at(index)->id());
    });
    // Nothing is removed from the bar here; it follows once the model reports that its tabs
    // changed.
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (index >= 0 && index < m_tabs.tabs().size())
            m_tabs.closeTab(m_tabs.tabs().at(index));
    });
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::TabAccentColorsEnabled) {
            for (int index = 0; index < count(); ++index)
                refreshTab(index);
        }
    });
    // Titles can come from mount names, so a change there may affect any tab.
    connect(&GVfsMountNames::shared(), &GVfsMountNames::changed, this, [this] {
        for (int index = 0; index < count(); ++index)
            refreshTab(index);
    });
    rebuild();
}

QColor TabStripView::accentColor(const QUuid &id, bool accentsEnabled, const QColor &fallback)
{
    if (!accentsEnabled)
        return fallback;
    return QColor::fromHsvF(float(tabAccentHue(id)), 0.76f, 0.98f);
}

QString TabStripView::title(const ExplorerTab &tab)
{
    const PaneViewModel *pane = tab.commandPane();
    return title(pane->showingThisPC(), pane->currentURL());
}

QString TabStripView::title(bool showingThisPC, const QUrl &url)
{
    if (showingThisPC)
        return QCoreApplication::translate("TabStripView", "This PC");
    // A browsed archive's workspace root is named after the archive, not the workspace folder.
    if (const std::optional<BrowsedArchives::Place> place = BrowsedArchives::placeOf(url);
        place && place->innerPath.isEmpty())
        return place->archive.fileName();
    // So is a GVfs mount's root, after the mount and not its gvfs-fuse folder.
    if (const std::optional<GVfsMountNames::Place> place = GVfsMountNames::shared().placeOf(url);
        place && place->innerPath.isEmpty())
        return place->name;
    const QString path = url.path();
    // A root has no last path component, so the file name used at the end would be empty.
    if (path == QLatin1String("/") || path.isEmpty()) {
        // A remote root is named after its server, never after a local disk.
        if (!url.isLocalFile() && !url.scheme().isEmpty()) {
            if (!url.userName().isEmpty() && !url.host().isEmpty())
                return url.userName() + QLatin1Char('@') + url.host();
            return QCoreApplication::translate("TabStripView", "SFTP Server");
        }
        return QCoreApplication::translate("TabStripView", "File System");
    }
    return QFileInfo(path).fileName();
}

void TabStripView::rebuild()
{
    // Panes that outlive the rebuild would otherwise be connected a second time and refresh their
    // tab twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_paneConnections))
        disconnect(connection);
    m_paneConnections.clear();

    m_rebuilding = true;
    while (count() > 0)
        removeTab(count() - 1);
    const QList<ExplorerTab *> &tabs = m_tabs.tabs();
    for (int index = 0; index < tabs.size(); ++index) {
        // The tab must exist before refreshTab() fills it in, as that method rejects indexes
        // beyond the count.
        addTab(QString());
        refreshTab(index);
        for (PaneViewModel *pane : tabs.at(index)->panes()) {
            // Keeps the tab and not its index, which is looked up when the signal arrives. Both
            // panes are watched because the pane that gives the title can change.
            const auto refresh = [this, tab = tabs.at(index)] { refreshTab(int(m_tabs.tabs().indexOf(tab))); };
            m_paneConnections << connect(pane, &PaneViewModel::currentURLChanged, this, refresh)
                              << connect(pane, &PaneViewModel::showingThisPCChanged, this, refresh);
        }
    }
    setTabsClosable(tabs.size() > 1);
    for (int index = 0; index < count(); ++index) {
        // The button is missing when only one tab is left, or when the style puts it on the other
        // side.
        if (QWidget *close = tabButton(index, QTabBar::RightSide))
            close->setToolTip(QCoreApplication::translate("TabStripView", "Close tab (Ctrl+W)"));
    }
    m_rebuilding = false;
    // The bar has picked a current tab by itself while filling up, so the model's selection is
    // applied last.
    showSelection();
}

void TabStripView::refreshTab(int index)
{
    if (index < 0 || index >= count())
        return;
    const ExplorerTab &tab = *m_tabs.tabs().at(index);
    const QString text = title(tab);
    setTabText(index, text);
    setTabToolTip(index, text);
    const QColor accent = accentColor(tab.id(), m_settings.tabAccentColorsEnabled(), ColorPalette::gold);
    // The symbol's colour is adjusted for contrast with the current palette, which is why a
    // palette change refreshes the tabs.
    setTabIcon(index,
        Symbols::icon(QStringLiteral("folder.fill"),
            ReadableColors::onSurfaces(accent, palette(), ReadableColors::symbolContrast), 14));
    // The tab data holds the plain accent, without the contrast adjustment made for the symbol.
    setTabData(index, accent);
}

void TabStripView::changeEvent(QEvent *event)
{
    QTabBar::changeEvent(event);
    // The tabs' symbols are drawn in the colours of the theme in force.
    if (event->type() == QEvent::PaletteChange) {
        for (int index = 0; index < count(); ++index)
            refreshTab(index);
    }
}

void TabStripView::showSelection()
{
    const ExplorerTab *selected = m_tabs.selectedTab();
    const int index = selected ? int(m_tabs.tabs().indexOf(selected)) : -1;
    if (index >= 0 && index != currentIndex()) {
        // The selection came from the model, so the signal caused by the next call must not write
        // it back.
        m_rebuilding = true;
        setCurrentIndex(index);
        m_rebuilding = false;
    }
}

#include "moc_TabStripView.cpp"
