#pragma once

#include "features/user/data/storage/keyring.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Where the persisted sign-in lives: the keyring under "token". A text left under the
// preferences key "token" by older versions is moved into the keyring (and removed from the
// preferences once the keyring holds it). Without a keyring the sign-in lasts for the run only:
// the text is never written in clear.
class TokenStorage {
public:
    static constexpr const char *kKey = "token";

    explicit TokenStorage(std::shared_ptr<Keyring> keyring);

    // The persisted text, or "" when there is none.
    QCoro::Task<QString> read();
    QCoro::Task<> write(QString text);
    QCoro::Task<> remove();

    // False once the keyring has failed: nothing more is persisted in this run.
    bool isPersistent() const { return m_persistent; }

private:
    void markUnavailable();

    std::shared_ptr<Keyring> m_keyring;
    bool m_persistent = true;
};

} // namespace hourlune
