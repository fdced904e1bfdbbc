/*
 * Tests the update check from its version arithmetic up to what the user sees. The first tests
 * call the manager's text, comparison and feed-parsing functions directly, and the next its stored
 * interval. The fixture tests then write feeds to a temporary folder, serve them over TLS from a
 * Python child process, and point a manager at one of its addresses. Results come back through the
 * awaited check, the checkFinished signal, or the widgets built on the manager. The settings store
 * is shared by every test here that checks, so it is cleared before and after each of them.
 */
#include "settings/AutoUpdateManager.h"

#include "platform/Settings.h"
#include "support/TestCertificates.h"
#include "support/TestSupport.h"
#include "views/settings/SoftwareUpdatePage.h"
#include "views/settings/UpdateNotices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using Outcome = UpdateCheckResult::Outcome;

// The feed server of update_feed_server.py over TLS with a certificate of `certificates`.
class FeedServer {
public:
    // Blocks until the child has printed its first line, whose first word is taken as the TLS
    // port: a line starting with "51234 " gives 51234. If no line comes in time, or the word is no
    // number, the port stays 0, so tests assert isListening() before they use url().
    FeedServer(const QString &folder, const TestCertificates &certificates)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            { QStringLiteral(UPDATE_FEED_SERVER), folder, certificates.certificateFile, certificates.keyFile });
        m_process.start();
        if (waitUntil([&] { return m_process.canReadLine(); }))
            m_port = m_process.readLine().trimmed().split(' ').value(0).toInt();
    }
    // Resumes a server that stop() froze, then ends it and waits, so that the process is gone
    // before the QProcess member is destroyed.
    ~FeedServer()
    {
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isListening() const { return m_port > 0; }
    // The path needs its leading slash, since it follows the port directly. It is filled in last,
    // so a percent sign in it is not taken for a placeholder.
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    // Freezes the process without closing its socket: the system still holds the listening port,
    // so a client meets silence rather than a refused connection. Call it only once isListening()
    // holds, because a process that is not running has the id 0, and kill() with 0 signals the
    // caller's own process group.
    void stop() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    // The requests so far ("GET <path>", "PLAIN GET <path>" on the plain port), each followed by
    // its Accept-Language header when it had one ("Accept-Language: <value>").
    QStringList requests()
    {
        // Takes complete lines only; a line that has half arrived stays in the process buffer for
        // the next call. Nothing here waits for more output, and the list keeps growing over the
        // server's life.
        while (m_process.canReadLine())
            m_requests << QString::fromUtf8(m_process.readLine().trimmed());
        return m_requests;
    }

private:
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
};

// Both parts are always present, if perhaps empty: running("1.4", "") has an empty build, which is
// not the same as the std::nullopt of a missing one.
AutoUpdateManager::BuildVersion running(const char *version, const char *build)
{
    return { QString::fromLatin1(version), QString::fromLatin1(build) };
}

