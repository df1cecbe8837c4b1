#include "features/diagnostics/http_interceptor.h"
#include "features/diagnostics/log.h"

namespace hourlune {

namespace {
// Placeholder: the full texts and the key mask come with the diagnostics work.
class HttpLogger final : public HttpInterceptor {
public:
    void onRequest(const QByteArray &, const QNetworkRequest &) override {}
    void onResponse(const QByteArray &, QNetworkReply *, const QByteArray &) override {}
    void onError(const QByteArray &, QNetworkReply *, const QByteArray &) override {}
};
} // namespace

HttpInterceptor &httpLogger()
{
    static HttpLogger logger;
    return logger;
}

} // namespace hourlune
