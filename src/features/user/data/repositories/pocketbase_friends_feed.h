#pragma once

#include "features/user/domain/repositories/friends_feed.h"

#include <QPointer>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace hourlune {

class PocketBaseRepository;
class PocketBaseClient;
class RealtimeConnection;
struct SseEvent;

// The backend's realtime record events for "friends_requests" and "users" (the collections'
// rules already limit them to the signed-in user's requests and friends). A dropped connection
// is opened again after a growing pause; every reconnect is announced so the owner pulls.
class PocketBaseFriendsFeed final : public FriendsFeed {
    Q_OBJECT
public:
    using Delays = std::vector<std::chrono::milliseconds>;
    // The pauses before the reconnects; the last one repeats.
    static Delays defaultBackoff();

    explicit PocketBaseFriendsFeed(PocketBaseRepository &pocketBase,
                                   Delays backoff = defaultBackoff(), QObject *parent = nullptr);
    ~PocketBaseFriendsFeed() override;

    // The topics as they are sent (an event's name is its topic).
    static QStringList topics();

private:
    QCoro::Task<> run(std::shared_ptr<bool> alive);
    void deliver(const SseEvent &event, const QString &baseUrl);

    PocketBaseRepository &m_pocketBase;
    Delays m_backoff;
    QPointer<RealtimeConnection> m_connection;
    std::shared_ptr<bool> m_alive;
};

} // namespace hourlune