// Gives each test empty settings, two certificates of which this process trusts one, and a folder
// of feeds written to be compared with an installed 1.4 (212).
struct UpdateCheckFixture : ::testing::Test {
    UpdateCheckFixture()
    {
        // Settings outlive a manager, so an interval or check date from an earlier test would
        // otherwise show up in the expectations about defaults.
        Settings::open().clear();
        trusted = TestCertificates::make(trustedFolder.path());
        trusted.trustInThisProcess();
        // Made but deliberately not trusted: a server that uses it must be turned away.
        other = TestCertificates::make(otherFolder.path());
        write("newer.json", R"({"version": "1.5", "build": "230", "releasePage": "https://example.org/releases/1.5"})");
        write("same.json", R"({"version": "1.4", "build": "212", "releasePage": "http://example.org/plain"})");
        // Breaks off after the key, so it is not JSON at all, while the next feed is valid JSON
        // that lacks the version.
        write("malformed.json", R"({"version": )");
        write("no-version.json", R"({"build": "300"})");
    }
    ~UpdateCheckFixture() override { Settings::open().clear(); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
    // therefore ends only this call, and the constructor goes on to the next feed.
    void write(const char *name, const char *contents) const
    {
        QFile file(feeds.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // Turns the awaited check into an ordinary call: a small coroutine stores the result, and
    // waitUntil polls until it is there.
    static UpdateCheckResult check(AutoUpdateManager &manager)
    {
        std::optional<UpdateCheckResult> result;
        // The lambda captures nothing on purpose. Captures would live in the temporary lambda
        // object, which is gone after this statement, while the reference parameters are kept in
        // the coroutine frame and refer to objects that outlive the statement.
        [](AutoUpdateManager &m, std::optional<UpdateCheckResult> &out) -> QCoro::Task<> { out = co_await m.check(); }(
                                                                            manager, result);
        // Twice the manager's own default limit of thirty seconds, so a silent server shows up as
        // the manager's time-out and not as a failure of this wait.
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 60000));
        return result.value_or(UpdateCheckResult {});
    }

    // The folders are deleted with the fixture. A FeedServer is a local of the test body, so it
    // has ended before the folder it serves goes.
    QTemporaryDir trustedFolder;
    QTemporaryDir otherFolder;
    QTemporaryDir feeds;
    TestCertificates trusted;
    TestCertificates other;
};

} // namespace

TEST(UpdateManagerTexts, VersionAndFeedDescriptions)
{
    // A build equal to the version is not repeated. A missing build becomes a dash in the
    // parentheses, and when both are missing a single dash is left.
    EXPECT_EQ(AutoUpdateManager::versionText(running("1.4", "1.4")), "1.4");
    EXPECT_EQ(AutoUpdateManager::versionText(running("1.4", "212")), "1.4 (212)");
    EXPECT_EQ(AutoUpdateManager::versionText({ QStringLiteral("1.4"), std::nullopt }), "1.4 (—)");
    EXPECT_EQ(AutoUpdateManager::versionText({}), "—");
    // QUrl lowercases the scheme while parsing, so capitals still count as https. Only the host is
    // shown, not the path.
    EXPECT_EQ(AutoUpdateManager::feedDescription(QUrl("HTTPS://updates.example.org/feed.json")),
        "Secure feed: updates.example.org");
    EXPECT_EQ(AutoUpdateManager::feedDescription(QUrl("http://updates.example.org/feed.json")),
        "Update feed is not configured");
    EXPECT_EQ(AutoUpdateManager::feedDescription(QUrl()), "Update feed is not configured");
    EXPECT_EQ(AutoUpdateManager::feedDescription(QUrl("ftp://example.org/feed")), "Update feed is not configured");
}

TEST(UpdateManagerTexts, NewerReleasesByVersionThenBuild)
{
    const auto release = [](const char *version, const char *build) {
        return UpdateRelease { QString::fromLatin1(version), QString::fromLatin1(build), std::nullopt };
    };
    // Version parts compare as numbers: 1.10 is newer than 1.9 because 10 > 9, though as text it
    // would sort first. The build counts only when the versions tie: 1.3.9 (999) loses to 1.4
    // (212) at 3 < 4, and its 999 is never weighed. A suffix after a plus sign does not make a
    // pre-release, so 1.5+linux equals 1.5 and beats 1.5-beta.
    const struct {
        const char *version;
        const char *build;
        const char *runningVersion;
        const char *runningBuild;
        bool newer;
    } cases[] = {
        { "1.5", "", "1.4", "212", true },
        { "1.10", "", "1.9", "212", true },
        { "1.9", "", "1.10", "212", false },
        { "1.4", "213", "1.4", "212", true },
        { "1.4", "212", "1.4", "212", false },
        { "1.4", "211", "1.4", "212", false },
        { "1.3.9", "999", "1.4", "212", false },
        { "1.4.1", "", "1.4", "212", true },
        // The same version written with more zeros is not a new one.
        { "1.4.0", "", "1.4", "212", false },
        { "1.4", "", "1.4.0", "212", false },
        // A release comes after its pre-releases, whatever their builds say.
        { "1.5", "", "1.5-beta", "212", true },
        { "1.5", "", "1.5rc1", "", true },
        { "1.5-beta", "300", "1.5", "212", false },
        { "1.5-beta2", "", "1.4", "212", true },
        { "1.5-rc1", "213", "1.5-beta", "212", true },
        { "1.5+linux", "", "1.5", "212", false },
        { "1.5+linux", "", "1.5-beta", "212", true },
        // Builds decide only when both are numbers.
        { "1.4", "213", "1.4", "", false },
        { "1.4", "next", "1.4", "212", false },
    };
    for (const auto &c : cases) {
        const AutoUpdateManager::BuildVersion installed { QString::fromLatin1(c.runningVersion),
            QString::fromLatin1(c.runningBuild) };
        EXPECT_EQ(AutoUpdateManager::isNewer(release(c.version, c.build), installed), c.newer)
            << c.version << " (" << c.build << ") over " << c.runningVersion << " (" << c.runningBuild << ")";
    }
    // A build given as a JSON number is accepted and becomes text. An unusable release page costs
    // only the page: the release itself still parses.
    const std::optional<UpdateRelease> parsed
        = AutoUpdateManager::parseFeed(R"({"version": "2.0", "build": 7, "releasePage": "http://example.org/"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->build, "7");
    EXPECT_FALSE(parsed->releasePage) << "a release page that is not https is never offered";
    // A version without any number and a top level that is not an object both make the whole feed
    // unreadable.
    EXPECT_FALSE(AutoUpdateManager::parseFeed(R"({"version": "soon"})"));
    EXPECT_FALSE(AutoUpdateManager::parseFeed(R"([1, 2])"));
}

TEST(UpdateManagerSettings, IntervalsAndAutomaticInstallation)
{
    Settings::open().clear();
    AutoUpdateManager manager(QUrl("https://updates.example.org/feed.json"), running("1.4", "212"));
    EXPECT_FALSE(manager.automaticallyChecksForUpdates()) << "off by default";
    EXPECT_DOUBLE_EQ(manager.updateCheckInterval(), 86400);
    // An interval below an hour is raised to 3600 seconds before it is stored, which is why the
    // next line reads the settings and not the manager.
    manager.setUpdateCheckInterval(60);
    EXPECT_DOUBLE_EQ(Settings::open().value("updateCheckInterval").toDouble(), 3600);
    manager.setUpdateCheckInterval(86400);
    EXPECT_DOUBLE_EQ(manager.updateCheckInterval(), 86400);
    // Asking for automatic installation has no effect: the value still reads false afterwards.
    manager.setAutomaticallyDownloadsUpdates(true);
    EXPECT_FALSE(manager.automaticallyDownloadsUpdates());
    EXPECT_FALSE(manager.allowsAutomaticUpdates());
    Settings::open().clear();
}

TEST_F(UpdateCheckFixture, ANewerReleaseIsAnnouncedAndTheSameOneIsUpToDate)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());

    AutoUpdateManager newer(server.url("/newer.json"), running("1.4", "212"));
    EXPECT_TRUE(newer.canCheckForUpdates());
    EXPECT_EQ(newer.feedDescription(), "Secure feed: 127.0.0.1");
    EXPECT_FALSE(newer.lastUpdateCheckDate());
    const UpdateCheckResult found = check(newer);
    EXPECT_EQ(found.outcome, Outcome::updateAvailable) << found.error.toStdString();
    // Stops the test here if there is no release, as the next lines dereference it.
    ASSERT_TRUE(found.release);
    EXPECT_EQ(found.release->version, "1.5");
    EXPECT_EQ(found.release->releasePage, QUrl("https://example.org/releases/1.5"));
    EXPECT_TRUE(newer.lastUpdateCheckDate());

    AutoUpdateManager same(server.url("/same.json"), running("1.4", "212"));
    const UpdateCheckResult current = check(same);
    EXPECT_EQ(current.outcome, Outcome::upToDate) << current.error.toStdString();

    // An https redirect is followed.
    AutoUpdateManager redirected(server.url("/redirect-to-https"), running("1.4", "212"));
    EXPECT_EQ(check(redirected).outcome, Outcome::updateAvailable);

    // Qt names the system's language unless told otherwise; the check names none.
    const QStringList requests = server.requests();
    // Three checks make four requests, since the redirect costs one for itself and one for its
    // target. The anchored pattern leaves out the header lines and anything that begins with
    // "PLAIN GET".
    ASSERT_EQ(requests.filter(QRegularExpression("^GET ")).size(), 4) << requests.join('\n').toStdString();
    for (const QString &line : requests) {
        if (line.startsWith("Accept-Language: ")) {
            EXPECT_EQ(line, "Accept-Language: *");
        }
    }
}

TEST_F(UpdateCheckFixture, FeedsThatMayNotBeTrustedOrReadFail)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    const struct {
        const char *path;
        const char *why;
    } cases[] = {
        { "/redirect-to-http", "redirected to a plain address" },
        { "/malformed.json", "not JSON" },
        { "/no-version.json", "no version" },
        { "/large.json", "over 1 MiB" },
        { "/missing.json", "not found" },
    };
    server.requests();
    for (const auto &c : cases) {
        AutoUpdateManager manager(server.url(QString::fromLatin1(c.path)), running("1.4", "212"));
        const UpdateCheckResult result = check(manager);
        EXPECT_EQ(result.outcome, Outcome::failed) << c.why;
        EXPECT_FALSE(result.error.isEmpty()) << c.why;
        // Only a completed check sets the date, so a failure must not make the feed look recently
        // checked.
        EXPECT_FALSE(manager.lastUpdateCheckDate()) << c.why;
        EXPECT_TRUE(manager.canCheckForUpdates()) << "a failed check can be tried again";
    }
    const QStringList requests = server.requests();
    EXPECT_TRUE(requests.contains("GET /redirect-to-http"));
    EXPECT_FALSE(requests.contains("GET /newer.json"));
    EXPECT_TRUE(requests.filter("PLAIN ").isEmpty()) << "the plain address it redirected to was never asked";

