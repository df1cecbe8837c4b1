/*
 * Reads a server-sent-events stream from one long-running GET and hands its messages to waiting
 * coroutines. Arriving bytes go through the parser; PB_CONNECT supplies the client id, and the
 * other events are queued. Each change emits updated(), which wakes the waiting coroutines to
 * check the shared state again. connect() has to come first, because it makes the request that
 * fills the queue. After the stream ends, events already queued can still be taken.
 */
#include "features/user/data/client/realtime_connection.h"

#include "features/user/data/client/pocketbase_error.h"

#include "features/user/data/client/next_signal.h"
#include "shared/data/json.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace hourlune {

// Bytes can stop in the middle of a line, so the unfinished tail and the half-built event are kept
// for the next call. Feeding "data: a\nda" and then "ta: b\n\n" gives nothing at first, then one
// event whose data is "a\nb".
std::vector<SseEvent> SseParser::feed(const QByteArray &bytes) {
    std::vector<SseEvent> events;
    m_buffer += bytes;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = m_buffer.indexOf('\n', start);
        if (end < 0)
            break;
        QByteArray line = m_buffer.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            // Event-stream rules: an event without any data line is not dispatched; the data
            // is every data line followed by a line feed, less the last line feed.
            if (m_hasData) {
                m_current.data.chop(1);
                events.push_back(std::exchange(m_current, {}));
            } else {
                // Drops an id or event name that came without data, so that it cannot stick to the
                // next event.
                m_current = {};
            }
            m_hasData = false;
            continue;
        }
        if (line.startsWith(':'))
            continue; // comment
        const qsizetype colon = line.indexOf(':');
        const QByteArray field = colon < 0 ? line : line.left(colon);
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        // Only one space after the colon belongs to the syntax; further spaces are part of the
        // value.
        if (value.startsWith(' '))
            value.remove(0, 1);
        if (field == "id")
            m_current.id = QString::fromUtf8(value);
        else if (field == "event")
            m_current.event = QString::fromUtf8(value);
        else if (field == "data") {
            m_current.data += value + '\n';
            m_hasData = true;
        }
    }
    // Consumed lines are cut off once, after the loop, because `start` is an offset into the uncut
    // buffer.
    m_buffer.remove(0, start);
    return events;
}

RealtimeConnection::RealtimeConnection(QNetworkAccessManager *nam, QUrl url, QObject *parent)
    : QObject(parent)
    , m_nam(nam)
    , m_url(std::move(url)) {}

RealtimeConnection::~RealtimeConnection() {
    close();
}

// Disconnecting comes before abort(), which emits finished and would otherwise run onFinished. The
// reason is set before updated() so that woken coroutines can read it. A second call changes
// nothing and emits nothing.
void RealtimeConnection::close() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    if (!m_ended) {
        m_ended = true;
        m_endReason = QStringLiteral("The realtime connection was closed.");
        Q_EMIT updated();
    }
}

QCoro::Task<QString> RealtimeConnection::connect(std::chrono::milliseconds timeout) {
    QNetworkRequest request(m_url);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Accept-Language", "en-US");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_reply = m_nam->get(request);
    QObject::connect(m_reply, &QNetworkReply::readyRead, this, &RealtimeConnection::onReadyRead);
    QObject::connect(m_reply, &QNetworkReply::finished, this, &RealtimeConnection::onFinished);

    QPointer<RealtimeConnection> self(this);
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // The timer only sets a flag and emits updated(), so the one loop below handles the id, the
    // end of the stream and the timeout alike.
    QObject::connect(&timer, &QTimer::timeout, this, [this, &timedOut] {
        timedOut = true;
        Q_EMIT updated();
    });
    timer.start(timeout);
    while (m_clientId.isEmpty() && !m_ended && !timedOut) {
        auto nextSignalTask = nextSignal(this, &RealtimeConnection::updated);
        co_await std::move(nextSignalTask);
        // The connection may be destroyed during the wait, so this check must come before any
        // member is read again.
        if (!self)
            throw PocketBaseError(0, {}, QStringLiteral("The realtime connection was closed."));
    }
    // An id that has arrived wins even if the stream ended or the time ran out meanwhile. Without
    // one, a refusal with 403 is thrown with status 403, and a timeout with status 0.
    if (m_clientId.isEmpty()) {
        const QString reason =
            timedOut ? QStringLiteral("The realtime connection timed out.") : m_endReason;
        const int status = timedOut ? PocketBaseError::kUnreachable : m_endStatus;
        close();
        throw PocketBaseError(status, {}, reason);
    }
    co_return m_clientId;
}

// Takes the oldest event of that name and leaves the others queued in their order. The queue is
// searched before m_ended is checked, so a message received just before the end is still
// delivered.
QCoro::Task<SseEvent> RealtimeConnection::next(QString event) {
    QPointer<RealtimeConnection> self(this);
    while (true) {
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->event == event) {
                SseEvent found = std::move(*it);
                // The event is moved out first, since erase() invalidates the iterator.
                m_events.erase(it);
                co_return found;
            }
        }
        if (m_ended)
            throw PocketBaseError(0, {},
                                  QStringLiteral("The realtime connection was interrupted."));
        auto nextSignalTask = nextSignal(this, &RealtimeConnection::updated);
        co_await std::move(nextSignalTask);
        if (!self)
            throw PocketBaseError(0, {}, QStringLiteral("The realtime connection was closed."));
    }
}

// Takes events strictly in order of arrival, whatever their name, and throws the end reason only
// once the queue is empty.
QCoro::Task<SseEvent> RealtimeConnection::nextAny() {
    QPointer<RealtimeConnection> self(this);
    while (m_events.empty()) {
        if (m_ended)
            throw PocketBaseError(0, {}, m_endReason);
        auto nextSignalTask = nextSignal(this, &RealtimeConnection::updated);
        co_await std::move(nextSignalTask);
        if (!self)
            throw PocketBaseError(0, {}, QStringLiteral("The realtime connection was closed."));
    }
    SseEvent found = std::move(m_events.front());
    m_events.pop_front();
    co_return found;
}

void RealtimeConnection::onReadyRead() {
    if (!m_reply)
        return;
    for (auto &event : m_parser.feed(m_reply->readAll())) {
        // PB_CONNECT never enters the queue, so neither next() nor nextAny() returns it. The first
        // id found stays for the life of the connection.
        if (event.event == QLatin1String("PB_CONNECT")) {
            if (m_clientId.isEmpty())
                m_clientId = event.id;
            if (m_clientId.isEmpty()) {
                // The id line is the usual source; the data carries the same value.
                const auto data = parseJsonOrDiscarded(event.data.toStdString());
                if (data.is_object() && data.contains("clientId") && data["clientId"].is_string())
                    m_clientId = QString::fromStdString(data["clientId"].get<std::string>());
            }
            continue;
        }
        m_events.push_back(std::move(event));
    }
    Q_EMIT updated();
}

void RealtimeConnection::onFinished() {
    if (m_reply) {
        // Reads the last bytes while m_ended is still false, so that messages arriving together
        // with the end are queued.
        onReadyRead();
        // Without an HTTP answer the attribute is invalid and toInt() gives 0.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_endStatus = status;
        m_endReason = status >= 400
                          ? QStringLiteral("The realtime connection was refused (%1).").arg(status)
                          : QStringLiteral("The realtime connection was interrupted.");
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_ended = true;
    Q_EMIT updated();
}

} // namespace hourlune
