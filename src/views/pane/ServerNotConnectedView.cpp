/*
 * Shows a placeholder for a server folder without a connection: a symbol, a title naming the
 * server, a hint and a button that runs the callback given to the constructor. The widget does not
 * connect by itself; refresh() derives title and button from the pane and the shared connection
 * activity whenever either signals a change.
 */
#include "views/pane/ServerNotConnectedView.h"

#include "app/ThemedTints.h"
#include "core/SFTPConnectionActivity.h"
#include "pane/PaneViewModel.h"
#include "views/common/ProminentButton.h"
#include "views/window/TextStyle.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int offlineSymbolSize = 44;

// Plain text matters for the title, which contains a user and host name from a URL: markup in them
// is shown literally.
QLabel *centredLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ServerNotConnectedView::ServerNotConnectedView(PaneViewModel &pane, std::function<void()> connect, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_title(centredLabel(this))
    , m_connect(new ProminentButton(tr("Connect"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(8);
    // Together with the equal stretch at the end this keeps the content vertically centred.
    layout->addStretch(1);
    auto *symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    ThemedTints::symbol(*symbol, QStringLiteral("network.slash"), offlineSymbolSize, QPalette::PlaceholderText);
    layout->addWidget(symbol);
    m_title->setFont(TextStyles::font(TextStyle::title3, QFont::DemiBold));
    layout->addWidget(m_title);
    QLabel *description = centredLabel(this);
    description->setText(tr("Connect to the server to see the items in this folder."));
    description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(description);
    layout->addSpacing(6);
    layout->addWidget(m_connect, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    QObject::connect(m_connect, &QPushButton::clicked, this, [connect = std::move(connect)] {
        // An empty std::function would throw when called.
        if (connect)
            connect();
    });
    QObject::connect(&pane, &PaneViewModel::disconnectedServerChanged, this, &ServerNotConnectedView::refresh);
    QObject::connect(&SFTPConnectionActivity::shared(), &SFTPConnectionActivity::connectingIdentifiersChanged, this,
        &ServerNotConnectedView::refresh);
    // Sets the first title, which the constructor leaves blank.
    refresh();
}

// Port 22 is left out whether the URL states it or has none: `user@host`, but `user@host:2222` for
// port 2222.
QString ServerNotConnectedView::serverAddress(const QUrl &location)
{
    QString address = location.userName() + QLatin1Char('@') + location.host();
    if (const int port = location.port(22); port != 22)
        address += QLatin1Char(':') + QString::number(port);
    return address;
}

void ServerNotConnectedView::refresh()
{
    m_title->setText(tr("Not connected to %1").arg(serverAddress(m_pane.currentURL())));
    const std::optional<QString> &server = m_pane.disconnectedServer();
    // Without a disconnected server this is false, so the button stays enabled and reads
    // "Connect".
    const bool connecting = server && SFTPConnectionActivity::shared().connectingIdentifiers().contains(*server);
    m_connect->setEnabled(!connecting);
    m_connect->setText(connecting ? tr("Connecting…") : tr("Connect"));
}

#include "moc_ServerNotConnectedView.cpp"
