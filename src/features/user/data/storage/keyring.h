#pragma once

#include <QString>
#include <chrono>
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

// The system keyring through QtKeychain (Secret Service on Linux, Keychain on macOS). Every job
// has a time limit: a locked keyring can leave a job waiting for ever. Never falls back to a
// clear-text file.
class SystemKeyring final : public Keyring {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    explicit SystemKeyring(QString service, std::chrono::milliseconds timeout = kDefaultTimeout);

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    const QString &lastError() const { return m_lastError; }

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
    QString m_lastError;
};

} // namespace hourlune
