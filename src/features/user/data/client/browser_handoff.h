#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>
#include <sys/types.h>

class QTcpServer;
class QTcpSocket;

namespace hourlune {

// Gives the browser an address without putting it on a command line, where every local user
// can read it (/proc/<pid>/cmdline of xdg-open and of the browser). The browser is sent to a
// one-time address on 127.0.0.1 instead; it answers a single time, with a redirect to the real
// address, and only to a connection owned by this user. Anyone else who reads the one-time
// address learns nothing: their request is refused and the address stays usable for ours.
class BrowserHandoff : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kLifetime{10};

    // Listens at once; `address()` is empty when it could not. Closes itself after `lifetime`.
    explicit BrowserHandoff(QUrl target, std::chrono::milliseconds lifetime = kLifetime,
                            QObject *parent = nullptr);
    ~BrowserHandoff() override;

    // http://127.0.0.1:<port>/<one-time path>; empty when it is not listening.
    QUrl address() const { return m_address; }
    bool isOpen() const;
    // Stops answering (the sign-in ended).
    void close();

Q_SIGNALS:
    // The redirect was given; nothing more is answered.
    void handedOver();
    void closed();

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &headers = {});

    QUrl m_target;
    QTcpServer *m_server = nullptr;
    QByteArray m_path;
    QUrl m_address;
};

// The owner (uid) of the local end of a loopback TCP connection from 127.0.0.1:`peerPort` to
// 127.0.0.1:`serverPort`, read from the kernel's table (the text of /proc/net/tcp).
std::optional<uid_t> loopbackPeerUid(const QByteArray &procNetTcp, quint16 peerPort,
                                     quint16 serverPort);

} // namespace hourlune
