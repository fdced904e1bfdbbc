/*
 * Holds what a password-hash sheet shows and runs one generation at a time. Setters store a value
 * and emit the single signal `changed`, upon which a view reads everything again. generate() marks
 * the model busy and starts a coroutine with its own copies of the input, which asks the local php
 * or the server. When that ends and the model still exists, the result or failure is stored, the
 * busy mark is cleared and `changed` goes out once.
 */
#include "utilities/PHPPasswordHashModel.h"

#include "core/SFTPAddress.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "remote/SFTPConnectionManager.h"
#include "utilities/PHPPasswordHash.h"

namespace {

// Built outside the coroutine: GCC 12 mis-copies a coroutine parameter captured by a lambda.
std::function<QString()> localGeneration(QString password, QStringList paths)
{
    return [password, paths] { return PHPPasswordHash::generateLocally(password, paths); };
}

} // namespace

// The connection manager is kept as a reference, so it has to outlive the model and a generation
// still running.
PHPPasswordHashModel::PHPPasswordHashModel(
    QUrl location, SFTPConnectionManager &connections, QStringList localPHPPaths, QObject *parent)
    : QObject(parent)
    , m_location(std::move(location))
    , m_connections(connections)
    , m_localPHPPaths(std::move(localPHPPaths))
{
}

PHPPasswordHashModel::PHPPasswordHashModel(QUrl location, QObject *parent)
    : PHPPasswordHashModel(
        std::move(location), SFTPConnectionManager::shared(), PHPPasswordHash::localPHPPaths(), parent)
{
}

bool PHPPasswordHashModel::isRemote() const
{
    return SFTPAddress::isSFTPURL(m_location);
}

bool PHPPasswordHashModel::isLocalPHPAvailable() const
{
    // The file system is asked on every call, so a php installed while the sheet is open is
    // noticed.
    return PHPPasswordHash::firstLocalPHP(m_localPHPPaths).has_value();
}

void PHPPasswordHashModel::setPassword(const QString &password)
{
    // Leaving on an equal value ends the loop that would arise when a view writes the same text
    // back on `changed`.
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void PHPPasswordHashModel::setConfirmation(const QString &confirmation)
{
    if (m_confirmation == confirmation)
        return;
    m_confirmation = confirmation;
    Q_EMIT changed();
}

bool PHPPasswordHashModel::passwordsMatch() const
{
    // "é" as one character and as "e" with a combining accent count as equal. Only the comparison
    // normalizes; the password is hashed as typed.
    return !m_password.isEmpty()
        && m_password.normalized(QString::NormalizationForm_C)
        == m_confirmation.normalized(QString::NormalizationForm_C);
}

void PHPPasswordHashModel::setShowsPassword(bool shows)
{
    if (m_showsPassword == shows)
        return;
    m_showsPassword = shows;
    Q_EMIT changed();
}

void PHPPasswordHashModel::clearErrorMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    Q_EMIT changed();
}

void PHPPasswordHashModel::setCopiedItem(const QString &word)
{
    // There is no test for an equal value, so copying the same item again still sends the signal.
    m_copiedItem = word;
    Q_EMIT changed();
}

bool PHPPasswordHashModel::canGenerate() const
{
    // For a remote location the short circuit skips the search for a local php.
    return passwordsMatch() && (isRemote() || isLocalPHPAvailable()) && !m_isGenerating;
}

void PHPPasswordHashModel::generate()
{
    if (!canGenerate())
        return;
    // The mark is set before the signal and the start, so a second call, even from a listener,
    // ends at canGenerate.
    m_isGenerating = true;
    m_copiedItem.clear();
    Q_EMIT changed();
    // An empty URL tells the task to work locally.
    generationTask(this, m_password, isRemote() ? m_location : QUrl(), &m_connections, m_localPHPPaths);
}

// The function is static and holds only a QPointer, so the sheet may close during a run. The
// dropped task cannot hand exceptions to anyone, which is why they become text here.
QCoro::Task<> PHPPasswordHashModel::generationTask(QPointer<PHPPasswordHashModel> model, QString password, QUrl remote,
    SFTPConnectionManager *connections, QStringList paths)
{
    QString hash;
    QString failure;
    try {
        if (remote.isEmpty()) {
            // Generating locally blocks until php ends, so it is run detached and awaited.
            hash = co_await awaitDetached(localGeneration(password, paths));
        } else {
            QCoro::Task<QString> running = PHPPasswordHash::generateRemotely(password, remote, *connections);
            hash = co_await std::move(running);
        }
    } catch (const AppError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The model may have been deleted during the wait; its members are touched only after this
    // test.
    if (!model)
        co_return;
    if (failure.isEmpty()) {
        model->m_generatedHash = hash;
        // The typed passwords go only on success; after a failure they stay for another try, and
        // the previous hash stays too.
        model->m_password.clear();
        model->m_confirmation.clear();
    } else {
        model->m_errorMessage = failure;
    }
    model->m_isGenerating = false;
    Q_EMIT model->changed();
}

void PHPPasswordHashModel::forgetPasswords()
{
    // A generation already running has its own copy of the password and is not affected.
    m_password.clear();
    m_confirmation.clear();
    Q_EMIT changed();
}

QString PHPPasswordHashModel::commandText(bool forScreen) const
{
    // Dots appear only on screen and only while the fields are hidden; the text for copying
    // carries the real Base64.
    return PHPPasswordHash::commandText(m_password, forScreen && !m_showsPassword);
}

QString PHPPasswordHashModel::availabilityMessage() const
{
    return PHPPasswordHash::availabilityMessage(m_location, isLocalPHPAvailable());
}

#include "moc_PHPPasswordHashModel.cpp"
