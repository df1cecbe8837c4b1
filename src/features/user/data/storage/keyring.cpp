/*
 * Keeps secrets in the system keyring through QtKeychain without letting a caller wait for ever.
 * SystemKeyring passes each call to its OrderedKeyring, which queues it behind the previous one
 * through a shared Link and runs it on the inner Jobs object. The queued work and the caller's
 * wait are separate coroutines that meet in the Link and a shared result, so the caller can give
 * up while the work runs on. Failures come back as a Status, not as exceptions from the job.
 */
#include "features/user/data/storage/keyring.h"

#include "features/user/data/client/completer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace hourlune {

namespace {

// Folds every error except a missing entry into Unavailable; the detail survives only in
// lastError.
Keyring::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return Keyring::Status::Ok;
    case QKeychain::EntryNotFound:
        return Keyring::Status::NotFound;
    default:
        return Keyring::Status::Unavailable;
    }
}

#if defined(Q_OS_LINUX)
// Whether the Secret Service on the session bus has a default keyring. Without one, a keychain
// job makes the service create a keyring, and that asks for a new password in a dialog over
// everything else: then the sign-in lasts for this run instead.
QCoro::Task<bool> defaultKeyringExists() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    // A service that stays silent for 3000 ms yields an error message, which counts as no keyring.
    // The limit is below SystemKeyring's default of 5000 ms, which leaves time for the job itself.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 3000));
    auto answering = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_await std::move(answering);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
    // The service answers with the path "/" when nothing is set under the alias.
    co_return !path.isEmpty() && path != QLatin1String("/");
}
#else
QCoro::Task<bool> defaultKeyringExists() {
    co_return true;
}
#endif

} // namespace

// --- OrderedKeyring ---------------------------------------------------------------------------

struct OrderedKeyring::Link {
    // Set before the signal fires and never reset, so a coroutine that comes late knows there is
    // nothing to wait for.
    bool done = false;
    CompletionSignal finished;
};

// Runs detached: run drops the returned task and the coroutine goes on alone. Taking the
// parameters by value keeps the links, the job and the result alive after the caller has given up.
template <typename R>
QCoro::Task<> OrderedKeyring::chain(std::shared_ptr<Link> previous, std::shared_ptr<Link> link,
                                    std::function<QCoro::Task<R>()> job,
                                    std::shared_ptr<std::optional<R>> result) {
    // This wait has no limit, so a hanging job holds back the later ones; their callers still get
    // an answer through the limit in run.
    if (previous && !previous->done) {
        auto finished = nextSignal(&previous->finished, &CompletionSignal::fired);
        co_await std::move(finished);
    }
    try {
        auto running = job();
        result->emplace(co_await std::move(running));
    } catch (...) {
        // Left empty: the caller reports the keyring as unavailable.
    }
    // Reached after a failed job too, or the queue would stop here. The flag goes first because
    // the signal may resume waiters at once, and run reads it on waking.
    link->done = true;
    Q_EMIT link->finished.fired();
}

OrderedKeyring::OrderedKeyring(std::shared_ptr<Keyring> inner, std::chrono::milliseconds timeout)
    : m_inner(std::move(inner))
    , m_timeout(timeout) {}

// The limit covers the time in the queue as well. With 5000 ms, if one job runs from 0 s to 8 s, a
// second one called at 1 s reports onFailure at 6 s and still runs at 8 s. A failure therefore
// does not prove that the job had no effect.
template <typename R>
QCoro::Task<R> OrderedKeyring::run(std::function<QCoro::Task<R>()> job, R onFailure) {
    // The tail is swapped before the first suspension, so jobs queue in the order of the calls.
    auto previous = m_last;
    auto link = std::make_shared<Link>();
    m_last = link;
    auto result = std::make_shared<std::optional<R>>();
    chain<R>(previous, link, std::move(job), result);
    // A job may complete before chain returns; waiting then would miss the signal and last the
    // whole limit.
    if (!link->done) {
        auto waiting = qCoro(&link->finished, &CompletionSignal::fired, m_timeout);
        co_await std::move(waiting);
    }
    if (!link->done || !result->has_value())
        co_return onFailure;
    co_return **result;
}

