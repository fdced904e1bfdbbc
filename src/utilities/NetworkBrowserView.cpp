/*
 * Shows mounted network drives and discovered computers, each list rebuilt from
 * NetworkDiscoveryModel when the model reports a change. Discovery starts with the first show
 * event and stops in done and again in the destructor. Open and Connect hand a URL or an address
 * to a callback and then close the dialog, which itself neither navigates nor connects.
 * registerWithWindow ties the dialog to the main window's toolbar and sheets and supplies those
 * callbacks. makeBody has to run before a list is filled, because it creates the layouts the rows
 * go into.
 */
#include "utilities/NetworkBrowserView.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "utilities/NetworkDiscoveryModel.h"
#include "utilities/UtilitySheetParts.h"
#include "views/common/WashPanel.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/SheetParts.h"
#include "views/window/WindowSheets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *roundedBox(QWidget *parent, qreal opacity)
{
    return new WashPanel(QPalette::WindowText, opacity, 0, parent);
}

// Centres the symbol in a fixed 28-pixel column, so the names beside them line up even when the
// symbols differ in width.
QLabel *symbol(const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    ThemedTints::symbol(*label, name, 18, color);
    label->setFixedWidth(28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// `after` goes right behind the title, ahead of the stretch. Adding it to this layout also makes
// `row` its parent, whatever parent it had before.
QWidget *sectionTitle(const QString &symbolName, const QString &text, QWidget *parent, QWidget *after = nullptr)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel(row);
    ThemedTints::symbol(*icon, symbolName, 16, ColorPalette::teal);
    layout->addWidget(icon);
    QLabel *title = SheetParts::label(text, TextStyle::headline, QFont::DemiBold, false, row);
    ThemedTints::text(*title, ColorPalette::teal);
    layout->addWidget(title);
    if (after)
        layout->addWidget(after);
    layout->addStretch(1);
    return row;
}

QWidget *emptyBox(const QString &title, const QString &text, const QString &name, QWidget *parent)
{
    QWidget *box = roundedBox(parent, 0.04);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(4);
    QLabel *heading = SheetParts::label(title, TextStyle::callout, QFont::Medium, false, box);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(heading);
    QLabel *detail = SheetParts::label(text, TextStyle::caption, QFont::Normal, true, box);
    detail->setWordWrap(true);
    column->addWidget(detail);
    return box;
}

// takeAt hands the item over to the caller, so both the widget and the item are deleted here.
// Deleting a row's box also deletes its labels and buttons. Widgets inside a nested layout would
// be left behind; the two lists hold plain widgets only.
void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QLabel *monoLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    label->setFont(mono);
    label->setForegroundRole(QPalette::PlaceholderText);
    // Measured with the font the label uses. A text wider than 420 pixels loses its middle, so a
    // long path keeps its start and its last part; the tooltip has the whole text.
    label->setText(QFontMetrics(mono).elidedText(text, Qt::ElideMiddle, 420));
    label->setToolTip(plainToolTip(text));
    return label;
}

// A drive's or a computer's row, named "<kind>Row": its symbol, its name (a label named "<kind>Name")
// over a monospaced detail line, then the row's own controls, which the caller adds to `layout`.
struct ListRow {
    QWidget *box;
    QHBoxLayout *layout;
    QLabel *detail;
};

