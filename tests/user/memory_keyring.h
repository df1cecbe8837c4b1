#pragma once

#include "features/user/data/storage/keyring.h"

#include <QHash>
#include <QStringList>

namespace hourlune::test {

// An in-memory keyring; `available = false` behaves like a machine without a Secret Service.
class MemoryKeyring final : public Keyring {
public:
    QHash<QString, QString> entries;
    bool available = true;
    QStringList calls; // "read token", "write token", "remove token" in order

    QCoro::Task<ReadResult> read(QString key) override {
        calls << QStringLiteral("read ") + key;
        if (!available)
            co_return ReadResult{Status::Unavailable, {}};
        if (!entries.contains(key))
            co_return ReadResult{Status::NotFound, {}};
        co_return ReadResult{Status::Ok, entries.value(key)};
    }
    QCoro::Task<Status> write(QString key, QString value) override {
        calls << QStringLiteral("write ") + key;
        if (!available)
            co_return Status::Unavailable;
        entries.insert(key, value);
        co_return Status::Ok;
    }
    QCoro::Task<Status> remove(QString key) override {
        calls << QStringLiteral("remove ") + key;
        if (!available)
            co_return Status::Unavailable;
        entries.remove(key);
        co_return Status::Ok;
    }
};

} // namespace hourlune::test