    // A feed that gives no length is cut once it passes 1 MiB, not when it ends (it never does).
    AutoUpdateManager endless(
        server.url("/endless.json"), running("1.4", "212"), UpdateCheckLimits { std::chrono::milliseconds(20000) });
    const UpdateCheckResult cut = check(endless);
    EXPECT_EQ(cut.outcome, Outcome::failed);
    // The exact text matters: had the size limit (1024 * 1024 = 1048576) not applied, the check
    // would still fail after 20 seconds, but with the time-out message.
    EXPECT_EQ(cut.error, "The update feed is larger than 1048576 bytes.");

    // Serves the same feeds with the untrusted certificate. newer.json would announce 1.5 if its
    // content were accepted, so a missing release shows that it was not.
    FeedServer impostor(feeds.path(), other);
    ASSERT_TRUE(impostor.isListening());
    AutoUpdateManager manager(impostor.url("/newer.json"), running("1.4", "212"));
    const UpdateCheckResult result = check(manager);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_FALSE(result.release);
    EXPECT_TRUE(result.error.startsWith("The update feed could not be reached: ")) << result.error.toStdString();
}

TEST_F(UpdateCheckFixture, APlainFeedIsNotConfiguredAndNeverContacted)
{
    // Listens on a port the system picks, only to notice whether anybody connects.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    AutoUpdateManager manager(
        QUrl(QStringLiteral("http://127.0.0.1:%1/newer.json").arg(listener.serverPort())), running("1.4", "212"));
    EXPECT_FALSE(manager.canCheckForUpdates());
    EXPECT_EQ(manager.feedDescription(), "Update feed is not configured");
    // The two entry points differ: checkForUpdates() returns without emitting anything, while the
    // awaited check gives a failed result that carries the reason.
    QSignalSpy finished(&manager, &AutoUpdateManager::checkFinished);
    manager.checkForUpdates();
    const UpdateCheckResult result = check(manager);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.error, "Update feed is not configured");
    EXPECT_EQ(finished.count(), 0) << "the user's check did nothing";
    EXPECT_FALSE(listener.waitForNewConnection(0)) << "nothing connected";

    SoftwareUpdatePage page(manager);
    EXPECT_FALSE(page.checkNowButton()->isEnabled());
    EXPECT_EQ(page.feedLabel()->text(), "Update feed is not configured");
}

