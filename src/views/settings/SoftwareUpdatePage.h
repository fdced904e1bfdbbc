#pragma once

#include <QWidget>

#include <array>

class AutoUpdateManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The Software Update page: the running version and the feed, "Check Now", the automatic-check
// switch (the automatic-install one stays disabled), the check frequency with the time of the last
// check, and what a check does and does not do. Every control shows the manager's value.
class SoftwareUpdatePage : public QWidget {
    Q_OBJECT
public:
    // The intervals the frequency picker offers, in seconds: daily, weekly, monthly (a twelfth of
    // a 365.25-day year).
    static constexpr std::array<double, 3> frequencies { 86400, 604800, 2629800 };

    explicit SoftwareUpdatePage(AutoUpdateManager &updates, QWidget *parent = nullptr);

    // The offered interval nearest to `interval`; a tie goes to the shorter.
    static double nearestFrequency(double interval);

    QLabel *versionLabel() const { return m_version; }
    QLabel *feedLabel() const { return m_feed; }
    QPushButton *checkNowButton() const { return m_checkNow; }
    QCheckBox *automaticChecks() const { return m_automaticChecks; }
    QCheckBox *automaticInstall() const { return m_automaticInstall; }
    QWidget *automaticInstallRow() const { return m_automaticInstallRow; }
    QComboBox *frequency() const { return m_frequency; }
    QLabel *lastChecked() const { return m_lastChecked; }

private:
    QWidget *switchRow(
        const QString &symbol, const QColor &color, const QString &title, const QString &detail, QCheckBox *&toggle);
    void refresh();

    AutoUpdateManager &m_updates;
    QLabel *m_version = nullptr;
    QLabel *m_feed = nullptr;
    QPushButton *m_checkNow = nullptr;
    QCheckBox *m_automaticChecks = nullptr;
    QCheckBox *m_automaticInstall = nullptr;
    QWidget *m_automaticInstallRow = nullptr;
    QComboBox *m_frequency = nullptr;
    QLabel *m_lastChecked = nullptr;
};
