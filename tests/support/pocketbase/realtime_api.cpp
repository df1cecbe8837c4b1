// The realtime (server-sent events) side of the fake.
#include "collections.h"
#include "fake_pocketbase.h"
#include "http_server.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace hourlune::test {

namespace {

// Builds a random id of 40 letters and digits. The id is the handle a client sends back to
// subscribe(), and findClient() looks connections up by it.
QString newClientId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 40; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

} // namespace

// Opens the event stream and registers the connection with no subscriptions and no user;
// subscribe() fills in both later. The client owns its stream through a unique_ptr, so removing it
// from m_clients also destroys the stream object.
void FakePocketBase::openRealtime(HttpResponder &responder) {
    auto client = std::make_unique<RealtimeClient>();
    client->id = newClientId();
    client->stream.reset(responder.startStream({{"Content-Type", "text/event-stream"},
                                                {"Cache-Control", "no-store"},
                                                {"X-Accel-Buffering", "no"}}));
    // The id is copied out because the client is moved into m_clients below, while the disconnect
    // handler and the signal still need it. The handler finds its entry by id rather than by
    // pointer, so it does nothing if the entry is already gone.
    const QString id = client->id;
    connect(client->stream->socket(), &QTcpSocket::disconnected, this,
            [this, id] { std::erase_if(m_clients, [&](const auto &c) { return c->id == id; }); });
    sendEvent(*client, "PB_CONNECT", {{"clientId", id}});
    m_clients.push_back(std::move(client));
    // Emitted after the client is in m_clients, so a directly connected slot can already find it
    // by id.
    Q_EMIT realtimeConnected(id);
}

// Ignores entries whose stream has closed but whose disconnect handler has not removed them yet,
// so callers see them as unknown. The pointer belongs to m_clients and must not be kept past a
// change to that list.
FakePocketBase::RealtimeClient *FakePocketBase::findClient(const QString &clientId) const {
    for (const auto &c : m_clients)
        if (c->id == clientId && c->stream->isOpen())
            return c.get();
    return nullptr;
}

void FakePocketBase::sendEvent(RealtimeClient &client, const QString &event,
                               const QJsonObject &data) {
    // An event is a group of lines ended by an empty line, hence the double newline. Compact JSON
    // contains no raw line breaks, so a single data line can hold the whole payload.
    client.stream->write("id:" + client.id.toUtf8() + "\nevent:" + event.toUtf8() +
                         "\ndata:" + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n");
}

FakePocketBase::Reply FakePocketBase::subscribe(const ReceivedRequest &r, const QString &authId) {
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    const QString clientId = body.value("clientId").toString();
    if (clientId.isEmpty())
        return error(400, "An error occurred while validating the submitted data.",
                     {{"clientId", QJsonObject{{"code", "validation_required"},
                                               {"message", "Missing required value."}}}});
    // A body that is not a JSON object reads as an empty one and was answered with the 400 above.
    // From here on the id is present but may still be stale or unknown.
    RealtimeClient *client = findClient(clientId);
    if (!client)
        return error(404, "Missing or invalid client id.");
    // Guest -> user and same user -> same user only; switching needs a new connection.
    if (client->authBound && client->authId != authId)
        return error(403, "The current and the previous request authorization don't match.");
    if (!authId.isEmpty()) {
        client->authId = authId;
        client->authBound = true;
    }
    // Each request replaces the whole topic list, so sending an empty array unsubscribes from
    // everything. Entries that are not strings and repeated topics are dropped, which keeps one
    // change from being delivered twice for the same topic.
    client->subscriptions.clear();
    for (const QJsonValue &topic : body.value("subscriptions").toArray())
        if (topic.isString() && !client->subscriptions.contains(topic.toString()))
            client->subscriptions.append(topic.toString());
    if (client->subscriptions.contains("@oauth2"))
        Q_EMIT oauthSubscribed(clientId);
    return Reply{204, {}, {}, {}};
}

void FakePocketBase::notifyChange(const CollectionSpec &c, const QString &action,
                                  const QJsonObject &stored) {
    for (const auto &client : m_clients) {
        for (const QString &topic : client->subscriptions) {
            // A topic may carry options after a question mark. For "tasks/abc?options=..." the
            // name is "tasks/abc" and the target is "abc"; for plain "tasks" the target is empty,
            // which counts as the whole collection.
            const QString name = topic.section('?', 0, 0);
            const QString target = name.section('/', 1);
            const bool sameCollection =
                name.section('/', 0, 0) == c.name || name.section('/', 0, 0) == c.id;
            const bool wholeCollection = target.isEmpty() || target == "*";
            if (!sameCollection || !(wholeCollection || target == stored["id"].toString()))
                continue;
            // "c/*" is checked against the list rule, "c/<id>" against the view rule, with the
            // auth bound to the connection; a null rule delivers nothing.
            if (!ruleAllows(c, wholeCollection ? "listRule" : "viewRule", stored, client->authId))
                continue;
            // The options are URL-encoded JSON such as {"query":{"expand":"owner,team"}}. Missing
            // or malformed options end up as an empty object, and so as no expansion.
            const QUrlQuery query(topic.section('?', 1));
            const QJsonObject options =
                QJsonDocument::fromJson(
                    query.queryItemValue("options", QUrl::FullyDecoded).toUtf8())
                    .object();
            const QStringList expand =
                options.value("query").toObject().value("expand").toString().split(
                    ',', Qt::SkipEmptyParts);
            // The event name is the full topic, options included, exactly as the client subscribed
            // to it. A client with two matching topics gets two events.
            sendEvent(
                *client, topic,
                {{"action", action}, {"record", exportRecord(c, stored, client->authId, expand)}});
        }
    }
}

QStringList FakePocketBase::realtimeClients() const {
    QStringList out;
    for (const auto &c : m_clients)
        if (c->stream->isOpen())
            out.append(c->id);
    return out;
}

QStringList FakePocketBase::subscriptions(const QString &clientId) const {
    const RealtimeClient *client = findClient(clientId);
    return client ? client->subscriptions : QStringList();
}

// Gives one entry per open connection that has both a user and a subscription, so a user with two
// such connections appears twice.
QStringList FakePocketBase::realtimeUsers() const {
    QStringList out;
    for (const auto &c : m_clients)
        if (c->stream->isOpen() && !c->subscriptions.isEmpty() && !c->authId.isEmpty())
            out.append(c->authId);
    return out;
}

QStringList FakePocketBase::pendingOAuthStates() const {
    QStringList out;
    for (const auto &c : m_clients)
        if (c->stream->isOpen() && c->subscriptions.contains("@oauth2"))
            out.append(c->id);
    return out;
}

void FakePocketBase::dropRealtimeClients() {
    // The list is emptied before any stream is closed, because closing can run the disconnect
    // handler, which erases from m_clients. Looping over m_clients itself could then invalidate
    // the iteration. The local list destroys the clients on return.
    const auto clients = std::exchange(m_clients, {});
    for (const auto &c : clients)
        c->stream->close();
}

} // namespace hourlune::test
