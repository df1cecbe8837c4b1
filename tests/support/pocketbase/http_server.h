#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <functional>

class QTcpServer;

namespace hourlune::test {

// One HTTP/1.1 request as it arrived on the wire. The query is kept raw so the caller decodes it
// the way the emulated server does.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QString path;      // percent-decoded path
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First header with that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
};

// A long-lived chunked response (server-sent events). Writes are dropped once the peer is gone.
class HttpStream {
public:
    explicit HttpStream(QTcpSocket *socket);
    bool isOpen() const;
    QTcpSocket *socket() const { return m_socket; }
    void write(const QByteArray &data);
    // Ends the chunked body and closes the connection.
    void close();

private:
    QPointer<QTcpSocket> m_socket;
};

// How a handler answers: either one complete response or a stream.
class HttpResponder {
public:
    explicit HttpResponder(QTcpSocket *socket)
        : m_socket(socket) {}
    void respond(int status, const QByteArray &body = {},
                 const QByteArray &contentType = "application/json",
                 const QList<QPair<QByteArray, QByteArray>> &extraHeaders = {});
    // Sends the status line and headers of an open-ended chunked response; the connection then
    // serves nothing else.
    HttpStream *startStream(const QList<QPair<QByteArray, QByteArray>> &headers);
    // Takes the connection out of the server's hands: the caller answers later with
    // answerLater() (the connection then closes). Null once the peer is gone.
    QPointer<QTcpSocket> defer();
    static void answerLater(const QPointer<QTcpSocket> &socket, int status, const QByteArray &body,
                            const QByteArray &contentType,
                            const QList<QPair<QByteArray, QByteArray>> &extraHeaders);
    bool answered() const { return m_answered; }

private:
    QTcpSocket *m_socket;
    bool m_answered = false;
};

// A deliberately small HTTP/1.1 server on QTcpServer: Content-Length request bodies, keep-alive,
// and chunked streams, which is all QNetworkAccessManager needs from the fake backend.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponder &)>;

    explicit HttpServer(Handler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    bool isListening() const;
    // Stops listening and drops every open connection, streams included.
    void close();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    Handler m_handler;
    QTcpServer *m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};

QByteArray httpReasonPhrase(int status);

} // namespace hourlune::test
