#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// The platform's protected credential store, one entry per key.
class Keyring {
public:
    enum class Status {
        Ok,
        NotFound,    // no entry under the key (reads only)
        Unavailable, // no keyring, refused, locked past the time limit, or any other failure
    };
    struct ReadResult {
        Status status = Status::Unavailable;
        QString value;
    };

    virtual ~Keyring() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString value) = 0;
    virtual QCoro::Task<Status> remove(QString key) = 0;
};

// Runs the jobs of another keyring strictly one after another and waits for each at most
// `timeout`. A job that outlives its limit is reported Unavailable but keeps its place: the next
// job starts only when it has really finished, so a removal can never be overtaken by an earlier
// write that was still running.
class OrderedKeyring final : public Keyring {
public:
    OrderedKeyring(std::shared_ptr<Keyring> inner, std::chrono::milliseconds timeout);

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

private:
    struct Link;
    template <typename R> QCoro::Task<R> run(std::function<QCoro::Task<R>()> job, R onFailure);
    template <typename R>
    static QCoro::Task<> chain(std::shared_ptr<Link> previous, std::shared_ptr<Link> link,
                               std::function<QCoro::Task<R>()> job,
                               std::shared_ptr<std::optional<R>> result);

    std::shared_ptr<Keyring> m_inner;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<Link> m_last;
};

// The system keyring through QtKeychain (Secret Service on Linux, Keychain on macOS). Every job
// has a time limit (a locked keyring can leave a job waiting for ever), and jobs run in order
// (see OrderedKeyring). Never falls back to a clear-text file.
class SystemKeyring final : public Keyring {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    explicit SystemKeyring(QString service, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~SystemKeyring() override;

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    QString lastError() const;

private:
    class Jobs;
    std::shared_ptr<Jobs> m_jobs;
    OrderedKeyring m_ordered;
};

} // namespace hourlune
