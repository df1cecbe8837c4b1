#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <vector>

namespace hourlune {

// Sees the traffic of a NetworkAccessManager it is added to.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(const QByteArray &method, const QNetworkRequest &request) = 0;
    // Called once per reply when it has finished: a response (any HTTP status) or an error
    // (`reply->error() != NoError`). `body` is the whole body; the reply's own buffer is untouched.
    virtual void onResponse(const QByteArray &method, QNetworkReply *reply,
                            const QByteArray &body) = 0;
    virtual void onError(const QByteArray &method, QNetworkReply *reply,
                         const QByteArray &body) = 0;
};

// A QNetworkAccessManager with interceptors (Qt has none of its own).
class NetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Not owned; interceptors outlive the manager (httpLogger() lives for the run).
    void addInterceptor(HttpInterceptor *interceptor) { m_interceptors.push_back(interceptor); }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    std::vector<HttpInterceptor *> m_interceptors;
};

// The one logging interceptor of the run.
HttpInterceptor &httpLogger();

} // namespace hourlune
