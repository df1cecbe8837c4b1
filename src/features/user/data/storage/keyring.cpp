#include "features/user/data/storage/keyring.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace hourlune {

namespace {

// Runs a configured job within the time limit. A job that times out is left to finish (and
// delete itself) on its own; one that finished is deleted here.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job *job,
                                                    std::chrono::milliseconds timeout,
                                                    QString *errorText, QString *value = nullptr) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    auto finishing = qCoro(job, &QKeychain::Job::finished, timeout);
    const auto finished = co_await std::move(finishing);
    if (!finished) {
        job->setAutoDelete(true);
        *errorText = QStringLiteral("the keyring did not answer in time");
        co_return std::nullopt;
    }
    const QKeychain::Error error = job->error();
    *errorText = job->errorString();
    if (value && error == QKeychain::NoError)
        *value = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
    job->deleteLater();
    co_return error;
}

Keyring::Status statusOf(const std::optional<QKeychain::Error> &error) {
    if (!error)
        return Keyring::Status::Unavailable;
    switch (*error) {
    case QKeychain::NoError:
        return Keyring::Status::Ok;
    case QKeychain::EntryNotFound:
        return Keyring::Status::NotFound;
    default:
        return Keyring::Status::Unavailable;
    }
}

} // namespace

SystemKeyring::SystemKeyring(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout) {}

QCoro::Task<Keyring::ReadResult> SystemKeyring::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    ReadResult result;
    auto task = runJob(job, m_timeout, &m_lastError, &result.value);
    const auto error = co_await std::move(task);
    result.status = statusOf(error);
    if (result.status != Status::Ok)
        result.value.clear();
    co_return result;
}

QCoro::Task<Keyring::Status> SystemKeyring::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    auto task2 = runJob(job, m_timeout, &m_lastError);
    co_return statusOf(co_await std::move(task2));
}

QCoro::Task<Keyring::Status> SystemKeyring::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    auto task3 = runJob(job, m_timeout, &m_lastError);
    const auto status = statusOf(co_await std::move(task3));
    // Removing what is not there is fine.
    co_return status == Status::NotFound ? Status::Ok : status;
}

} // namespace hourlune
