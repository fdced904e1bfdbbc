#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// What the feedback is about; the raw value is sent as "kind".
enum class FeedbackKind { bug, idea, general };

// What the build says about itself for the feedback form.
struct FeedbackBuild {
    // The service address as the build names it; empty when not configured.
    QString address;
    // Empty texts count as missing and read as an em dash.
    QString shortVersion;
    QString buildNumber;

    static FeedbackBuild fromBuildInfo();
};

// The feedback form's fields and its submission: a JSON POST over HTTPS to the build's feedback
// address, with 25 seconds for the whole exchange. Each submission sends a snapshot of the fields
// taken when it starts; nothing in the form is cleared afterwards. TLS errors are never ignored.
class FeedbackSubmissionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(bool includeSystemInfo READ includeSystemInfo WRITE setIncludeSystemInfo NOTIFY changed)
public:
    enum class State { editing, sending, sent, failed };

    static constexpr int minimumCharacters = 10;
    static constexpr int maximumCharacters = 6000;
    // The time one submission may take, connection and reply included.
    static constexpr int defaultTimeoutMs = 25'000;

    explicit FeedbackSubmissionModel(FeedbackBuild build = FeedbackBuild::fromBuildInfo(), QObject *parent = nullptr);

    FeedbackKind kind() const { return m_kind; }
    void setKind(FeedbackKind kind);
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    bool includeSystemInfo() const { return m_includeSystemInfo; }
    void setIncludeSystemInfo(bool include);
    State state() const { return m_state; }
    // Why the last submission failed; empty unless `state` is failed.
    const QString &failureMessage() const { return m_failureMessage; }
    // Back to editing after a submission ("Send Another"); the fields stay.
    void edit();

    // The trimmed message has 10 to 6000 user-perceived characters and nothing is being sent.
    bool canSend() const;
    void submit();

    // "2.1 (45)", "2.1" when the two are equal; an em dash stands for a missing text.
    QString appVersionText() const;
    // The system's pretty name and kernel release, sent as "macos_version".
    static QString systemVersionText();
    // What the form shows under its switch: "Corvalent <version> · <system> · <locale>".
    QString systemSummary() const;
    // User-perceived characters (grapheme clusters) of `text`.
    static int characterCount(const QString &text);

    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> sendTask(QPointer<FeedbackSubmissionModel> model, QUrl address, QByteArray body,
        QString userAgent, int timeoutMs, QNetworkAccessManager *network);
    void finish(State state, const QString &failure);

    FeedbackBuild m_build;
    QNetworkAccessManager *m_network;
    FeedbackKind m_kind = FeedbackKind::bug;
    QString m_message;
    QString m_email;
    bool m_includeSystemInfo = true;
    State m_state = State::editing;
    QString m_failureMessage;
    int m_timeoutMs = defaultTimeoutMs;
};
