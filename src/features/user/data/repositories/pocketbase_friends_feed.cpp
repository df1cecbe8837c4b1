/*
 * Follows the signed-in user's friends live and turns the backend's events into FriendsChange
 * signals. The constructor starts run(), a loop that connects, subscribes, passes each event to
 * deliver() and, after an error, pauses and connects again. The loop ends for good once it finds
 * no usable sign-in, so a later sign-in needs a new feed. The feed may be destroyed while the loop
 * is suspended: the shared m_alive flag tells it so and has to be checked after every wait, before
 * a member is touched.
 */
#include "features/user/data/repositories/pocketbase_friends_feed.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/realtime_connection.h"
#include "features/user/data/client/record_model.h"
#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QUrl>
#include <qcoro/qcorotimer.h>

namespace hourlune {

namespace {

// The slash is part of the prefix so that a collection whose name merely begins the same way does
// not match in deliver().
const QString kRequestsTopicPrefix = QStringLiteral("friends_requests/");
const QString kUsersTopicPrefix = QStringLiteral("users/");

// A missing field or one that is not text reads as "". find() is used because operator[] on a
// const JSON object needs the key to exist.
QString textOf(const RecordModel &record, const char *field) {
    const auto it = record.data.find(field);
    return it != record.data.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

// None when the relation was not expanded or its record cannot be read; the change is still sent,
// with the plain ids in `from` and `to`.
std::optional<UserEntity> expandedUser(const RecordModel &record, const char *relation,
                                       const QString &baseUrl) {
    const auto &related = record.expanded(QString::fromLatin1(relation));
    if (related.empty())
        return std::nullopt;
    try {
        // What cannot be read is left out quietly: the lists report it.
        std::vector<FieldProblem> problems;
        return PocketBaseUser::fromPocketBase(related.front(), baseUrl, &problems);
    } catch (...) {
        return std::nullopt; // the next load reads it (or leaves it out) as the lists do
    }
}

} // namespace

PocketBaseFriendsFeed::Delays PocketBaseFriendsFeed::defaultBackoff() {
    using std::chrono::milliseconds;
    return {milliseconds(200),  milliseconds(300),  milliseconds(500),
            milliseconds(1000), milliseconds(1200), milliseconds(1500),
            milliseconds(2000), milliseconds(5000), milliseconds(15000)};
}

QStringList PocketBaseFriendsFeed::topics() {
    // The requests come with both users expanded where the rules let them be read.
    const QByteArray options = R"({"query":{"expand":"from,to"}})";
    // The options are JSON inside the query part of a topic, so their quotes, braces and commas
    // have to be percent-encoded.
    return {kRequestsTopicPrefix + QStringLiteral("*?options=") +
                QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(options))),
            kUsersTopicPrefix + QStringLiteral("*")};
}

PocketBaseFriendsFeed::PocketBaseFriendsFeed(PocketBaseRepository &pocketBase, Delays backoff,
                                             QObject *parent)
    : FriendsFeed(parent)
    , m_pocketBase(pocketBase)
    , m_backoff(std::move(backoff))
    , m_alive(std::make_shared<bool>(true)) {
    // run() indexes with size() - 1, which would wrap around for an empty list.
    if (m_backoff.empty())
        m_backoff = defaultBackoff();
    // The task starts at once and goes on although its handle is dropped. It gets its own copy of
    // the pointer, so the flag can still be read after the feed is gone.
    run(m_alive);
}

PocketBaseFriendsFeed::~PocketBaseFriendsFeed() {
    // The running loop notices at its next step and ends; the stream closes now.
    *m_alive = false;
    // The connection belongs to the running loop, not to the feed, and is already gone during a
    // pause; the QPointer is null then.
    if (m_connection)
        m_connection->close();
}

QCoro::Task<> PocketBaseFriendsFeed::run(std::shared_ptr<bool> alive) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    if (!*alive)
        co_return;
    // Counts the failed rounds since the last complete subscription. `connectedBefore` stays true
    // once set, so the first success is not announced as a reconnect.
    size_t failures = 0;
    bool connectedBefore = false;
    while (true) {
        // Only a valid sign-in of a user is followed: a kept token without a record (or one
        // that has run out) would connect as a guest, sending before anyone signed in.
        const auto &store = pb->authStore();
        if (store.token().isEmpty() || store.recordKind() != AuthStore::RecordKind::User ||
            !store.isUsable())
            co_return;
        std::unique_ptr<RealtimeConnection> connection;
        try {
            connection = pb->realtimeConnection();
            m_connection = connection.get();
            auto connecting = connection->connect(pb->realtimeConnectTimeout());
            // The id names this stream to the backend, so connecting has to come before
            // subscribing.
            const QString clientId = co_await std::move(connecting);
            if (!*alive)
                co_return;
            auto subscribing = pb->subscribe(clientId, topics());
            co_await std::move(subscribing);
            if (!*alive)
                co_return;
            // Reset only after the subscription: a server that accepts the stream but refuses the
            // topics still meets growing pauses.
            failures = 0;
            // Announced once the topics are active, so a change made during the owner's pull
            // arrives as an event instead of being lost.
            if (connectedBefore)
                Q_EMIT reconnected();
            connectedBefore = true;
            // Left only by co_return or by an exception, which leads to the pause and the next
            // attempt.
            while (true) {
                auto receiving = connection->nextAny();
                const SseEvent event = co_await std::move(receiving);
                if (!*alive)
                    co_return;
                deliver(event, pb->baseUrl());
            }
        } catch (...) {
            if (!*alive)
                co_return;
            Log::instance().log(QStringLiteral("Live changes paused: ") +
                                describeException(std::current_exception()));
        }
        // The old stream is dropped before the pause, so it does not stay open beside the next
        // one.
        connection.reset();
        // The first failure waits 200 ms with the default pauses, the second in a row 300 ms, the
        // ninth and later ones 15 s.
        const auto pause = m_backoff[std::min(failures, m_backoff.size() - 1)];
        ++failures;
        auto sleeping = QCoro::sleepFor(pause);
        co_await std::move(sleeping);
        if (!*alive)
            co_return;
    }
}

void PocketBaseFriendsFeed::deliver(const SseEvent &event, const QString &baseUrl) {
    const bool isRequest = event.event.startsWith(kRequestsTopicPrefix);
    if (!isRequest && !event.event.startsWith(kUsersTopicPrefix))
        return;
    const auto data = parseJsonPruned(event.data.toStdString());
    if (!data.is_object() || !data.contains("action") || !data["action"].is_string() ||
        !data.contains("record"))
        return;
    // A record that cannot be read costs only its own event; let through to run(), the exception
    // would end the connection.
    try {
        const RecordModel record = RecordModel::fromJson(data["record"]);
        FriendsChange change;
        change.action = QString::fromStdString(data["action"].get<std::string>());
        if (isRequest) {
            change.kind = FriendsChange::Kind::Request;
            change.recordId = record.id;
            change.from = textOf(record, "from");
            change.to = textOf(record, "to");
            change.status = textOf(record, "status");
            change.fromUser = expandedUser(record, "from", baseUrl);
            change.toUser = expandedUser(record, "to", baseUrl);
        } else {
            change.kind = FriendsChange::Kind::User;
            std::vector<FieldProblem> problems;
            change.user = PocketBaseUser::fromPocketBase(record, baseUrl, &problems);
        }
        Q_EMIT changed(change);
    } catch (...) {
        Log::instance().log(QStringLiteral("A live change could not be read: ") +
                            describeException(std::current_exception()));
    }
}

} // namespace hourlune
