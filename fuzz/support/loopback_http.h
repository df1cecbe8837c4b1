/*
 * Serves canned HTTP answers on the loopback address, driven by the Qt event loop. Each accepted
 * socket feeds onRead, which collects bytes per socket until the request's header block is
 * complete and then sends the answer at the front of the queue. Answers go out in the order
 * requests are completed, whatever path was asked for, so a caller queues them in the order it
 * will need them.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <deque>

namespace hourlune::fuzz {

// A loopback HTTP server that answers each request with the next queued answer, then closes
// the connection. Requests are taken as they come: a GET has no body to wait for.
class LoopbackHttp {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    LoopbackHttp() {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the loop drains them.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { onRead(socket); });
            }
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    void queue(Answer answer) { m_answers.push_back(std::move(answer)); }
    void clear() { m_answers.clear(); }

private:
    void onRead(QTcpSocket *socket) {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // `request` refers into this entry and must not be used after the removal.
        m_pending.remove(socket);
        Answer answer;
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        } else {
            answer.status = 503;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        head += "Content-Type: application/json; charset=UTF-8\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::deque<Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace hourlune::fuzz
