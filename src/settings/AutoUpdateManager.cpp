/*
 * Fetches a small JSON feed over https, decides whether it names a newer release than the running
 * build, and announces the answer by signal. User and timed checks meet in runCheck, which awaits
 * check; there the download runs under its limits, parseFeed reads the body, isNewer judges the
 * release, and the time of a completed check is stored. The switch, the interval and that time are
 * read from the settings at each use, so between checks the object itself only tracks m_checking
 * and one single-shot timer. Whatever changes the schedule stores its value first and calls
 * reschedule last.
 */
#include "settings/AutoUpdateManager.h"

#include "BuildInfo.h"
#include "platform/Settings.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QVersionNumber>

#include <memory>

namespace {

constexpr const char *automaticKey = "updateAutomaticallyChecks";
constexpr const char *intervalKey = "updateCheckInterval";
constexpr const char *lastCheckKey = "updateLastCheckDate";
// A timer waits at most a day before it looks at the schedule again (a month does not fit).
constexpr qint64 longestTimerWaitMs = 24LL * 3600 * 1000;

std::optional<QString> nonEmpty(const char *text)
{
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A version's numbers with trailing zeros dropped ("1.4.0" is "1.4"), and whether a suffix other
// than build metadata ("+…") makes it a pre-release ("2.0-beta", "2.0rc1").
struct ReadVersion {
    QVersionNumber number;
    bool isPreRelease = false;
};

ReadVersion readVersion(const QString &text)
{
    const QString trimmed = text.trimmed();
    // fromString sets this to the index of the first character it could not read as part of the
    // number: 3 for "2.0-beta", 3 for "1.4+7", where the plus keeps it a release. For a plain
    // "1.4" it equals the size, which the bounds test below catches before the text is indexed.
    qsizetype suffix = -1;
    const QVersionNumber number = QVersionNumber::fromString(trimmed, &suffix);
    return { number.normalized(), suffix >= 0 && suffix < trimmed.size() && trimmed[suffix] != QLatin1Char('+') };
}

} // namespace

AutoUpdateManager::BuildVersion AutoUpdateManager::BuildVersion::fromBuild()
{
    return { nonEmpty(BuildInfo::version), nonEmpty(BuildInfo::buildNumber) };
}

AutoUpdateManager::AutoUpdateManager(QUrl feed, BuildVersion version, UpdateCheckLimits limits, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_version(std::move(version))
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
    , m_schedule(new QTimer(this))
{
    m_schedule->setSingleShot(true);
    // The timer can fire before a check is due, because one wait is capped at a day. With a 30-day
    // interval most firings only arm it again. A missing date counts as due.
    connect(m_schedule, &QTimer::timeout, this, [this] {
        const std::optional<QDateTime> last = lastUpdateCheckDate();
        if (!last || last->addSecs(qint64(updateCheckInterval())) <= QDateTime::currentDateTimeUtc())
            runCheck(false);
        else
            reschedule();
    });
    // With an overdue or missing date the wait is 0, so the first check starts from the event loop
    // and not inside the constructor.
    reschedule();
}

AutoUpdateManager::~AutoUpdateManager() = default;

AutoUpdateManager &AutoUpdateManager::shared()
{
    // StrictMode turns a malformed address into an invalid QUrl instead of a repaired one, and
    // isSecureFeed then refuses it.
    static AutoUpdateManager *instance
        = new AutoUpdateManager(QUrl(QString::fromUtf8(BuildInfo::updateFeed), QUrl::StrictMode));
    return *instance;
}

bool AutoUpdateManager::isSecureFeed(const QUrl &feed)
{
    return feed.isValid() && feed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool AutoUpdateManager::canCheckForUpdates() const
{
    return isSecureFeed(m_feed) && !m_feed.host().isEmpty() && !m_checking;
}

bool AutoUpdateManager::automaticallyChecksForUpdates() const
{
    return Settings::open().value(QLatin1String(automaticKey), false).toBool();
}

double AutoUpdateManager::updateCheckInterval() const
{
    bool ok = false;
    const double value = Settings::open().value(QLatin1String(intervalKey), defaultCheckInterval).toDouble(&ok);
    // A stored value that is no number or is below the minimum gives the default, not the minimum:
    // a stored 60 reads as 86400, while setUpdateCheckInterval(60) stores 3600.
    return ok && value >= minimumCheckInterval ? value : defaultCheckInterval;
}

std::optional<QDateTime> AutoUpdateManager::lastUpdateCheckDate() const
{
    const QDateTime date
        = QDateTime::fromString(Settings::open().value(QLatin1String(lastCheckKey)).toString(), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

void AutoUpdateManager::setAutomaticallyChecksForUpdates(bool on)
{
    if (on == automaticallyChecksForUpdates())
        return;
    Settings::open().setValue(QLatin1String(automaticKey), on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
    // Reads the switch back from the settings, so the new value has to be stored before this call.
    reschedule();
}

void AutoUpdateManager::setAutomaticallyDownloadsUpdates(bool)
{
    // Never allowed: there is nothing to switch on, and off is how it stays.
}

void AutoUpdateManager::setUpdateCheckInterval(double seconds)
{
    const double interval = std::max(seconds, minimumCheckInterval);
    Settings::open().setValue(QLatin1String(intervalKey), interval);
    Q_EMIT updateCheckIntervalChanged();
    reschedule();
}

QString AutoUpdateManager::versionText(const BuildVersion &version)
{
    const QString missing = QStringLiteral("—");
    if (!version.shortVersion && !version.build)
        return missing;
    const QString shortVersion = version.shortVersion.value_or(missing);
    const QString build = version.build.value_or(missing);
    // Equal parts are shown once. A missing build beside version "1.4" gives "1.4 (—)".
    return shortVersion == build ? shortVersion : shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString AutoUpdateManager::feedDescription(const QUrl &feed)
{
    if (!isSecureFeed(feed))
        return tr("Update feed is not configured");
    if (feed.host().isEmpty())
        return tr("Secure update feed");
    return tr("Secure feed: %1").arg(feed.host());
}

std::optional<UpdateRelease> AutoUpdateManager::parseFeed(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    UpdateRelease release;
    release.version = object.value(QLatin1String("version")).toString().trimmed();
    // Only a leading number is required: "2.0-beta" passes, "beta" rejects the whole document.
    if (release.version.isEmpty() || QVersionNumber::fromString(release.version).isNull())
        return std::nullopt;
    const QJsonValue build = object.value(QLatin1String("build"));
    // The build may be a JSON number or a text; 230 and "230" both become "230". A missing one
    // becomes an empty text, which isNewer cannot read as a number.
    release.build = build.isDouble() ? QString::number(build.toInteger()) : build.toString().trimmed();
    const QUrl page(object.value(QLatin1String("releasePage")).toString(), QUrl::StrictMode);
    // A page that fails this test is left out, but the release is still returned.
    if (isSecureFeed(page) && !page.host().isEmpty())
        release.releasePage = page;
    return release;
}

bool AutoUpdateManager::isNewer(const UpdateRelease &feed, const BuildVersion &running)
{
    const ReadVersion offered = readVersion(feed.version);
    const ReadVersion installed = readVersion(running.shortVersion.value_or(QString()));
    // Numbers decide first, segment by segment, so "1.10" is above "1.9". A missing running
    // version has no segments and ranks below an offered "1.0".
    const int order = QVersionNumber::compare(offered.number, installed.number);
    if (order != 0)
        return order > 0;
    // A release comes after its own pre-releases ("2.0-beta" before "2.0").
    if (offered.isPreRelease != installed.isPreRelease)
        return installed.isPreRelease;
    // Versions that tie so far are settled by build, and only if both builds are whole numbers:
    // 230 over 212 is newer, "230a" over 212 is not. Two pre-releases with the same numbers also
    // end here; their suffixes are not compared.
    bool feedNumeric = false;
    bool runningNumeric = false;
    const qlonglong feedBuild = feed.build.toLongLong(&feedNumeric);
    const qlonglong runningBuild = running.build.value_or(QString()).toLongLong(&runningNumeric);
    return feedNumeric && runningNumeric && feedBuild > runningBuild;
}

void AutoUpdateManager::checkForUpdates()
{
    // check answers a busy manager or an unusable feed with an error result, and runCheck would
    // announce it; this test keeps such a request silent.
    if (canCheckForUpdates())
        runCheck(true);
}

QCoro::Task<> AutoUpdateManager::runCheck(bool userInitiated)
{
    QPointer<AutoUpdateManager> self(this);
    const UpdateCheckResult result = co_await check();
    if (self)
        Q_EMIT self->checkFinished(result, userInitiated);
}

void AutoUpdateManager::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    // Set before the signal, so a listener that reads canCheckForUpdates in its slot gets the new
    // value.
    m_checking = checking;
    Q_EMIT canCheckForUpdatesChanged();
}

QCoro::Task<UpdateCheckResult> AutoUpdateManager::check()
{
    UpdateCheckResult result;
    if (!isSecureFeed(m_feed) || m_feed.host().isEmpty()) {
        result.error = tr("Update feed is not configured");
        co_return result;
    }
    // A timer that fires during a user's check ends here, leaving the flag and the schedule to the
    // check that is running.
    if (m_checking) {
        result.error = tr("An update check is already running.");
        co_return result;
    }
    QPointer<AutoUpdateManager> self(this);
    // From here on, an early return would leave the flag set and block later checks; it is cleared
    // near the end.
    setChecking(true);

    QNetworkRequest request(m_feed);
    // Only https hops: a redirect elsewhere ends the check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Corvalent"));
    // Qt names the system's language when the request names none; "any language" tells nothing.
    request.setRawHeader(QByteArrayLiteral("Accept-Language"), QByteArrayLiteral("*"));
    // Released with deleteLater because the coroutine can be resumed from inside the reply's own
    // finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // Shared with the handlers below, which note their reason before they abort. The reply itself
    // would only report a cancelled operation, so this text is looked at first.
    auto failure = std::make_shared<QString>();
    QNetworkReply *raw = reply.get();
    // Under the user-verified policy Qt holds each redirect until redirectAllowed is emitted.
    connect(raw, &QNetworkReply::redirected, raw, [raw, failure](const QUrl &target) {
        if (isSecureFeed(target)) {
            Q_EMIT raw->redirectAllowed();
            return;
        }
        *failure = tr("The update feed redirected to an address that is not secure.");
        raw->abort();
    });
    const qint64 limit = m_limits.maximumFeedBytes;
    // The total is -1 when the server states no length, and then only the received count can stop
    // the download. A stated length above the limit stops it early.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, failure, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit) {
            *failure = tr("The update feed is larger than %1 bytes.").arg(limit);
            raw->abort();
        }
    });
    // One deadline for the whole transfer, redirects included; progress does not extend it.
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, raw, [raw, failure] {
        *failure = tr("The update feed did not answer in time.");
        raw->abort();
    });
    timeout.start(m_limits.checkTimeout);
    // A signal that has already been emitted would never resume the await. An abort emits finished
    // too, so the handlers above also lead here.
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    timeout.stop();

    if (!failure->isEmpty()) {
        result.error = *failure;
    } else if (raw->error() != QNetworkReply::NoError) {
        result.error = tr("The update feed could not be reached: %1").arg(raw->errorString());
    } else {
        // One byte beyond the limit tells a body of exactly 1048576 bytes, which is accepted, from
        // a longer one, which yields 1048577 and is refused.
        const QByteArray body = raw->read(limit + 1);
        if (body.size() > limit)
            result.error = tr("The update feed is larger than %1 bytes.").arg(limit);
        else if (const std::optional<UpdateRelease> release = parseFeed(body)) {
            result.release = release;
            result.outcome = self && isNewer(*release, m_version) ? UpdateCheckResult::Outcome::updateAvailable
                                                                  : UpdateCheckResult::Outcome::upToDate;
        } else {
            result.error = tr("The update feed could not be read.");
        }
    }
    if (!self)
        co_return result;
    if (result.outcome != UpdateCheckResult::Outcome::failed) {
        Settings::open().setValue(
            QLatin1String(lastCheckKey), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        Q_EMIT lastUpdateCheckDateChanged();
    }
    // The flag must be cleared first: while it is set, canCheckForUpdates is false and reschedule
    // leaves the timer stopped.
    setChecking(false);
    reschedule();
    co_return result;
}

void AutoUpdateManager::reschedule()
{
    m_schedule->stop();
    if (!automaticallyChecksForUpdates() || !canCheckForUpdates())
        return;
    const std::optional<QDateTime> last = lastUpdateCheckDate();
    const qint64 dueInMs
        = last ? QDateTime::currentDateTimeUtc().msecsTo(last->addSecs(qint64(updateCheckInterval()))) : 0;
    // A check 20 hours ago with the default interval leaves 14400000 ms. An overdue one is
    // negative and becomes 0. Thirty days would be 2592000000 ms, more than an int holds, so the
    // cap also keeps the cast in range.
    m_schedule->start(int(std::clamp<qint64>(dueInMs, 0, longestTimerWaitMs)));
}

#include "moc_AutoUpdateManager.cpp"
