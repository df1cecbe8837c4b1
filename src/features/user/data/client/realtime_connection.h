#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <deque>
#include <qcoro/qcorotask.h>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace hourlune {

struct SseEvent {
    QString id;
    QString event;
    QByteArray data;
};

// Splits a server-sent-events stream into events; accepts LF and CRLF line ends.
class SseParser {
public:
    std::vector<SseEvent> feed(const QByteArray &bytes);

private:
    QByteArray m_buffer;
    SseEvent m_current;
    bool m_hasData = false;
};

// One realtime (SSE) connection to the backend: the client id from PB_CONNECT and the messages
// that follow. Dropping the object closes the stream.
class RealtimeConnection : public QObject {
    Q_OBJECT
public:
    RealtimeConnection(QNetworkAccessManager *nam, QUrl url, QObject *parent = nullptr);
    ~RealtimeConnection() override;

    // Opens the stream and waits for PB_CONNECT; throws PocketBaseError when the stream fails or
    // no PB_CONNECT arrives within `timeout`.
    QCoro::Task<QString> connect(std::chrono::milliseconds timeout);

    // The next message whose event name is `event`; throws PocketBaseError when the stream ends
    // first.
    QCoro::Task<SseEvent> next(QString event);
    // The next message of any name; throws PocketBaseError when the stream ends first.
    QCoro::Task<SseEvent> nextAny();

    const QString &clientId() const { return m_clientId; }
    void close();

Q_SIGNALS:
    void updated();

private:
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager *m_nam;
    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    SseParser m_parser;
    std::deque<SseEvent> m_events;
    QString m_clientId;
    bool m_ended = false;
    QString m_endReason;
    int m_endStatus = 0; // the stream's HTTP status when it ended, 0 without an answer
};

} // namespace hourlune
