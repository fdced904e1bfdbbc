/*
 * Turns the form, or a saved profile, into one connection attempt and reports its outcome through
 * signals. connect() copies the input into an Attempt, performConnection() picks the SFTP or the
 * mount route by scheme, and after its awaits that route goes on only if the model still exists
 * and the attempt's token is still the newest. finishAttempt() and cancel() are the two ways out
 * of the connecting state. The selected profile id and the form's own profile id together decide
 * which stored profile a save replaces.
 */
#include "connections/ConnectServerSheetModel.h"

#include "connections/SavedSSHConnectionsStore.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "remote/SFTPConnectionManager.h"

#include <QDir>

namespace {

const QString sftpScheme = QStringLiteral("sftp");
const QString sshScheme = QStringLiteral("ssh");

bool isSFTPScheme(const QString &lowerCaseScheme)
{
    return lowerCaseScheme == sftpScheme || lowerCaseScheme == sshScheme;
}

// Trims spaces and tabs only; a line break stays and makes the address invalid.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The start < end test lets a blank-only text end cleanly: for two spaces start reaches 2, the
    // second loop does not run, and mid(2, 0) gives an empty string.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The folder an address opens: its path, the login folder when it has none.
QString startPathOf(const QUrl &url)
{
    return url.path().isEmpty() ? QStringLiteral(".") : url.path();
}

std::optional<QUrl> parsedAddress(const QString &text)
{
    const QUrl url(text);
    // Text such as "server/home" parses as a valid relative URL, so the scheme is tested as well.
    // The host is not tested here; callers that need one do it themselves.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// A copy of what one attempt signs in with, so that editing the form while it runs does not alter
// it. The save choice, the profile name and the automatic-connect flag are not in it:
// connectSFTP() reads those from the form after the sign-in.
struct ConnectServerSheetModel::Attempt {
    quint64 token = 0;
    QString scheme;
    QUrl url;
    QString username;
    QString password;
    std::optional<SavedSSHConnection> profile;
    bool usesKey = false;
    std::optional<QString> keyPath;
    QString passphrase;
    bool rememberPassword = true;
};

ConnectServerSheetModel::ConnectServerSheetModel(std::optional<QUuid> initialProfileID, const QString &initialAddress,
    SavedSSHConnectionsStore *store, SFTPConnectionManager *manager, MountFunction mount, QObject *parent)
    : QObject(parent)
    , m_store(store ? store : &SavedSSHConnectionsStore::shared())
    , m_manager(manager ? manager : &SFTPConnectionManager::shared())
    , m_mount(mount ? std::move(mount) : MountFunction(&NetworkMount::mount))
    , m_address(initialAddress.isEmpty() ? QStringLiteral("sftp://") : initialAddress)
    , m_selectedProfileID(initialProfileID)
{
    QObject::connect(m_store, &SavedSSHConnectionsStore::profilesChanged, this, &ConnectServerSheetModel::changed);
    QObject::connect(m_manager, &SFTPConnectionManager::hostKeyPromptRequested, this,
        &ConnectServerSheetModel::hostKeyPromptRequested);
    if (const std::optional<SavedSSHConnection> profile = m_store->profile(initialProfileID))
        loadProfile(*profile);
    loadSupportedSchemes();
}

ConnectServerSheetModel::~ConnectServerSheetModel()
{
    answerMountQuestion(std::nullopt);
}

// Emits only when the value differs, so a view that writes the shown value back on changed() does
// not set off an endless round.
template<typename T> void ConnectServerSheetModel::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void ConnectServerSheetModel::setAddress(const QString &address)
{
    assign(m_address, address);
}
void ConnectServerSheetModel::setUsername(const QString &username)
{
    assign(m_username, username);
}
void ConnectServerSheetModel::setPassword(const QString &password)
{
    assign(m_password, password);
}
void ConnectServerSheetModel::setAuthenticationMode(AuthenticationMode mode)
{
    assign(m_authenticationMode, mode);
}
void ConnectServerSheetModel::setPrivateKeyPassphrase(const QString &passphrase)
{
    assign(m_privateKeyPassphrase, passphrase);
}
void ConnectServerSheetModel::setRememberPassword(bool remember)
{
    assign(m_rememberPassword, remember);
}
void ConnectServerSheetModel::setSaveConnection(bool save)
{
    assign(m_saveConnection, save);
}
void ConnectServerSheetModel::setProfileName(const QString &name)
{
    assign(m_profileName, name);
}
void ConnectServerSheetModel::setConnectsAutomatically(bool automatically)
{
    assign(m_connectsAutomatically, automatically);
}

void ConnectServerSheetModel::choosePrivateKey(const QString &path)
{
    // cleanPath works on the text alone: "/home/ann/../key" becomes "/home/key". Unlike the
    // setters, this method emits even for the same path, because the error line may have been
    // cleared.
    m_privateKeyPath = QDir::cleanPath(path);
    m_errorText.clear();
    Q_EMIT changed();
}

bool ConnectServerSheetModel::isSFTPAddress() const
{
    const std::optional<QUrl> url = parsedAddress(m_address.trimmed());
    return url && isSFTPScheme(url->scheme().toLower());
}

std::optional<ConnectServerSheetModel::ProfileInput> ConnectServerSheetModel::profileInput() const
{
    const std::optional<QUrl> url = parsedAddress(m_address.trimmed());
    if (!url || !isSFTPScheme(url->scheme().toLower()) || url->host().isEmpty())
        return std::nullopt;
    const QString user = !m_username.isEmpty() ? m_username : url->userName();
    if (user.isEmpty())
        return std::nullopt;
    return ProfileInput { *url, url->host(), url->port(22), user, startPathOf(*url) };
}

bool ConnectServerSheetModel::canConnect() const
{
    return !m_isConnecting && !trimmedOfSpacesAndTabs(m_address).isEmpty();
}

bool ConnectServerSheetModel::canSaveProfile() const
{
    return !m_isConnecting && profileInput().has_value();
}

QString ConnectServerSheetModel::profileInputProblem() const
{
    return profileInput() ? QString() : tr("Enter a valid SFTP host and SSH username before saving.");
}

QString ConnectServerSheetModel::title() const
{
    return m_selectedProfileID ? tr("Edit SSH Connection") : tr("Connect to Server");
}

QStringList ConnectServerSheetModel::mountSchemes()
{
    return { QStringLiteral("smb"), QStringLiteral("afp"), QStringLiteral("ftp"), QStringLiteral("https"),
        QStringLiteral("nfs") };
}

QString ConnectServerSheetModel::supportedSchemesText() const
{
    QStringList entries { QStringLiteral("sftp://"), QStringLiteral("ssh://") };
    for (const QString &scheme : mountSchemes()) {
        // The installed list is compared with the scheme gvfsAddress() returns, not with the one
        // shown to the user, as the two need not be the same.
        const QString gvfsScheme = NetworkMount::gvfsAddress(QUrl(scheme + QStringLiteral("://host"))).scheme();
        if (!m_supportedSchemes || !m_supportedSchemes->contains(gvfsScheme))
            continue;
        if (scheme == QLatin1String("ftp"))
            entries << tr("ftp:// (read-only)");
        else if (scheme == QLatin1String("https"))
            entries << tr("https:// (WebDAV)");
        else
            entries << scheme + QStringLiteral("://");
    }
    return tr("Supported: %1").arg(entries.join(QStringLiteral("  ")));
}

void ConnectServerSheetModel::loadSupportedSchemes()
{
    QPointer<ConnectServerSheetModel> self(this);
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // whereas captures live in the lambda object, which is gone once this statement ends.
    [](QPointer<ConnectServerSheetModel> model) -> QCoro::Task<void> {
        QCoro::Task<QStringList> asking = awaitDetached([] { return NetworkMount::supportedSchemes(); });
        const QStringList schemes = co_await std::move(asking);
        if (!model)
            co_return;
        model->m_supportedSchemes = schemes;
        Q_EMIT model->changed();
    }(self);
}

void ConnectServerSheetModel::loadProfile(const SavedSSHConnection &profile)
{
    fillForm(profile.id, profile.sftpAddress(), profile.username, profile.privateKeyPath, profile.name,
        profile.connectsAutomatically);
}

void ConnectServerSheetModel::startNewConnection()
{
    fillForm(std::nullopt, QStringLiteral("sftp://"), {}, std::nullopt, {}, false);
}

void ConnectServerSheetModel::fillForm(const std::optional<QUuid> &profileID, const QString &address,
    const QString &username, const std::optional<QString> &keyPath, const QString &profileName,
    bool connectsAutomatically)
{
    // Both ids are set together, which records that the form shows this profile's own data;
    // editingProfileID() relies on that.
    m_selectedProfileID = profileID;
    m_formProfileID = profileID;
    m_address = address;
    m_username = username;
    m_password.clear();
    m_authenticationMode = keyPath ? AuthenticationMode::privateKey : AuthenticationMode::password;
    m_privateKeyPath = keyPath.value_or(QString());
    m_privateKeyPassphrase.clear();
    m_rememberPassword = true;
    m_saveConnection = true;
    m_profileName = profileName;
    m_connectsAutomatically = connectsAutomatically;
    m_errorText.clear();
    Q_EMIT changed();
}

std::optional<QString> ConnectServerSheetModel::formPrivateKeyPath() const
{
    if (m_authenticationMode == AuthenticationMode::privateKey && !m_privateKeyPath.isEmpty())
        return m_privateKeyPath;
    return std::nullopt;
}

std::optional<QUuid> ConnectServerSheetModel::editingProfileID() const
{
    // Example: the form holds profile A and the user reconnects saved profile B. The selection is
    // then B and the form id still A, so saving the form must not replace B and none is returned.
    // After fillForm() or a save both ids agree and the selected one is returned, as is a selected
    // id the store no longer has.
    if (m_selectedProfileID && m_selectedProfileID != m_formProfileID && m_store->profile(m_selectedProfileID))
        return std::nullopt;
    return m_selectedProfileID;
}

void ConnectServerSheetModel::connect(const std::optional<SavedSSHConnection> &profile)
{
    if (m_isConnecting)
        return;
    if (profile)
        m_selectedProfileID = profile->id;
    const QString text = trimmedOfSpacesAndTabs(profile ? profile->sftpAddress() : m_address);
    const std::optional<QUrl> url = parsedAddress(text);
    if (!url) {
        m_errorText = tr("Invalid address. Example: sftp://user@server/home/user");
        Q_EMIT changed();
        return;
    }
    Attempt attempt;
    attempt.token = ++m_attemptToken;
    attempt.scheme = url->scheme().toLower();
    attempt.url = *url;
    attempt.profile = profile;
    attempt.username = profile ? profile->username : m_username;
    attempt.keyPath = profile ? profile->privateKeyPath : formPrivateKeyPath();
    attempt.usesKey = attempt.keyPath && !attempt.keyPath->isEmpty();
    attempt.password = !profile && !attempt.usesKey ? m_password : QString();
    attempt.passphrase = attempt.usesKey ? m_privateKeyPassphrase : QString();
    // For a saved profile with a password this is true although none is at hand here: the empty
    // password means nothing is stored, and true keeps connectSFTP() from deleting one saved
    // earlier.
    attempt.rememberPassword = !attempt.usesKey && (profile ? true : m_rememberPassword);
    // Must be set before performConnection(): a QCoro task runs at once up to its first
    // suspension, so an address without a host is rejected, and this flag cleared, before that
    // call returns.
    m_isConnecting = true;
    m_errorText.clear();
    Q_EMIT changed();
    performConnection(std::move(attempt));
}

QCoro::Task<void> ConnectServerSheetModel::performConnection(Attempt attempt)
{
    if (isSFTPScheme(attempt.scheme)) {
        QCoro::Task<void> connecting = connectSFTP(std::move(attempt));
        co_await std::move(connecting);
    } else {
        QCoro::Task<void> mounting = mountNetworkShare(std::move(attempt));
        co_await std::move(mounting);
    }
}

QCoro::Task<void> ConnectServerSheetModel::connectSFTP(Attempt attempt)
{
    // The model may be destroyed during an await; the QPointer and the copied token live in the
    // coroutine's frame and stay readable.
    QPointer<ConnectServerSheetModel> self(this);
    const quint64 token = attempt.token;
    if (attempt.url.host().isEmpty()) {
        finishAttempt(token);
        m_errorText = tr("Enter a valid SFTP server name or IP address.");
        Q_EMIT changed();
        co_return;
    }
    SFTPConnectionRequest request;
    request.host = attempt.url.host();
    request.port = attempt.url.port(22);
    request.username = !attempt.username.isEmpty() ? attempt.username : attempt.url.userName();
    request.password = attempt.password;
    if (attempt.profile)
        request.initialPath = attempt.profile->startPath();
    else
        request.initialPath = startPathOf(attempt.url);
    // The password is stored below, once the attempt is known not to have been abandoned.
    request.rememberPassword = false;
    request.privateKeyPath = attempt.keyPath;
    request.privateKeyPassphrase = attempt.passphrase;

    QUrl location;
    QString failure;
    SFTPConnectionManager *manager = m_manager;
    // Any throw is turned into text, because nobody awaits the outer task to receive it. From here
    // on an empty failure means that the sign-in succeeded.
    try {
        QCoro::Task<QUrl> connecting = manager->connect(request);
        location = co_await std::move(connecting);
    } catch (...) {
        failure = SFTPConnectionManager::userFacingMessage(std::current_exception());
    }
    // A keyring that cannot take the password (none on this desktop, or locked) does not undo a
    // good sign-in: the connection goes ahead and the user is told the password was not saved.
    QString notSaved;
    if (failure.isEmpty() && self && self->isCurrent(token) && attempt.rememberPassword
        && !attempt.password.isEmpty()) {
        try {
            QCoro::Task<void> saving = SFTPConnectionManager::savePassword(attempt.password, request.sessionKey());
            co_await std::move(saving);
        } catch (const AppError &error) {
            notSaved = tr("Connected to %1. %2").arg(request.host, error.message());
        }
    }
    // Asked again because storing the password is another await, during which the sheet can close
    // or be cancelled. finishAttempt() has to wait for this test, since it clears the flag
    // isCurrent() looks at.
    if (!self || !isCurrent(token))
        co_return;
    finishAttempt(token);
    if (!failure.isEmpty()) {
        m_errorText = failure;
        Q_EMIT changed();
        co_return;
    }
    // A key sign-in or a declined "remember" removes any password stored earlier for the same
    // session key.
    if (request.usesPrivateKey() || !attempt.rememberPassword)
        SFTPConnectionManager::deleteSavedPassword(request.sessionKey());
    if (attempt.profile) {
        m_store->markConnected(attempt.profile->id);
    } else if (m_saveConnection) {
        const SavedSSHConnection saved = m_store->upsert(editingProfileID(), m_profileName, request.host, request.port,
            request.username, request.initialPath, request.privateKeyPath, m_connectsAutomatically, true);
        // With both ids on the saved profile, a later save of this form is aimed at that same
        // profile.
        m_selectedProfileID = saved.id;
        m_formProfileID = saved.id;
    }
    Q_EMIT changed();
    if (!notSaved.isEmpty())
        Q_EMIT passwordNotSaved(notSaved);
    Q_EMIT connected(location);
    Q_EMIT dismissRequested();
}

QCoro::Task<void> ConnectServerSheetModel::mountNetworkShare(Attempt attempt)
{
    QPointer<ConnectServerSheetModel> self(this);
    const quint64 token = attempt.token;
    // A password typed into the address goes through the mount operation, never inside the address.
    const QString password = attempt.password.isEmpty() ? attempt.url.password() : attempt.password;
    QUrl address = attempt.url;
    address.setPassword(QString());
    NetworkMount::QuestionHandler ask
        = [self](const QString &message, const QStringList &choices, std::function<void(std::optional<int>)> answer) {
              if (!self) {
                  answer(std::nullopt);
                  return;
              }
              // One question can be open at a time: an earlier one is answered with no choice
              // before its callback is overwritten.
              self->answerMountQuestion(std::nullopt);
              self->m_mountAnswer = std::move(answer);
              Q_EMIT self->mountQuestionAsked(message, choices);
          };
    QCoro::Task<NetworkMount::Result> mounting = m_mount(address, attempt.username, password, ask);
    const NetworkMount::Result result = co_await std::move(mounting);
    if (!self || !isCurrent(token))
        co_return;
    finishAttempt(token);
    if (!result.mountPath) {
        m_errorText = tr("Failed to connect (code %1). Check the address, network, or credentials.").arg(result.status);
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    Q_EMIT connected(QUrl::fromLocalFile(*result.mountPath));
    Q_EMIT dismissRequested();
}

void ConnectServerSheetModel::finishAttempt(quint64 token)
{
    // An attempt that has been overtaken must not end the newer one.
    if (token != m_attemptToken)
        return;
    m_isConnecting = false;
    answerMountQuestion(std::nullopt);
}

void ConnectServerSheetModel::saveProfile()
{
    if (m_isConnecting)
        return;
    const std::optional<ProfileInput> input = profileInput();
    if (!input) {
        m_errorText = profileInputProblem();
        Q_EMIT changed();
        return;
    }
    const SavedSSHConnection saved = m_store->upsert(editingProfileID(), m_profileName, input->host, input->port,
        input->username, input->path, formPrivateKeyPath(), m_connectsAutomatically, false);
    m_selectedProfileID = saved.id;
    m_formProfileID = saved.id;
    // The form takes over the name the store returned, so a second save sends that one.
    m_profileName = saved.name;
    m_errorText.clear();
    Q_EMIT changed();
}

void ConnectServerSheetModel::cancel()
{
    if (m_isConnecting) {
        // Example: attempt 3 runs and is cancelled, making the token 4; a new attempt takes 5.
        // When 3 comes back, 3 is not 5 and it stops silently, even though isConnecting is true
        // again. The remote work itself is not interrupted here.
        ++m_attemptToken;
        m_isConnecting = false;
        answerMountQuestion(std::nullopt);
        Q_EMIT changed();
    }
    Q_EMIT dismissRequested();
}

void ConnectServerSheetModel::requestRemoval(const SavedSSHConnection &profile)
{
    m_pendingDeleteProfile = profile;
    Q_EMIT changed();
}

void ConnectServerSheetModel::confirmRemoval()
{
    if (const std::optional<SavedSSHConnection> profile = m_pendingDeleteProfile) {
        m_store->remove(*profile, true);
        // Resetting the form drops both ids, so a later save cannot refer to the profile just
        // removed.
        if (m_selectedProfileID == profile->id)
            startNewConnection();
    }
    // Clears the pending profile after a confirmed removal and emits changed(), also when none was
    // pending.
    cancelRemoval();
}

void ConnectServerSheetModel::cancelRemoval()
{
    m_pendingDeleteProfile.reset();
    Q_EMIT changed();
}

void ConnectServerSheetModel::answerHostKeyPrompt(quint64 promptId, bool trust)
{
    m_manager->answerHostKeyPrompt(promptId, trust);
}

void ConnectServerSheetModel::answerMountQuestion(std::optional<int> choice)
{
    // The member is emptied before the call, so a callback is used once and a nested call finds
    // nothing to answer. With no open question this does nothing.
    if (auto answer = std::exchange(m_mountAnswer, {}))
        answer(choice);
}

#include "moc_ConnectServerSheetModel.cpp"
