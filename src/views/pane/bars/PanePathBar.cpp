/*
 * Turns a pane's location into a row of clickable crumbs. components() maps a URL to its chain of
 * folders by one of four routes (browsed archive, GVfs mount, local folder or SFTP server), and
 * title() names the links of that chain. rebuild() drops the old crumbs and makes new ones when
 * the pane's URL, its This PC state or the mount names change. A click calls the pane's
 * navigate(); the row itself changes when the pane reports its new location.
 */
#include "views/pane/bars/PanePathBar.h"

#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "core/BrowsedArchives.h"
#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "pane/PaneViewModel.h"
#include "platform/GVfsMountNames.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int itemSpacing = 2;
constexpr int chevronSize = 9;
constexpr int crumbSymbolSize = 14;

QToolButton *makeButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 4px; border: none; }"));
    return button;
}

} // namespace

PanePathBar::PanePathBar(PaneViewModel &pane, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_row(new QHBoxLayout(this))
    , m_thisPC(makeButton(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(itemSpacing);
    m_thisPC->setIconSize(QSize(crumbSymbolSize, crumbSymbolSize));
    ThemedTints::symbol(*m_thisPC, QStringLiteral("display"), QPalette::WindowText);
    m_thisPC->setToolTip(tr("This PC"));
    m_thisPC->setAccessibleName(tr("This PC"));
    connect(m_thisPC, &QToolButton::clicked, &pane, &PaneViewModel::showThisPC);
    m_row->addWidget(m_thisPC);
    // The stretch stays the last item of the row and holds the crumbs to the left; rebuild()
    // inserts just before it.
    m_row->addStretch(1);
    connect(&pane, &PaneViewModel::currentURLChanged, this, &PanePathBar::rebuild);
    connect(&pane, &PaneViewModel::showingThisPCChanged, this, &PanePathBar::rebuild);
    // Mount names can change while the location stays the same, and both components() and title()
    // depend on them.
    connect(&GVfsMountNames::shared(), &GVfsMountNames::changed, this, &PanePathBar::rebuild);
    rebuild();
}

QList<QUrl> PanePathBar::components(const QUrl &location)
{
    // Inside a browsed archive: the folders that hold the archive, the archive (its workspace's
    // root) and the folders inside it.
    if (const std::optional<BrowsedArchives::Place> place = BrowsedArchives::placeOf(location)) {
        // The recursive call takes whichever route fits the folder that holds the archive, so an
        // archive on a mount still starts from the mount's root crumb. Both flags are needed:
        // removing the file name alone would leave a trailing slash.
        QList<QUrl> chain = components(place->archive.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
        QString path = place->workspace.toLocalFile();
        chain << place->workspace;
        for (const QString &part : place->innerPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            chain << QUrl::fromLocalFile(path);
        }
        return chain;
    }
    // On a GVfs mount: its root as one crumb, then the folders below it; the gvfs-fuse folders
    // above the root mean nothing to the user.
    if (const std::optional<GVfsMountNames::Place> place = GVfsMountNames::shared().placeOf(location)) {
        QList<QUrl> chain { place->root };
        QString path = place->root.toLocalFile();
        for (const QString &part : place->innerPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            chain << QUrl::fromLocalFile(path);
        }
        return chain;
    }
    if (!SFTPAddress::isSFTPURL(location)) {
        QUrl folder = StoredLocation::standardized(location);
        if (folder.isEmpty())
            return { location };
        QList<QUrl> chain;
        // Walks up to "/", prepending as it goes: /home/user gives /home/user, then /home, then /,
        // stored root first. cleanPath() resolves the appended "/..".
        for (;;) {
            chain.prepend(folder);
            const QString path = folder.toLocalFile();
            if (path == QLatin1String("/"))
                break;
            folder = QUrl::fromLocalFile(QDir::cleanPath(path + QStringLiteral("/..")));
        }
        return chain;
    }
    // Working on copies of the location keeps its user, host and port in the crumbs; only the path
    // differs.
    QUrl root = location;
    root.setPath(QStringLiteral("/"), QUrl::DecodedMode);
    if (!root.isValid())
        return { location };
    QList<QUrl> chain { root };
    QString path;
    for (const QString &part : location.path().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        QUrl folder = location;
        // path() returned decoded text, so it goes back in decoded mode: a folder literally named
        // "a%20b" would otherwise be read as "a b".
        folder.setPath(path, QUrl::DecodedMode);
        if (folder.isValid())
            chain << folder;
    }
    return chain;
}

QString PanePathBar::title(const QUrl &component)
{
    // Has to come ahead of the path tests below: a workspace root is a local folder and would
    // otherwise show that folder's own name.
    if (const std::optional<BrowsedArchives::Place> place = BrowsedArchives::placeOf(component);
        place && place->innerPath.isEmpty())
        return place->archive.fileName();
    if (const std::optional<GVfsMountNames::Place> place = GVfsMountNames::shared().placeOf(component);
        place && place->innerPath.isEmpty())
        return place->name;
    if (component.path() != QLatin1String("/"))
        return component.fileName();
    if (!SFTPAddress::isSFTPURL(component))
        return tr("File System");
    QStringList who;
    if (!component.userName().isEmpty())
        who << component.userName();
    if (!component.host().isEmpty())
        who << component.host();
    return who.isEmpty() ? tr("SFTP Server") : who.join(QLatin1Char('@'));
}

QString PanePathBar::locationText(const QUrl &location)
{
    return StoredLocation::toText(BrowsedArchives::shownLocation(location));
}

void PanePathBar::rebuild()
{
    qDeleteAll(m_components);
    m_components.clear();
    qDeleteAll(m_chevrons);
    m_chevrons.clear();
    const bool onThisPC = m_pane.showingThisPC();
    m_thisPC->setText(onThisPC ? tr("This PC") : QString());
    m_thisPC->setToolButtonStyle(onThisPC ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    if (onThisPC)
        return;
    const QUrl current = m_pane.currentURL();
    const QList<QUrl> chain = components(current);
    for (const QUrl &folder : chain) {
        auto *chevron = new QLabel(this);
        ThemedTints::symbol(*chevron, QStringLiteral("chevron.right"), chevronSize, QPalette::PlaceholderText);
        // Inserts before the trailing stretch. With only the This PC button and the stretch in the
        // row, count() is 2, so the first chevron lands at index 1 and its button at 2.
        m_row->insertWidget(m_row->count() - 1, chevron);
        m_chevrons << chevron;
        // A single "&" in the text would mark a keyboard mnemonic and vanish; doubled, it is drawn
        // once, so "R&D" is set as "R&&D".
        QToolButton *button = makeButton(this);
        // A tool button's text is never rich text, so a name shows as it is.
        button->setText(title(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setToolTip(plainToolTip(locationText(folder)));
        // Compares positions, not URLs. This relies on the loop variable being a reference into
        // the chain; a copy would never match.
        const bool isCurrent = &folder == &chain.last();
        connect(button, &QToolButton::clicked, this, [this, folder, isCurrent] {
            if (!isCurrent)
                m_pane.navigate(folder);
        });
        m_row->insertWidget(m_row->count() - 1, button);
        m_components << button;
    }
}

#include "moc_PanePathBar.cpp"
