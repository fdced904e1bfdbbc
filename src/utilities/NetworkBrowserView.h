#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class NetworkDiscoveryModel;
class QLabel;
class QVBoxLayout;
class QWidget;

// The "Network Locations" sheet: the mounted network drives, each with "Open", and the computers
// announcing SMB or AFP sharing, each with "Connect" once its address is known. Opening a drive
// hands its mount point to `onOpenDrive`, connecting hands the address to `onConnect`; either
// then closes the sheet. Browsing runs while the sheet is shown and stops when it goes.
class NetworkBrowserView : public QDialog {
    Q_OBJECT
public:
    NetworkBrowserView(std::function<void(const QUrl &)> onOpenDrive, std::function<void(const QString &)> onConnect,
        QWidget *parent = nullptr);
    ~NetworkBrowserView() override;

    // The main window's toolbar button and sheet slot; once at start.
    static void registerWithWindow();

    NetworkDiscoveryModel &model() { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *makeHeader();
    QWidget *makeBody();
    QWidget *makeFooter();
    void refresh();
    void showDrives();
    void showComputers();

    NetworkDiscoveryModel *m_model;
    std::function<void(const QUrl &)> m_onOpenDrive;
    std::function<void(const QString &)> m_onConnect;
    QVBoxLayout *m_drives = nullptr;
    QVBoxLayout *m_computers = nullptr;
    QWidget *m_busy = nullptr;
    QLabel *m_failure = nullptr;
    bool m_started = false;
};
