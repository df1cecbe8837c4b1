#pragma once

#include "support/fixtures.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QUrl>

namespace hourlune::test {

// Google's two web services on loopback: answers every request with the body and status set
// last, and remembers what was asked.
class FakeGoogle {
public:
    FakeGoogle() {
        const auto answer = [this](const QHttpServerRequest &request) {
            requests.append(request.url());
            return QHttpServerResponse(QByteArrayLiteral("application/json; charset=UTF-8"), body,
                                       QHttpServerResponse::StatusCode(status));
        };
        server.route(QStringLiteral("/maps/api/geocode/json"), answer);
        server.route(QStringLiteral("/maps/api/timezone/json"), answer);
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    void serve(const QString &fixture, int httpStatus = 200) {
        body = readFixture(QStringLiteral("google/") + fixture);
        status = httpStatus;
    }
    void serveBytes(QByteArray bytes, int httpStatus = 200) {
        body = std::move(bytes);
        status = httpStatus;
    }
    // The last query as sent on the wire.
    QString lastQuery() const {
        return requests.isEmpty() ? QString() : requests.last().query(QUrl::FullyEncoded);
    }

    QHttpServer server;
    quint16 port = 0;
    QByteArray body;
    int status = 200;
    QList<QUrl> requests;
};

} // namespace hourlune::test
