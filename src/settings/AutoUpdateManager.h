#pragma once

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QTimer;

// A release the update feed names.
struct UpdateRelease {
    QString version;
    QString build;
    // The release's page; only an https address with a host is kept.
    std::optional<QUrl> releasePage;
};

// How one check ended: a newer release, the running one is current, or a failure with its text.
struct UpdateCheckResult {
    enum class Outcome { updateAvailable, upToDate, failed };
    Outcome outcome = Outcome::failed;
    std::optional<UpdateRelease> release;
    QString error;
};

// How long a check may take and how large the feed may be.
struct UpdateCheckLimits {
    std::chrono::milliseconds checkTimeout { 30000 };
    qint64 maximumFeedBytes = 1024 * 1024;
};

// The update checker. Linux systems install their packages themselves, so this only tells the user
// that a newer release exists: it never downloads or runs anything. The feed is a small JSON
// document ({"version": "1.5", "build": "230", "releasePage": "https://…"}) at the https address
// the build names. It is fetched with Qt's certificate checks, following redirects only to https
// addresses, at most `maximumFeedBytes` and `checkTimeout` long; without an https feed nothing is
// ever fetched and `canCheckForUpdates` stays false.
//
// The automatic-check switch (off by default), the interval and the time of the last completed
// check live in the settings ("updateAutomaticallyChecks", "updateCheckInterval",
// "updateLastCheckDate"); while the switch is on, a timer starts a check once the interval has
// passed since the last one. Automatic installation is never allowed. GUI thread only.
class AutoUpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates NOTIFY
            automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(double updateCheckInterval READ updateCheckInterval NOTIFY updateCheckIntervalChanged)
    Q_PROPERTY(QDateTime lastUpdateCheckDate READ lastUpdateCheckDateValue NOTIFY lastUpdateCheckDateChanged)
public:
    struct BuildVersion {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        static BuildVersion fromBuild();
    };
    static constexpr double defaultCheckInterval = 86400;
    // No schedule checks more often than hourly.
    static constexpr double minimumCheckInterval = 3600;

    explicit AutoUpdateManager(QUrl feed, BuildVersion version = BuildVersion::fromBuild(),
        UpdateCheckLimits limits = {}, QObject *parent = nullptr);
    ~AutoUpdateManager() override;
    static AutoUpdateManager &shared();

    // A check may start: the feed is https and no check is running.
    bool canCheckForUpdates() const;
    bool isChecking() const { return m_checking; }
    bool automaticallyChecksForUpdates() const;
    // Always false: nothing is ever installed by this application.
    bool automaticallyDownloadsUpdates() const { return false; }
    bool allowsAutomaticUpdates() const { return false; }
    double updateCheckInterval() const;
    std::optional<QDateTime> lastUpdateCheckDate() const;
    QDateTime lastUpdateCheckDateValue() const { return lastUpdateCheckDate().value_or(QDateTime()); }

    void setAutomaticallyChecksForUpdates(bool on);
    // Switching on is refused: automatic updates are not allowed.
    void setAutomaticallyDownloadsUpdates(bool on);
    // Stores the larger of `seconds` and an hour.
    void setUpdateCheckInterval(double seconds);

    // "1.4", or "1.4 (212)" when the build differs; "—" stands for a missing part.
    QString versionText() const { return versionText(m_version); }
    static QString versionText(const BuildVersion &version);
    // "Secure feed: <host>", "Secure update feed" or "Update feed is not configured".
    QString feedDescription() const { return feedDescription(m_feed); }
    static QString feedDescription(const QUrl &feed);
    static bool isSecureFeed(const QUrl &feed);

    // The user's check: does nothing unless `canCheckForUpdates`; the outcome is announced.
    void checkForUpdates();
    // One check; never throws.
    QCoro::Task<UpdateCheckResult> check();
    // Whether `feed` names a newer release than `running`.
    static bool isNewer(const UpdateRelease &feed, const BuildVersion &running);
    // The release a feed document names; none when it is not one.
    static std::optional<UpdateRelease> parseFeed(const QByteArray &document);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void updateCheckIntervalChanged();
    void lastUpdateCheckDateChanged();
    // A check ended; `userInitiated` tells a check the user asked for from a scheduled one.
    void checkFinished(const UpdateCheckResult &result, bool userInitiated);

private:
    QCoro::Task<> runCheck(bool userInitiated);
    void setChecking(bool checking);
    void reschedule();

    QUrl m_feed;
    BuildVersion m_version;
    UpdateCheckLimits m_limits;
    QNetworkAccessManager *m_network;
    QTimer *m_schedule;
    bool m_checking = false;
};