ListRow listRow(const QString &symbolName, const QColor &color, const QString &name, const QString &detail,
    const char *kind, QWidget *parent)
{
    QWidget *row = roundedBox(parent, 0.035);
    row->setObjectName(QLatin1String(kind) + QStringLiteral("Row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(11);
    layout->addWidget(symbol(symbolName, color, row));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel *title = SheetParts::label(name, TextStyle::body, QFont::Medium, false, row);
    title->setObjectName(QLatin1String(kind) + QStringLiteral("Name"));
    lines->addWidget(title);
    QLabel *detailLine = monoLine(detail, row);
    lines->addWidget(detailLine);
    // The text column takes the spare width, which pushes controls added later to the right edge.
    layout->addLayout(lines, 1);
    return { row, layout, detailLine };
}

} // namespace

// Neither callback is checked before use, so both must be set. The model is a child of the dialog
// and is deleted with it.
NetworkBrowserView::NetworkBrowserView(
    std::function<void(const QUrl &)> onOpenDrive, std::function<void(const QString &)> onConnect, QWidget *parent)
    : QDialog(parent)
    , m_model(new NetworkDiscoveryModel(this))
    , m_onOpenDrive(std::move(onOpenDrive))
    , m_onConnect(std::move(onConnect))
{
    setObjectName(QStringLiteral("networkBrowser"));
    setWindowTitle(tr("Network Locations"));
    setMinimumSize(620, 470);
    resize(700, 610);
    QScrollArea *scroll = UtilitySheetParts::stackSections(
        this, makeHeader(), [this] { return makeBody(); }, [this] { return makeFooter(); });
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(m_model, &NetworkDiscoveryModel::mountedDrivesChanged, this, &NetworkBrowserView::showDrives);
    connect(m_model, &NetworkDiscoveryModel::computersChanged, this, &NetworkBrowserView::showComputers);
    connect(m_model, &NetworkDiscoveryModel::isBrowsingChanged, this, &NetworkBrowserView::refresh);
    // Fills both lists before discovery has started; refresh covers the computers, so only the
    // drives need their own call.
    showDrives();
    refresh();
}

// Covers a dialog deleted without passing through done. The body runs before the child widgets are
// destroyed, so a signal sent by stopBrowsing still finds them.
NetworkBrowserView::~NetworkBrowserView()
{
    m_model->stopBrowsing();
}

// The toolbar tool only marks the sheet as shown; the presenter registered under the same
// WindowSheet value creates the dialog.
void NetworkBrowserView::registerWithWindow()
{
    MainWindowToolbar::registerTool({ tr("Network Locations"), QStringLiteral("server.rack"),
        tr("Browse mounted network drives and shared computers on this LAN"), {},
        [](ContentView &window) { window.sheets().setShown(WindowSheet::networkBrowser, true); } });
    WindowSheets::registerPresenter(WindowSheet::networkBrowser, [](ContentView &window, QWidget *parent) -> QDialog * {
        // The callbacks hold this plain pointer, so the window has to outlive the dialog.
        ContentView *target = &window;
        return new NetworkBrowserView(
            [target](const QUrl &url) {
                // Asks for the active pane at the click, not when the dialog opened. Without one,
                // nothing is navigated and the dialog still closes.
                if (PaneViewModel *pane = target->tabsModel().activePane())
                    pane->navigate(url);
            },
            [target](const QString &address) { target->setPendingNetworkAddress(address); }, parent);
    });
}

void NetworkBrowserView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event, for instance when restored after being
    // minimised; the flag lets only the first one start discovery.
    if (m_started)
        return;
    m_started = true;
    m_model->refreshMountedDrives();
    m_model->startBrowsing();
}

// accept, reject, Escape and the window's close button all end here, so discovery stops however
// the user leaves. It stops before the base class hides the dialog and emits finished.
void NetworkBrowserView::done(int result)
{
    m_model->stopBrowsing();
    QDialog::done(result);
}

QWidget *NetworkBrowserView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    row->addWidget(
        UtilitySheetParts::iconTile(QStringLiteral("server.rack"), ColorPalette::teal, 30, 9, header), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(SheetParts::label(tr("Network Locations"), TextStyle::title3, QFont::DemiBold, false, header));
    titles->addWidget(SheetParts::label(tr("Mounted drives and shared computers available on this local network"),
        TextStyle::caption, QFont::Normal, true, header));
    row->addLayout(titles);
    row->addStretch(1);
    auto *refreshButton = new QPushButton(tr("Refresh"), header);
    ThemedTints::symbol(*refreshButton, QStringLiteral("arrow.clockwise"), QPalette::ButtonText);
    refreshButton->setObjectName(QStringLiteral("refresh"));
    refreshButton->setAutoDefault(false);
    connect(refreshButton, &QPushButton::clicked, this, [this] {
        m_model->refreshMountedDrives();
        m_model->startBrowsing();
    });
    row->addWidget(refreshButton, 0, Qt::AlignTop);
    QToolButton *close = UtilitySheetParts::closeButton(header);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget *NetworkBrowserView::makeBody()
{
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(18, 18, 18, 18);
    list->setSpacing(20);
    list->addWidget(
        sectionTitle(QStringLiteral("externaldrive.fill.badge.wifi"), tr("Mounted network drives"), content));
    // The drives get a layout of their own, as do the computers below, so clearing a list leaves
    // the titles, divider and note in place.
    m_drives = new QVBoxLayout;
    m_drives->setSpacing(20);
    list->addLayout(m_drives);
    list->addWidget(SheetParts::divider(content));
    auto *busy = new QProgressBar(content);
    // Equal minimum and maximum put the bar in its busy mode, without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(40, 8);
    m_busy = busy;
    list->addWidget(sectionTitle(QStringLiteral("server.rack"), tr("Shared computers"), content, m_busy));
    QLabel *note = SheetParts::label(tr("Only computers announcing SMB or AFP file sharing through mDNS appear "
                                        "here. Corvalent does not scan your network."),
        TextStyle::caption, QFont::Normal, true, content);
    note->setWordWrap(true);
    list->addWidget(note);
    m_failure = SheetParts::label({}, TextStyle::caption, QFont::DemiBold, false, content);
    m_failure->setObjectName(QStringLiteral("browsingFailure"));
    m_failure->setWordWrap(true);
    list->addWidget(m_failure);
    m_computers = new QVBoxLayout;
    m_computers->setSpacing(20);
    list->addLayout(m_computers);
    list->addStretch(1);
    return content;
}

QWidget *NetworkBrowserView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(18, 12, 18, 12);
    row->addStretch(1);
    auto *done = new QPushButton(tr("Done"), footer);
    done->setObjectName(QStringLiteral("done"));
    // Return triggers Done. Refresh, Open and Connect have autoDefault off, so focus on them does
    // not take the default away.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    return footer;
}

