/*
 * Serves one redirect to a target address from a short-lived HTTP server on the loopback
 * interface. The constructor picks a random path and a free port; each accepted socket then
 * collects its request until the header block is complete. The target is given out only when the
 * path matches and the kernel's connection table shows the current user at the other end. That
 * success closes the server, as do close() and the lifetime timer, while refused requests leave it
 * listening.
 */
#include "features/user/data/client/browser_handoff.h"

#include "features/diagnostics/log.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <unistd.h>

namespace hourlune {

namespace {

constexpr qsizetype kMaxRequestBytes = 8 * 1024;
constexpr int kMaxConnections = 16;
constexpr std::chrono::seconds kRequestTimeout{10};

// "0100007F:1F90" -> address 0x7F000001 (the kernel writes it in host byte order) and port.
bool parseEndpoint(const QByteArray &text, quint32 &address, quint16 &port) {
    // Eight hex digits, a colon and four more make 13 characters; longer IPv6 entries fail here.
    // The port, unlike the address, is written in plain order, so "1F90" is 8080.
    const int colon = text.indexOf(':');
    if (colon != 8 || text.size() != 13)
        return false;
    bool okAddress = false;
    bool okPort = false;
    const quint32 raw = text.left(8).toUInt(&okAddress, 16);
    port = static_cast<quint16>(text.mid(9).toUInt(&okPort, 16));
    if (!okAddress || !okPort)
        return false;
    // Written as the in-memory bytes of the network-order value read as a host integer (Linux on
    // little-endian machines): 127.0.0.1 reads "0100007F".
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(raw & 0xff), static_cast<unsigned char>((raw >> 8) & 0xff),
        static_cast<unsigned char>((raw >> 16) & 0xff), static_cast<unsigned char>(raw >> 24)};
    // For "0100007F" raw is 0x0100007F, so bytes holds 7F, 00, 00, 01 and the result is
    // 0x7F000001.
    address = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
              quint32(bytes[3]);
    return true;
}

} // namespace

// A loopback connection appears twice in the table, once from each end. Only the row whose local
// port is the peer's belongs to the client: with peer port 50000 and server port 8080 it reads
// "0100007F:C350 0100007F:1F90". The mirrored row would give the owner of this process instead.
std::optional<uid_t> loopbackPeerUid(const QByteArray &procNetTcp, quint16 peerPort,
                                     quint16 serverPort) {
    constexpr quint32 kLoopback = 0x7F000001;
    const QList<QByteArray> lines = procNetTcp.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid ...
        if (fields.size() < 8)
            continue;
        quint32 localAddress = 0, remoteAddress = 0;
        quint16 localPort = 0, remotePort = 0;
        if (!parseEndpoint(fields[1], localAddress, localPort) ||
            !parseEndpoint(fields[2], remoteAddress, remotePort))
            continue;
        if (localAddress != kLoopback || remoteAddress != kLoopback || localPort != peerPort ||
            remotePort != serverPort)
            continue;
        bool ok = false;
        const uint uid = fields[7].toUInt(&ok);
        if (ok)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

BrowserHandoff::BrowserHandoff(QUrl target, std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_server(new QTcpServer(this)) {
    // 32 bytes from the system's generator become 43 URL-safe characters, so the path needs no
    // escaping in the address or in the comparison with the request line.
    std::array<quint32, 8> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    m_path = '/' + QByteArray(reinterpret_cast<const char *>(random.data()),
                              qsizetype(random.size() * sizeof(quint32)))
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    m_server->setMaxPendingConnections(kMaxConnections);
    connect(m_server, &QTcpServer::newConnection, this, &BrowserHandoff::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        Log::instance().warning(
            QStringLiteral("Could not listen on 127.0.0.1 for the sign-in page: %1")
                .arg(m_server->errorString()));
        return;
    }
    m_address = QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                         .arg(m_server->serverPort())
                         .arg(QString::fromLatin1(m_path)));
    QTimer::singleShot(lifetime, this, &BrowserHandoff::close);
}

BrowserHandoff::~BrowserHandoff() = default;

bool BrowserHandoff::isOpen() const {
    return m_server->isListening();
}

void BrowserHandoff::close() {
    // A second call does nothing: the lifetime timer may still fire after a hand-over, and
    // closed() must not be emitted twice.
    if (!m_server->isListening())
        return;
    m_server->close();
    m_address.clear();
    Q_EMIT closed();
}

void BrowserHandoff::onConnection() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Its own owner: an answer still being written outlives the handoff closing.
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Limits the whole exchange, not the pause between reads. The abort also leads to
        // disconnected(), which frees a socket that no longer has a parent.
        QTimer::singleShot(kRequestTimeout, socket, [socket] { socket->abort(); });
    }
}

void BrowserHandoff::answer(QTcpSocket *socket, const QByteArray &status,
                            const QByteArray &headers) {
    // Extra headers must each end in a line break, because the blank line that closes the block is
    // added here. disconnectFromHost() lets the written bytes go out before it closes.
    socket->write("HTTP/1.1 " + status +
                  "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
                  "Content-Length: 0\r\nConnection: close\r\n" +
                  headers + "\r\n");
    socket->disconnectFromHost();
}

void BrowserHandoff::onReadable(QTcpSocket *socket) {
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A request can arrive in several pieces, so the part read so far stays on the socket as a
    // property until the blank line comes.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > kMaxRequestBytes) {
        socket->setProperty("answered", true);
        return answer(socket, "431 Request Header Fields Too Large");
    }
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    if (!m_server->isListening() || line.size() != 3 || line[0] != "GET" || line[1] != m_path)
        return answer(socket, "404 Not Found");
    // Only this user's browser: the kernel says who owns the other end of the connection.
    QFile table(QStringLiteral("/proc/net/tcp"));
    // An unreadable table or a missing row leaves this empty, which is refused like a foreign uid.
    std::optional<uid_t> owner;
    if (socket->peerAddress() == QHostAddress(QHostAddress::LocalHost) &&
        table.open(QIODevice::ReadOnly))
        owner = loopbackPeerUid(table.readAll(), socket->peerPort(), m_server->serverPort());
    if (!owner || *owner != getuid()) {
        Log::instance().warning(
            QStringLiteral("The sign-in page was asked for by another user's program; refused"));
        return answer(socket, "403 Forbidden");
    }
    answer(socket, "303 See Other",
           "Location: " + m_target.toString(QUrl::FullyEncoded).toLatin1() + "\r\n");
    // Closed only now, because the lookup above needed the port of the listening server. Receivers
    // see closed() before handedOver().
    close();
    Q_EMIT handedOver();
}

} // namespace hourlune