TEST_F(UpdateCheckFixture, AStoppedServerEndsInTheTimeLimit)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    server.stop();
    AutoUpdateManager manager(
        server.url("/newer.json"), running("1.4", "212"), UpdateCheckLimits { std::chrono::milliseconds(1000) });
    const UpdateCheckResult result = check(manager);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.error, "The update feed did not answer in time.");
}

TEST_F(UpdateCheckFixture, TheRealTimeLimitIsThirtySeconds)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    server.stop();
    // No limits are passed, so the manager's default applies.
    AutoUpdateManager manager(server.url("/newer.json"), running("1.4", "212"));
    QElapsedTimer timer;
    timer.start();
    const UpdateCheckResult result = check(manager);
    EXPECT_EQ(result.error, "The update feed did not answer in time.");
    // A second below the limit, to leave room for timer inaccuracy. The upper bound is the
    // 60-second wait in check().
    EXPECT_GE(timer.elapsed(), 29000);
}

TEST_F(UpdateCheckFixture, TheUsersCheckIsReportedInTheWindow)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    QWidget window;
    window.show();
    const struct {
        const char *path;
        const char *title;
        bool viewRelease;
    } cases[] = {
        { "/newer.json", "A new version of Corvalent is available", true },
        { "/same.json", "Corvalent is up to date", false },
        { "/malformed.json", "The update check failed", false },
    };
    for (const auto &c : cases) {
        AutoUpdateManager manager(server.url(QString::fromLatin1(c.path)), running("1.4", "212"));
        // Built before the check starts, so that it is there when the result arrives, and declared
        // after the manager, so that it is destroyed first.
        UpdateNotices notices(manager, nullptr, [&] { return &window; });
        manager.checkForUpdates();
        // Read before the event loop runs again, so the check just started is still under way.
        EXPECT_FALSE(manager.canCheckForUpdates()) << "one check at a time";
        ASSERT_TRUE(waitUntil([&] { return notices.shownMessage() && notices.shownMessage()->isVisible(); })) << c.path;
        QMessageBox *box = notices.shownMessage();
        EXPECT_EQ(box->text().isEmpty(), false);
        EXPECT_EQ(box->windowTitle(), c.title);
        bool hasView = false;
        for (QAbstractButton *button : box->buttons())
            hasView = hasView || button->text() == "View Release";
        EXPECT_EQ(hasView, c.viewRelease) << c.path;
        box->close();
    }
}

