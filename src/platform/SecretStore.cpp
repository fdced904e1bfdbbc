/*
 * Wraps keyring jobs, which report their end by a signal, as coroutines. Each function creates a
 * job, sets its key, connects a handler of its own if it needs the outcome, and hands the job to
 * run(), which starts it and suspends until it has finished. Failure becomes an exception when
 * writing, an empty result when reading, and is ignored when removing.
 */
#include "platform/SecretStore.h"

#include "platform/AppError.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Starts `job` and waits for its end. The promise is connected before the start, so a job
// that finishes at once is not missed.
QCoro::Task<void> run(QKeychain::Job *job)
{
    // Shared because the connected lambda is copied into the connection and needs the promise for
    // as long as the job can finish.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *) { done->finish(); });
    job->start();
    co_await finished;
}

} // namespace

namespace SecretStore {

QCoro::Task<void> write(QString service, QString account, QString secret)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(secret);
    QKeychain::Error error = QKeychain::NoError;
    QString text;
    // Connected before run() adds its own handler: Qt calls handlers in the order of connection,
    // so both locals are filled before the wait ends. They are copied out here because the job
    // deletes itself afterwards.
    QObject::connect(job, &QKeychain::Job::finished, job, [&error, &text](QKeychain::Job *finished) {
        error = finished->error();
        text = finished->errorString();
    });
    QCoro::Task<void> running = run(job);
    co_await std::move(running);
    if (error != QKeychain::NoError)
        throw AppError(
            QCoreApplication::translate("SecretStore", "The password could not be saved in the system keyring: %1")
                .arg(text));
}

QCoro::Task<std::optional<QString>> read(QString service, QString account)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    std::optional<QString> secret;
    QObject::connect(job, &QKeychain::Job::finished, job, [&secret](QKeychain::Job *finished) {
        // Any error, a missing item included, leaves `secret` empty, while a stored empty text
        // still comes back as a value.
        if (finished->error() == QKeychain::NoError)
            secret = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
    });
    QCoro::Task<void> running = run(job);
    co_await std::move(running);
    co_return secret;
}

QCoro::Task<void> remove(QString service, QString account)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    QCoro::Task<void> running = run(job);
    co_await std::move(running);
}

} // namespace SecretStore