QCoro::Task<Keyring::ReadResult> OrderedKeyring::read(QString key) {
    // The lambda owns a reference to the inner keyring and a copy of the key, because the job may
    // start after this call has already timed out.
    auto inner = m_inner;
    auto task = run<ReadResult>([inner, key] { return inner->read(key); }, ReadResult{});
    co_return co_await std::move(task);
}

QCoro::Task<Keyring::Status> OrderedKeyring::write(QString key, QString value) {
    auto inner = m_inner;
    auto task =
        run<Status>([inner, key, value] { return inner->write(key, value); }, Status::Unavailable);
    co_return co_await std::move(task);
}

QCoro::Task<Keyring::Status> OrderedKeyring::remove(QString key) {
    auto inner = m_inner;
    auto task = run<Status>([inner, key] { return inner->remove(key); }, Status::Unavailable);
    co_return co_await std::move(task);
}

// --- SystemKeyring ----------------------------------------------------------------------------

// QtKeychain jobs without a limit: each completes when its job has finished.
class SystemKeyring::Jobs final : public Keyring {
public:
    explicit Jobs(QString service)
        : m_service(std::move(service)) {}

    QCoro::Task<ReadResult> read(QString key) override {
        auto probing = defaultKeyringExists();
        const bool present = co_await std::move(probing);
        if (!present) {
            lastError = QString::fromLatin1(kNoKeyring);
            co_return ReadResult{Status::Unavailable, {}};
        }
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        ReadResult result;
        auto task = runJob(job, &result.value);
        result.status = statusOf(co_await std::move(task));
        if (result.status != Status::Ok)
            result.value.clear();
        co_return result;
    }
    QCoro::Task<Status> write(QString key, QString value) override {
        auto probing = defaultKeyringExists();
        const bool present = co_await std::move(probing);
        if (!present) {
            lastError = QString::fromLatin1(kNoKeyring);
            co_return Status::Unavailable;
        }
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        auto task2 = runJob(job);
        co_return statusOf(co_await std::move(task2));
    }
    QCoro::Task<Status> remove(QString key) override {
        auto probing = defaultKeyringExists();
        const bool present = co_await std::move(probing);
        if (!present)
            co_return Status::Ok; // no keyring holds nothing to remove
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        auto task3 = runJob(job);
        const auto status = statusOf(co_await std::move(task3));
        // Removing what is not there is fine.
        co_return status == Status::NotFound ? Status::Ok : status;
    }

    QString lastError;

private:
    static constexpr const char *kNoKeyring = "the Secret Service has no default keyring";

    // A value pointer may be passed only with a ReadPasswordJob, since the cast below is
    // unchecked. It is written on NoError only.
    QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job, QString *value = nullptr) {
        // With auto-delete the job could be gone before its error and text are read below.
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->start();
        auto finishing = qCoro(job, &QKeychain::Job::finished);
        co_await std::move(finishing);
        const QKeychain::Error error = job->error();
        lastError = job->errorString();
        if (value && error == QKeychain::NoError)
            *value = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
        // Deferred, as this coroutine may have been resumed from inside the job's own signal.
        job->deleteLater();
        co_return error;
    }

    QString m_service;
};

// The Jobs object is shared: m_ordered runs it and m_jobs keeps it reachable for lastError. The
// class declares m_jobs first, so it is ready when m_ordered is built from it.
SystemKeyring::SystemKeyring(QString service, std::chrono::milliseconds timeout)
    : m_jobs(std::make_shared<Jobs>(std::move(service)))
    , m_ordered(m_jobs, timeout) {}

SystemKeyring::~SystemKeyring() = default;

QCoro::Task<Keyring::ReadResult> SystemKeyring::read(QString key) {
    return m_ordered.read(std::move(key));
}

QCoro::Task<Keyring::Status> SystemKeyring::write(QString key, QString value) {
    return m_ordered.write(std::move(key), std::move(value));
}

QCoro::Task<Keyring::Status> SystemKeyring::remove(QString key) {
    return m_ordered.remove(std::move(key));
}

// An empty text means no finished job has left a message, which is reported as a timeout.
QString SystemKeyring::lastError() const {
    return m_jobs->lastError.isEmpty() ? QStringLiteral("the keyring did not answer in time")
                                       : m_jobs->lastError;
}

} // namespace hourlune