// Updates what depends on the browsing state. The computer list is rebuilt too, because the title
// of its empty box differs between searching and having found nothing.
void NetworkBrowserView::refresh()
{
    // A failure wins over browsing: the bar hides and the message shows, even if isBrowsing is
    // still true.
    m_busy->setVisible(m_model->isBrowsing() && !m_model->browsingFailure());
    m_failure->setVisible(m_model->browsingFailure().has_value());
    m_failure->setText(m_model->browsingFailure().value_or(QString()));
    showComputers();
}

void NetworkBrowserView::showDrives()
{
    clear(m_drives);
    // This is the title row, which became the bar's parent in sectionTitle. It serves only as a
    // first parent: adding a box to m_drives moves it to the widget that owns the list's layout.
    QWidget *content = m_busy->parentWidget();
    if (m_model->mountedDrives().isEmpty()) {
        m_drives->addWidget(emptyBox(tr("No mounted network drives"),
            tr("Connect an SMB, AFP, NFS, FTP or WebDAV location to see it here."), QStringLiteral("noDrives"),
            content));
        return;
    }
    for (const MountedNetworkDrive &drive : m_model->mountedDrives()) {
        const ListRow entry = listRow(QStringLiteral("externaldrive.fill.badge.wifi"), ColorPalette::blue, drive.name,
            drive.url.toLocalFile(), "drive", content);
        auto *open = new QPushButton(tr("Open"), entry.box);
        open->setObjectName(QStringLiteral("open"));
        open->setAutoDefault(false);
        // Copied, since the click comes after the loop variable is gone.
        const QUrl url = drive.url;
        connect(open, &QPushButton::clicked, this, [this, url] {
            m_onOpenDrive(url);
            accept();
        });
        entry.layout->addWidget(open);
        m_drives->addWidget(entry.box);
    }
}

void NetworkBrowserView::showComputers()
{
    clear(m_computers);
    QWidget *content = m_busy->parentWidget();
    if (m_model->computers().isEmpty()) {
        const bool searching = m_model->isBrowsing() && !m_model->browsingFailure();
        m_computers->addWidget(
            emptyBox(searching ? tr("Searching for shared computers…") : tr("No shared computers found"),
                tr("Ensure the computer is on the same network and has File Sharing enabled."),
                QStringLiteral("noComputers"), content));
        return;
    }
    for (const DiscoveredNetworkComputer &computer : m_model->computers()) {
        const std::optional<QString> address = computer.connectionAddress();
        // An unresolved computer is listed at once with a placeholder, for example "Resolving SMB
        // address…" when protocolName gives SMB, and with Connect disabled. A later
        // computersChanged rebuilds the row from what the model then knows.
        const ListRow entry = listRow(QStringLiteral("server.rack"), ColorPalette::cyan, computer.name,
            address.value_or(tr("Resolving %1 address…").arg(computer.protocolName())), "computer", content);
        entry.detail->setObjectName(QStringLiteral("address"));
        QLabel *badge
            = SheetParts::label(computer.protocolName(), TextStyle::caption, QFont::DemiBold, false, entry.box);
        badge->setObjectName(QStringLiteral("badge"));
        // The 0.12 alpha sits in the colour, so the panel takes it at opacity 1.0 and textOnWash
        // receives the very same wash.
        QColor wash = ColorPalette::teal;
        wash.setAlphaF(0.12f);
        auto *badgeBox = new WashPanel(wash, 1.0, 4, entry.box);
        auto *badgeLayout = new QHBoxLayout(badgeBox);
        badgeLayout->setContentsMargins(7, 4, 7, 4);
        badge->setParent(badgeBox);
        badgeLayout->addWidget(badge);
        ThemedTints::textOnWash(*badge, ColorPalette::teal, wash);
        entry.layout->addWidget(badgeBox);
        auto *connectButton = new QPushButton(tr("Connect"), entry.box);
        connectButton->setObjectName(QStringLiteral("connect"));
        connectButton->setAutoDefault(false);
        connectButton->setEnabled(address.has_value());
        connect(connectButton, &QPushButton::clicked, this, [this, address] {
            // The button is disabled without an address; the test also keeps an empty optional
            // from being dereferenced, which would be undefined behaviour.
            if (!address)
                return;
            m_onConnect(*address);
            accept();
        });
        entry.layout->addWidget(connectButton);
        m_computers->addWidget(entry.box);
    }
}

#include "moc_NetworkBrowserView.cpp"
