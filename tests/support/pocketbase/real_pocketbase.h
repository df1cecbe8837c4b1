#pragma once

// The project's real friends server (backend/, built by CMake) for the friends tests: started on
// loopback with a fresh data folder, Google's OAuth2 endpoints a loopback stand-in that signs the
// "browser" in as setBrowserUser() says, and the records set up and read back as a superuser.
// Its surface follows FakePocketBase where they overlap, so a test runs on either; the requests
// are recorded as the app sends them (every device uses nam()).

#include "fake_pocketbase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace hourlune::test {

class HttpServer;

// Remembers every request made through it, body included.
class RecordingNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    QList<ReceivedRequest> requests;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

class RealPocketBase : public QObject {
    Q_OBJECT
public:
    explicit RealPocketBase(QObject *parent = nullptr);
    ~RealPocketBase() override;

    // Starts the server (again, on the same data folder after stop()); port 0 picks one.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }
    QString baseUrlText() const;
    QNetworkAccessManager *nam() { return &m_nam; }

    // The account the next sign-in page signs in as.
    void setBrowserUser(const FakeUser &user) { m_browserUser = user; }
    // A user made by the operator (no sign-in); returns its id.
    QString addUser(const FakeUser &user);
    QString addFriendRequest(const QString &from, const QString &to,
                             const QString &status = QStringLiteral("requested"));
    void patchRecord(const QString &collection, const QString &id, const QJsonObject &fields);
    QJsonObject record(const QString &collection, const QString &id);
    QList<QJsonObject> records(const QString &collection);
    std::optional<QString> userIdByEmail(const QString &email);

    QList<ReceivedRequest> requests() const { return m_nam.requests; }
    QList<ReceivedRequest> requests(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_nam.requests.clear(); }

private:
    // One call as the superuser; the reply's JSON (null on failure, with a warning).
    QJsonValue call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    int *status = nullptr);
    void onGoogle(const struct HttpRequest &request, class HttpResponder &responder);

    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
    QString m_superToken;
    QNetworkAccessManager m_admin;
    RecordingNetworkAccessManager m_nam;
    std::unique_ptr<HttpServer> m_google;
    FakeUser m_browserUser;
    struct Grant {
        FakeUser user;
        QByteArray challenge;
        QString redirect;
    };
    QHash<QString, Grant> m_codes;
    QHash<QString, FakeUser> m_tokens;
    int m_serial = 0;
};

} // namespace hourlune::test
