/*
 * Holds the fields of a feedback form and posts them as JSON over HTTPS. Setters store a value and
 * emit changed() only when it differs; submit() takes a snapshot of the fields, enters the sending
 * state and starts a coroutine that waits for the reply. Every outcome goes through finish(),
 * which moves the state and the failure text together. The coroutine watches the model through a
 * QPointer, since the model may be gone when the reply arrives.
 */
#include "utilities/FeedbackSubmissionModel.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTextBoundaryFinder>

namespace {

const char *kindValue(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return "bug";
    case FeedbackKind::idea:
        return "idea";
    case FeedbackKind::general:
        return "general";
    }
    // Reached only by a value outside the enumerators, which an enum can hold after a cast.
    return "general";
}

// One JSON string, escaped as QJsonDocument escapes it.
QByteArray jsonString(const QString &text)
{
    // The text is wrapped in an array because QJsonDocument takes only an array or an object at
    // the top. The brackets are then cut off: ["a"] has 5 bytes, and the 3 from index 1 on are "a"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString endpointUnavailableText()
{
    return QCoreApplication::translate("FeedbackSubmissionModel",
        "Feedback is not configured for this build. Please try again after updating Corvalent.");
}

} // namespace

FeedbackBuild FeedbackBuild::fromBuildInfo()
{
    return { QString::fromUtf8(BuildInfo::feedbackUrl), QString::fromUtf8(BuildInfo::version),
        QString::fromUtf8(BuildInfo::buildNumber) };
}

FeedbackSubmissionModel::FeedbackSubmissionModel(FeedbackBuild build, QObject *parent)
    : QObject(parent)
    , m_build(std::move(build))
    , m_network(new QNetworkAccessManager(this))
{
}

void FeedbackSubmissionModel::setKind(FeedbackKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void FeedbackSubmissionModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void FeedbackSubmissionModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT changed();
}

void FeedbackSubmissionModel::setIncludeSystemInfo(bool include)
{
    if (m_includeSystemInfo == include)
        return;
    m_includeSystemInfo = include;
    Q_EMIT changed();
}

// Returns the form to editing and drops the failure text; the fields keep what was typed.
void FeedbackSubmissionModel::edit()
{
    finish(State::editing, {});
}

// Counts characters as a reader sees them, so a letter followed by a combining accent is one. The
// finder starts at 0 and stops at each following boundary: "ab" gives 1, 2 and then -1, which
// counts 2, and an empty text counts 0.
int FeedbackSubmissionModel::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The limits apply to the trimmed message, the same text that submit() sends. Refusing while a
// message is on its way keeps submissions from overlapping; after a success or a failure sending
// is possible again.
bool FeedbackSubmissionModel::canSend() const
{
    const int count = characterCount(m_message.trimmed());
    return count >= minimumCharacters && count <= maximumCharacters && m_state != State::sending;
}

QString FeedbackSubmissionModel::appVersionText() const
{
    const QString dash(QChar(0x2014));
    const QString version = m_build.shortVersion.isEmpty() ? dash : m_build.shortVersion;
    const QString build = m_build.buildNumber.isEmpty() ? dash : m_build.buildNumber;
    // Version 1.4 with build 57 reads "1.4 (57)"; equal values are shown once, so two missing ones
    // give a single dash. Passing both to one arg() call keeps a percent sign in the version from
    // being taken for a placeholder.
    return version == build ? version : QStringLiteral("%1 (%2)").arg(version, build);
}

QString FeedbackSubmissionModel::systemVersionText()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::kernelVersion();
}

// Made of the same three values that submit() adds to the body, so it tells the user what would be
// sent.
QString FeedbackSubmissionModel::systemSummary() const
{
    const QString separator = QStringLiteral(" \u00B7 ");
    return QStringLiteral("Corvalent ") + appVersionText() + separator + systemVersionText() + separator
        + QLocale().name();
}

void FeedbackSubmissionModel::submit()
{
    if (!canSend())
        return;
    // The snapshot: what is sent, whatever is edited while it goes.
    QByteArray body = "{\"kind\":" + jsonString(QString::fromLatin1(kindValue(m_kind)))
        + ",\"message\":" + jsonString(m_message.trimmed()) + ",\"email\":" + jsonString(m_email.trimmed());
    // The three fields go together or not at all. The key macos_version carries the running
    // system's text on every platform.
    if (m_includeSystemInfo) {
        body += ",\"app_version\":" + jsonString(appVersionText())
            + ",\"macos_version\":" + jsonString(systemVersionText()) + ",\"language\":" + jsonString(QLocale().name());
    }
    body += '}';
    // Has to come before sendTask(), which runs at once up to its first wait and may already
    // finish as failed; setting the state afterwards would overwrite that result.
    finish(State::sending, {});
    const QUrl address(m_build.address, QUrl::StrictMode);
    sendTask(this, address, body, QStringLiteral("Corvalent/") + appVersionText(), m_timeoutMs, m_network);
}

// The parameters are taken by value because the coroutine goes on after submit() has returned and
// its local variables are gone.
QCoro::Task<> FeedbackSubmissionModel::sendTask(QPointer<FeedbackSubmissionModel> model, QUrl address, QByteArray body,
    QString userAgent, int timeoutMs, QNetworkAccessManager *network)
{
    // An address that is not valid HTTPS ends here, before a request is made.
    if (!address.isValid() || address.scheme().toLower() != QLatin1String("https")) {
        if (model)
            model->finish(State::failed, endpointUnavailableText());
        co_return;
    }
    QNetworkRequest request(address);
    // On expiry Qt aborts the transfer with OperationCanceledError, which is reported below as a
    // timeout.
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->post(request, body);
    co_await reply;
    // Deletion waits for the event loop, so the reply can still be read below, where the coroutine
    // does not wait again. Placed before the model check so that the reply is released on every
    // path.
    reply->deleteLater();
    if (!model)
        co_return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No HTTP answer at all: the connection failed, timed out or was refused.
        model->finish(State::failed,
            reply->error() == QNetworkReply::OperationCanceledError
                ? QCoreApplication::translate("FeedbackSubmissionModel", "The request timed out.")
                : reply->errorString());
        co_return;
    }
    const int code = status.toInt();
    // Tested before the general range, which would give it the less helpful text.
    if (code == 429) {
        model->finish(State::failed,
            QCoreApplication::translate(
                "FeedbackSubmissionModel", "Too many feedback submissions. Please try again later."));
        co_return;
    }
    // Any 2xx code passes, but a 204 without a body still fails at the next check, as nothing
    // parses to no object.
    if (code < 200 || code > 299) {
        model->finish(State::failed,
            QCoreApplication::translate("FeedbackSubmissionModel",
                "The feedback service could not accept this message. Please try again later."));
        co_return;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    // Only the JSON value true counts: a missing "ok", the number 1 or the text "true" is an
    // invalid response.
    if (!answer.isObject() || answer.object().value(QStringLiteral("ok")) != QJsonValue(true)) {
        model->finish(State::failed,
            QCoreApplication::translate("FeedbackSubmissionModel",
                "The feedback service returned an invalid response. Please try again later."));
        co_return;
    }
    model->finish(State::sent, {});
}

// Both values are set before the signal, so a listener never sees a new state with an old failure
// text. Callers pass an empty text for any state but failed.
void FeedbackSubmissionModel::finish(State state, const QString &failure)
{
    m_state = state;
    m_failureMessage = failure;
    Q_EMIT changed();
}

#include "moc_FeedbackSubmissionModel.cpp"
