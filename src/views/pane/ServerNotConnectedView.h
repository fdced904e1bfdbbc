#pragma once

#include <QWidget>

#include <functional>

class PaneViewModel;
class ProminentButton;
class QLabel;

// What a pane shows in place of its items while the server of its folder is not connected
// (`PaneViewModel::disconnectedServer`): the server it waits for, that connecting it lists the
// folder, and a "Connect" button, which reads "Connecting…" and is disabled while that server is
// being connected. The pane's folder stays in the path bar and the status bar; nothing is counted.
class ServerNotConnectedView : public QWidget {
    Q_OBJECT
public:
    // `connect` runs when the button is clicked.
    ServerNotConnectedView(PaneViewModel &pane, std::function<void()> connect, QWidget *parent = nullptr);

    // "user@host", ":port" after it unless the port is 22, of an "sftp" location.
    static QString serverAddress(const QUrl &location);

    QLabel *titleLabel() const { return m_title; }
    ProminentButton *connectButton() const { return m_connect; }

private:
    void refresh();

    PaneViewModel &m_pane;
    QLabel *m_title;
    ProminentButton *m_connect;
};