TEST_F(UpdateCheckFixture, TheSoftwareUpdatePageFollowsTheManager)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    AutoUpdateManager manager(server.url("/same.json"), running("1.4", "212"));
    SoftwareUpdatePage page(manager);
    EXPECT_EQ(page.versionLabel()->text(), "Corvalent 1.4 (212)");
    EXPECT_TRUE(page.checkNowButton()->isEnabled());
    EXPECT_FALSE(page.automaticChecks()->isChecked());
    EXPECT_FALSE(page.frequency()->isEnabled()) << "no frequency without automatic checks";
    EXPECT_FALSE(page.automaticInstallRow()->isEnabled());
    EXPECT_FALSE(page.automaticInstall()->isChecked());
    EXPECT_EQ(page.lastChecked()->text(), "No update check has completed yet");

    page.checkNowButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page.lastChecked()->text().startsWith("Last checked "); }));
    EXPECT_TRUE(page.checkNowButton()->isEnabled());

    page.automaticChecks()->click();
    EXPECT_TRUE(manager.automaticallyChecksForUpdates());
    EXPECT_TRUE(Settings::open().value("updateAutomaticallyChecks").toBool());
    EXPECT_TRUE(page.frequency()->isEnabled());

    // The page names the nearest of its three intervals, and a tie goes to the shorter one.
    // Between 86400 and 604800 the midpoint is 345600, exactly 4 days, hence "Daily", while 5 days
    // is already "Weekly". Between 604800 and 2629800 it is 1617300, still "Weekly", and 1900000
    // lies beyond it.
    const struct {
        double interval;
        const char *shown;
    } cases[] = {
        { 3600, "Daily" },
        { 86400, "Daily" },
        { 4 * 86400, "Daily" },
        { 5 * 86400, "Weekly" },
        { (604800 + 2629800) / 2.0, "Weekly" },
        { 1900000, "Monthly" },
        { 2629800, "Monthly" },
    };
    for (const auto &c : cases) {
        manager.setUpdateCheckInterval(c.interval);
        EXPECT_EQ(page.frequency()->currentText(), c.shown) << c.interval;
    }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the test
    // emits it by hand. The loop left the interval at 2629800, so 604800 can only come from this
    // choice.
    page.frequency()->setCurrentIndex(1);
    Q_EMIT page.frequency()->activated(1);
    EXPECT_DOUBLE_EQ(manager.updateCheckInterval(), 604800);
}

TEST_F(UpdateCheckFixture, AScheduledCheckRunsOnceTheIntervalHasPassed)
{
    FeedServer server(feeds.path(), trusted);
    ASSERT_TRUE(server.isListening());
    AutoUpdateManager manager(server.url("/newer.json"), running("1.4", "212"));
    // Set up before automatic checks are turned on, so that the first signal cannot be missed.
    QSignalSpy finished(&manager, &AutoUpdateManager::checkFinished);
    manager.setAutomaticallyChecksForUpdates(true); // never checked: due now
    ASSERT_TRUE(finished.wait(30000));
    // The signal carries the result first, then whether the user asked for the check.
    EXPECT_FALSE(finished.at(0).at(1).toBool()) << "not the user's";
    EXPECT_EQ(finished.at(0).at(0).value<UpdateCheckResult>().outcome, Outcome::updateAvailable);
}
