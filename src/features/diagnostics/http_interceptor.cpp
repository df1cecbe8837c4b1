/*
 * Lets interceptors watch the requests that pass through the manager and their outcome. onRequest
 * runs before the request is handed to Qt; onResponse or onError runs when the reply finishes.
 */
#include "features/diagnostics/http_interceptor.h"

#include <QPointer>

namespace hourlune {

namespace {
QByteArray methodName(QNetworkAccessManager::Operation op, const QNetworkRequest &request) {
    switch (op) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    case QNetworkAccessManager::CustomOperation:
        // Qt keeps a custom verb, such as PATCH, in this attribute rather than in the operation.
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    case QNetworkAccessManager::UnknownOperation:
        break;
    }
    return "UNKNOWN";
}
} // namespace

QNetworkReply *NetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData) {
    const QByteArray method = methodName(op, request);
    for (HttpInterceptor *interceptor : m_interceptors)
        interceptor->onRequest(method, request);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (m_interceptors.empty())
        return reply;
    // peek() on finished reads the body without taking it from the caller.
    const auto interceptors = m_interceptors;
    // Connected before the caller gets the reply, so this runs ahead of the caller's own finished
    // slot, which may read the body. The captured copy fixes the interceptors for this request;
    // one added later does not see its reply.
    connect(reply, &QNetworkReply::finished, this, [reply, method, interceptors] {
        const QByteArray body = reply->peek(reply->bytesAvailable());
        for (HttpInterceptor *interceptor : interceptors) {
            if (reply->error() == QNetworkReply::NoError)
                interceptor->onResponse(method, reply, body);
            else
                interceptor->onError(method, reply, body);
        }
    });
    return reply;
}

} // namespace hourlune
