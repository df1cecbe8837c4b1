/*
 * Serves HTTP/1.1 on Qt's event loop: bytes arriving on a socket are buffered, cut into requests
 * and passed to a single handler callback together with a responder for that socket. The handler
 * must answer before it returns, with a full response, a chunked stream or a deferral; otherwise a
 * 500 is sent for it. Streaming and deferring set a property on the socket, and the read loop
 * checks it to stop parsing requests there. Leftover bytes are also kept as a socket property, so
 * per-connection state disappears with the socket.
 */
#include "http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace hourlune::test {

namespace {

// Applies only while the blank line that ends the headers has not been found; a larger buffer then
// aborts the connection.
constexpr int kMaxHeaderBytes = 64 * 1024;
const char *const kBufferProperty = "_hourlune_buffer";
const char *const kStreamingProperty = "_hourlune_streaming";

} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray httpReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

HttpStream::HttpStream(QTcpSocket *socket)
    : m_socket(socket) {}

bool HttpStream::isOpen() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpStream::write(const QByteArray &data) {
    // Empty data must not be framed: a chunk of size 0 is the end marker of a chunked body.
    if (!isOpen() || data.isEmpty())
        return;
    // The chunk size is in hexadecimal, so 26 bytes of data are sent as "1a", CRLF, the data,
    // CRLF.
    m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    m_socket->flush();
}

void HttpStream::close() {
    if (!isOpen())
        return;
    m_socket->write("0\r\n\r\n");
    m_socket->flush();
    // Closes only after pending bytes are written, so the end marker is not cut off.
    m_socket->disconnectFromHost();
}

namespace {

// A whole answer: status line, headers (no body and no length for 204), then the body.
QByteArray answer(int status, const QByteArray &body, const QByteArray &contentType,
                  const QList<QPair<QByteArray, QByteArray>> &extraHeaders,
                  const QByteArray &connection) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status) + "\r\n";
    if (status != 204 && !contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    for (const auto &[name, value] : extraHeaders)
        out += name + ": " + value + "\r\n";
    if (status != 204)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: " + connection + "\r\n\r\n";
    if (status != 204)
        out += body;
    return out;
}

} // namespace

void HttpResponder::respond(int status, const QByteArray &body, const QByteArray &contentType,
                            const QList<QPair<QByteArray, QByteArray>> &extraHeaders) {
    // The first answer wins; a second one would be read by the client as the reply to its next
    // request.
    if (m_answered)
        return;
    m_answered = true;
    m_socket->write(answer(status, body, contentType, extraHeaders, "keep-alive"));
    m_socket->flush();
}

QPointer<QTcpSocket> HttpResponder::defer() {
    m_answered = true;
    // Shares the flag used by streams, so the read loop parses no further request that could be
    // answered ahead of this one.
    m_socket->setProperty(kStreamingProperty, true);
    return m_socket;
}

void HttpResponder::answerLater(const QPointer<QTcpSocket> &socket, int status,
                                const QByteArray &body, const QByteArray &contentType,
                                const QList<QPair<QByteArray, QByteArray>> &extraHeaders) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Announces "close" because the flag set by defer() is never cleared, so this connection could
    // not serve another request.
    socket->write(answer(status, body, contentType, extraHeaders, "close"));
    socket->flush();
    socket->disconnectFromHost();
}

HttpStream *HttpResponder::startStream(const QList<QPair<QByteArray, QByteArray>> &headers) {
    m_answered = true;
    QByteArray out = "HTTP/1.1 200 OK\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Transfer-Encoding: chunked\r\n\r\n";
    m_socket->setProperty(kStreamingProperty, true);
    m_socket->write(out);
    m_socket->flush();
    // The caller owns the returned object. Deleting it leaves the connection open; only its
    // close() ends the body.
    return new HttpStream(m_socket);
}

HttpServer::HttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() {
    close();
}

bool HttpServer::listen(const QHostAddress &address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const {
    return m_server->serverPort();
}

bool HttpServer::isListening() const {
    return m_server->isListening();
}

void HttpServer::close() {
    m_server->close();
    // Empties the member before aborting, since abort() can emit signals while the loop runs.
    // Sockets already deleted show up as null pointers.
    const auto sockets = std::exchange(m_sockets, {});
    for (const auto &socket : sockets) {
        if (!socket)
            continue;
        socket->abort();
        socket->deleteLater();
    }
}

void HttpServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket) {
    // Reads before the streaming check so that ignored input does not pile up in the socket.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // A streaming connection only talks one way; anything more from the client is ignored.
    if (socket->property(kStreamingProperty).toBool())
        return;
    // Each pass handles one request, so several that arrived together are answered in order.
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buffer.size() > kMaxHeaderBytes)
                socket->abort();
            break;
        }
        // Splitting on LF leaves a CR at the end of each line, which the trimming below removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            HttpResponder(socket).respond(400,
                                          R"({"status":400,"message":"Bad request.","data":{}})");
            socket->disconnectFromHost();
            return;
        }
        HttpRequest request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (request.header("Transfer-Encoding").contains("chunked")) {
            // Not needed by the clients under test; say so instead of misreading the body.
            HttpResponder(socket).respond(
                411,
                R"({"status":411,"message":"Chunked request bodies are not supported.","data":{}})");
            socket->disconnectFromHost();
            return;
        }
        // A missing header converts to 0, meaning no body.
        const qsizetype length = request.header("Content-Length").toLongLong();
        // Skips the four bytes of the blank-line marker: with headerEnd 120 and length 10, the
        // body starts at 124 and 134 bytes are needed.
        const qsizetype bodyStart = headerEnd + 4;
        // Nothing has been removed from the buffer yet, so the headers are parsed again when more
        // data arrives.
        if (buffer.size() < bodyStart + length)
            break; // wait for the rest of the body
        request.body = buffer.mid(bodyStart, length);
        buffer.remove(0, bodyStart + length);

        const qsizetype question = request.target.indexOf('?');
        // Splits at the '?' before decoding, so an encoded one stays in the path: "/a%3Fb?x=1"
        // gives path "/a?b" and query "x=1".
        const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
        request.path = QUrl::fromPercentEncoding(rawPath);

        HttpResponder responder(socket);
        m_handler(request, responder);
        if (!responder.answered())
            responder.respond(500, R"({"status":500,"message":"No response.","data":{}})");
        // Checked after the handler, which may just have started a stream or deferred; requests
        // already buffered behind this one are dropped.
        if (socket->property(kStreamingProperty).toBool()) {
            buffer.clear();
            break;
        }
    }
    // Stores the unfinished remainder for the next call, which puts it in front of the new bytes.
    socket->setProperty(kBufferProperty, buffer);
}

} // namespace hourlune::test
