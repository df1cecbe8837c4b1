#pragma once

#include "support/fixtures.h"

#include <QHash>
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
            const auto own = byPath.constFind(request.url().path());
            const QByteArray &bytes = own != byPath.cend() ? own->first : body;
            const int code = own != byPath.cend() ? own->second : status;
            return QHttpServerResponse(QByteArrayLiteral("application/json; charset=UTF-8"), bytes,
                                       QHttpServerResponse::StatusCode(code));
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
    // An answer for one path only ("/maps/api/timezone/json"); the others keep `body`.
    void servePath(const QString &path, const QString &fixture, int httpStatus = 200) {
        byPath.insert(path, {readFixture(QStringLiteral("google/") + fixture), httpStatus});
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
    QHash<QString, QPair<QByteArray, int>> byPath;
};

} // namespace hourlune::test
