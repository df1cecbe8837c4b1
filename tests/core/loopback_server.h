/*
 * Plays the remote service for client tests, on a local port, so the code under test speaks HTTP
 * to it. No route is registered, so the missing handler gets the requests: it records one, then
 * takes the answer from `answerFor` if that is set, else from `answer`. It is called from the Qt
 * event loop, so a test has to run that loop, for instance with QSignalSpy::wait, before it reads
 * `requests`.
 */
#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QUrl>
#include <functional>

namespace hourlune::test {

// A loopback HTTP server that records every request and answers with a canned response:
// either set directly, or a raw HTTP answer as stored in the fixtures (status line, headers,
// blank line, body).
class LoopbackServer {
public:
    struct Request {
        QByteArray method;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
    };

    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // "HTTP/1.1 404 Not Found" gives status 404, the second word of the first line. Without a
        // blank line the whole text counts as head and the body stays empty; a head without a
        // numeric second word gives status 0.
        static Answer fromRaw(const QByteArray &raw) {
            Answer answer;
            const qsizetype split = raw.indexOf("\r\n\r\n");
            const QByteArray head = raw.left(split);
            answer.body = split >= 0 ? raw.mid(split + 4) : QByteArray();
            const QList<QByteArray> lines = head.split('\n');
            answer.status = lines.value(0).split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // The split is at '\n', so trimming also takes off the '\r' left at the end.
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
            return answer;
        }
    };

    LoopbackServer() {
        m_server.setMissingHandler(
            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                Request recorded;
                recorded.url = request.url();
                recorded.headers = request.headers();
                recorded.body = request.body();
                switch (request.method()) {
                case QHttpServerRequest::Method::Get:
                    recorded.method = "GET";
                    break;
                case QHttpServerRequest::Method::Post:
                    recorded.method = "POST";
                    break;
                default:
                    recorded.method = "OTHER";
                }
                // Recorded before the answer is chosen, so `answerFor` can already count this
                // request.
                requests.append(recorded);
                const Answer answer = answerFor ? answerFor(recorded) : this->answer;
                // The type goes in through the constructor; the loop after it leaves Content-Type
                // out, so it is not sent twice.
                QByteArray type = "application/json";
                for (const auto &[key, value] : answer.headers) {
                    if (key.compare("Content-Type", Qt::CaseInsensitive) == 0)
                        type = value;
                }
                QHttpServerResponse response(
                    type, answer.body, static_cast<QHttpServerResponse::StatusCode>(answer.status));
                for (const auto &[key, value] : answer.headers) {
                    if (key.compare("Content-Type", Qt::CaseInsensitive) != 0)
                        response.addHeader(key, value);
                }
                response.write(std::move(responder));
            });
        // Port 0 lets the system pick a free port.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QList<Request> requests;
    Answer answer;
    std::function<Answer(const Request &)> answerFor;

private:
    // Declared after the members its handler uses, so it is destroyed before them.
    QHttpServer m_server;
    quint16 m_port = 0;
};

} // namespace hourlune::test
