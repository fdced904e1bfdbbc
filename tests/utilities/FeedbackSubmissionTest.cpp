/*
 * Drives the feedback model against a local server and checks what it accepts, what it sends and
 * which text each failure gives. The first tests look at message limits and version texts without
 * sending. The others go through sendAndWait, which sets the message, submits and waits until the
 * model leaves its sending state; the server then shows the request it received. Each test builds
 * its own model, so no form state passes from one test to the next.
 */
#include "support/LocalHTTPServer.h"
#include "support/TestSupport.h"
#include "utilities/FeedbackSubmissionModel.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// 31 characters, well over the ten a message needs, so tests that are not about the limits can
// send it.
const QString sampleMessage = QStringLiteral("The copy stopped at 40 percent.");

FeedbackBuild buildFor(
    const QUrl &address, const QString &version = QStringLiteral("2.1"), const QString &build = QStringLiteral("45"))
{
    return { address.toString(), version, build };
}

// Sends `message` and waits for the outcome; gives the failure text, empty when it was sent.
QString sendAndWait(FeedbackSubmissionModel &model, const QString &message = sampleMessage)
{
    // The message is set first, as submit works on what the model holds at that moment.
    model.setMessage(message);
    model.submit();
    EXPECT_NE(model.state(), FeedbackSubmissionModel::State::editing);
    // An address the model refuses can bring it to failed without passing through sending, so this
    // check applies only when a request is really under way.
    if (model.state() == FeedbackSubmissionModel::State::sending) {
        EXPECT_FALSE(model.canSend()) << "no second submission while one runs";
    }
    // The 60 seconds are longer than the model's own limit of about 25, so the model's time-out is
    // seen before this wait gives up.
    EXPECT_TRUE(waitUntil([&] { return model.state() != FeedbackSubmissionModel::State::sending; }, 60000));
    return model.state() == FeedbackSubmissionModel::State::sent ? QString() : model.failureMessage();
}

// Finds a header's value without regard to the case of its name; an absent header gives an empty
// array. The search ends at the blank line, so text in the body cannot match, and the colon stops
// a name from matching a longer one that begins with it. Trimming also takes off the carriage
// return left by splitting at the newline.
QByteArray header(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.left(request.indexOf("\r\n\r\n")).split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

} // namespace

TEST(FeedbackSubmissionModel, TheTrimmedMessageCountsUserPerceivedCharacters)
{
    FeedbackSubmissionModel model(buildFor(QUrl(QStringLiteral("https://127.0.0.1/"))));
    // The limits are 10 to 6000 characters after trimming. Nine thumbs with a skin tone are 36
    // UTF-16 units but 9 characters, so they are too short; ten letters with a combining accent
    // are 20 units but 10 characters, so they pass. The 6000 letters pass because their trailing
    // spaces do not count, while 6001 are one too many.
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("   123456789   \n"), false },
        { QStringLiteral("  1234567890  "), true },
        { QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), false },
        { QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), true },
        { QString(6000, QLatin1Char('x')) + QStringLiteral("   "), true },
        { QString(6001, QLatin1Char('x')), false },
    };
    for (const auto &[message, sendable] : cases) {
        model.setMessage(message);
        // The size printed on failure is in UTF-16 units, not in the characters the model counts.
        EXPECT_EQ(model.canSend(), sendable) << message.size();
    }
}

TEST(FeedbackSubmissionModel, VersionTexts)
{
    const QUrl address(QStringLiteral("https://127.0.0.1/"));
    // The build stands in brackets after the version, except when both are equal, which gives the
    // number once, or both are empty, which gives a lone dash. A missing build alone leaves the
    // dash inside the brackets.
    EXPECT_EQ(FeedbackSubmissionModel(buildFor(address)).appVersionText(), QStringLiteral("2.1 (45)"));
    EXPECT_EQ(FeedbackSubmissionModel(buildFor(address, QStringLiteral("3"), QStringLiteral("3"))).appVersionText(),
        QStringLiteral("3"));
    EXPECT_EQ(FeedbackSubmissionModel(buildFor(address, {}, {})).appVersionText(), QStringLiteral("\u2014"));
    EXPECT_EQ(FeedbackSubmissionModel(buildFor(address, QStringLiteral("2.1"), {})).appVersionText(),
        QStringLiteral("2.1 (\u2014)"));
    // The locale must be in place before the model is made and asked, since the summary ends with
    // the locale's name.
    LocaleScope locale(QLocale(QLocale::Malay, QLocale::Malaysia));
    const QString summary = FeedbackSubmissionModel(buildFor(address)).systemSummary();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Corvalent 2.1 (45) \u00B7 "))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" \u00B7 ms_MY"))) << summary.toStdString();
}

TEST(FeedbackSubmissionModel, SendsTheSnapshotAsJsonOverHTTPS)
{
    LocalHTTPServer server(true);
    server.setResponse(QStringLiteral("/feedback"), { "200 OK", {}, R"({"ok": true, "id": 7})" });
    FeedbackSubmissionModel model(buildFor(server.url(QStringLiteral("/feedback"))));
    // Without system information the body has just the three members compared below.
    model.setIncludeSystemInfo(false);
    model.setEmail(QStringLiteral("  me@example.org "));
    model.setKind(FeedbackKind::idea);
    EXPECT_EQ(sendAndWait(model, QStringLiteral("  A \"quoted\" idea\n")), QString());
    // Compared byte for byte, this covers the order of members, the escaped quotes and the
    // trimming of both message and address.
    EXPECT_EQ(server.lastRequestBody(), R"({"kind":"idea","message":"A \"quoted\" idea","email":"me@example.org"})");
    const QByteArray request = server.lastRequest();
    EXPECT_TRUE(request.startsWith("POST /feedback HTTP/1.1\r\n"));
    EXPECT_EQ(header(request, "Content-Type"), "application/json");
    EXPECT_EQ(header(request, "Accept"), "application/json");
    EXPECT_EQ(header(request, "User-Agent"), "Corvalent/2.1 (45)");
    EXPECT_EQ(model.message(), QStringLiteral("  A \"quoted\" idea\n")) << "the form keeps its fields";

    // After a success the model is taken back to editing before the next submission. The kind is
    // not set again, so the second body still says idea.
    model.edit();
    model.setIncludeSystemInfo(true);
    model.setEmail({});
    EXPECT_EQ(sendAndWait(model), QString());
    const QJsonObject body = QJsonDocument::fromJson(server.lastRequestBody()).object();
    // QJsonObject gives its keys sorted, so this shows which members exist but not their order;
    // the raw text is checked for that at the end.
    EXPECT_EQ(body.keys(), QStringList({ "app_version", "email", "kind", "language", "macos_version", "message" }));
    EXPECT_EQ(body.value(QStringLiteral("app_version")).toString(), QStringLiteral("2.1 (45)"));
    // An email left empty is still sent, as an empty string, since the key is in the list above.
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QString());
    EXPECT_FALSE(body.value(QStringLiteral("macos_version")).toString().isEmpty());
    EXPECT_TRUE(server.lastRequestBody().startsWith(R"({"kind":"idea","message":)")) << "members in their order";
}

TEST(FeedbackSubmissionModel, FailuresGiveTheirTexts)
{
    LocalHTTPServer server(true);
    // The 429 and 500 replies carry a body that says ok, so these cases pass only if the status is
    // judged before the body.
    server.setResponse(QStringLiteral("/429"), { "429 Too Many Requests", {}, R"({"ok": true})" });
    server.setResponse(QStringLiteral("/500"), { "500 Internal Server Error", {}, R"({"ok": true})" });
    server.setResponse(QStringLiteral("/400"), { "400 Bad Request", {}, {} });
    server.setResponse(QStringLiteral("/false"), { "200 OK", {}, R"({"ok": false})" });
    server.setResponse(QStringLiteral("/empty"), { "204 No Content", {}, {} });
    server.setResponse(QStringLiteral("/text"), { "200 OK", {}, "thanks" });
    const QString notConfigured
        = QStringLiteral("Feedback is not configured for this build. Please try again after updating Corvalent.");
    const QString tooMany = QStringLiteral("Too many feedback submissions. Please try again later.");
    const QString notAccepted
        = QStringLiteral("The feedback service could not accept this message. Please try again later.");
    const QString invalid
        = QStringLiteral("The feedback service returned an invalid response. Please try again later.");
    // The first three addresses are empty, plain http and no address at all, and are turned down
    // as not configured. An error status gives one of the next two texts. A success status still
    // fails as invalid when the body says false, is missing or is not JSON. The last case writes
    // the scheme in capitals and must get that same answer, so the scheme is compared without
    // regard to case.
    const std::pair<QString, QString> cases[] = {
        { {}, notConfigured },
        { QStringLiteral("http://127.0.0.1:%1/false").arg(server.serverPort()), notConfigured },
        { QStringLiteral("not an address"), notConfigured },
        { server.url(QStringLiteral("/429")).toString(), tooMany },
        { server.url(QStringLiteral("/500")).toString(), notAccepted },
        { server.url(QStringLiteral("/400")).toString(), notAccepted },
        { server.url(QStringLiteral("/false")).toString(), invalid },
        { server.url(QStringLiteral("/empty")).toString(), invalid },
        { server.url(QStringLiteral("/text")).toString().replace(QStringLiteral("https"), QStringLiteral("HTTPS")),
            invalid },
    };
    for (const auto &[address, failure] : cases) {
        FeedbackSubmissionModel model({ address, QStringLiteral("1"), QStringLiteral("1") });
        EXPECT_EQ(sendAndWait(model), failure) << address.toStdString();
        EXPECT_EQ(model.state(), FeedbackSubmissionModel::State::failed);
        // A failure is no dead end: the message is kept and the model may submit it again.
        EXPECT_TRUE(model.canSend()) << "Try Again may send again";
    }
}

TEST(FeedbackSubmissionModel, AServerThatNeverAnswersEndsInATimeOut)
{
    LocalHTTPServer server(true);
    LocalHTTPServer::Response stall;
    stall.stall = true;
    server.setResponse(QStringLiteral("/stall"), stall);
    FeedbackSubmissionModel model(buildFor(server.url(QStringLiteral("/stall"))));
    // Shortened to 300 ms so that the time-out path is tested quickly; the built-in limit has its
    // own test below.
    model.setTimeoutMs(300);
    EXPECT_EQ(sendAndWait(model), QStringLiteral("The request timed out."));
}

TEST(FeedbackSubmissionModel, TheRealTimeLimitIs25Seconds)
{
    // No limit is set on this model, so the test really waits out the built-in one and takes about
    // 25 seconds.
    LocalHTTPServer server(true);
    LocalHTTPServer::Response stall;
    stall.stall = true;
    server.setResponse(QStringLiteral("/stall"), stall);
    FeedbackSubmissionModel model(buildFor(server.url(QStringLiteral("/stall"))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sendAndWait(model), QStringLiteral("The request timed out."));
    // The upper bound is below the 60 seconds of sendAndWait, so a model that never timed out
    // could not pass.
    EXPECT_GE(clock.elapsed(), 24'500);
    EXPECT_LT(clock.elapsed(), 45'000);
}
