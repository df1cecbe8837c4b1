/*
 * Fetches one picture over HTTP and paints it cropped to an ellipse. A changed source or the end
 * of QML construction leads to load(), which drops the running request, checks the address against
 * the trusted base and sends a new request through the engine's network manager. The reply's
 * handlers collect the bytes under a size limit, and the finished handler decodes them and settles
 * the status as Ready or Error. m_reply names the request whose answer counts. The trusted base is
 * one static string shared by all instances, so a change to it affects later loads and not
 * requests already sent.
 */
#include "avatar_image.h"

#include "features/config/backend_address.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace hourlune {

AvatarImage::AvatarImage(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

AvatarImage::~AvatarImage() {
    // The reply is not a child of this item, so destroying the item would not stop the download by
    // itself.
    if (m_reply)
        m_reply->abort();
}

QString AvatarImage::cacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/avatars");
}

namespace {

// Gives a reference, so setTrustedBase() can overwrite the value. The initialiser runs once, on
// the first call from anywhere, even when that call comes from the setter.
QString &trustedBaseUrl() {
    // The server the friends features talk to, read once the environment file is loaded.
    static QString base = [] {
        const BackendAddress address = backendAddress();
        // An unusable address becomes an empty base, and isTrusted() refuses every URL while the
        // base has no host.
        return address.usable() ? address.url : QString();
    }();
    return base;
}

} // namespace

void AvatarImage::setTrustedBase(const QString &baseUrl) {
    trustedBaseUrl() = baseUrl;
}

QString AvatarImage::trustedBase() {
    return trustedBaseUrl();
}

bool AvatarImage::isTrusted(const QUrl &url) {
    const QUrl base(trustedBaseUrl());
    const QString scheme = url.scheme();
    if (!url.isValid() || !base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // Ports are compared with the scheme's default filled in, so an https address without a port
    // matches a base that spells out 443. A URL carrying a user name or password is refused even
    // on the right host.
    if (scheme != base.scheme() || url.host() != base.host() ||
        url.port(scheme == QLatin1String("https") ? 443 : 80) !=
            base.port(base.scheme() == QLatin1String("https") ? 443 : 80) ||
        !url.userInfo().isEmpty())
        return false;
    // Only the file API under the base path; ".." segments are already resolved by QUrl.
    QString prefix = base.path();
    // Trailing slashes go first so that the joined prefix has no double slash: a base path of
    // "/pb/" gives "/pb/api/files/", and an empty one gives "/api/files/".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    prefix += QStringLiteral("/api/files/");
    // The second test refuses paths that change when dot segments are resolved: "/api/files/../x"
    // passes the prefix test but normalises to "/api/x".
    return url.path(QUrl::FullyEncoded).startsWith(prefix) &&
           url.adjusted(QUrl::NormalizePathSegments).path() == url.path();
}

void AvatarImage::setSource(const QString &source) {
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // During QML construction the load waits for componentComplete(), so the initial property
    // values cause one request.
    if (isComponentComplete())
        load();
}

void AvatarImage::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void AvatarImage::setStatus(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QNetworkAccessManager *AvatarImage::network() {
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    QNetworkAccessManager *nam = engine->networkAccessManager();
    // The manager is shared through the engine, so the cache is installed by the first item that
    // finds none. setCache() hands its ownership to the manager.
    if (nam && !nam->cache()) {
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(cacheDirectory());
        cache->setMaximumCacheSize(20 * 1024 * 1024);
        nam->setCache(cache);
    }
    return nam;
}

void AvatarImage::load() {
    if (m_reply) {
        // Disconnecting must come before abort(), which emits finished() synchronously: the old
        // request's handler would otherwise report Error in the middle of starting the new one.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Cleared before the new address is judged, so the previous picture does not remain on screen
    // while loading or after a failure.
    m_image = QImage();
    update();
    const QUrl url(m_source);
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QNetworkAccessManager *nam = isTrusted(url) ? network() : nullptr;
    if (!nam) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(30000);
    // A redirect could lead anywhere: the answer must come from the backend itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam->get(request);
    m_reply = reply;
    // Someone else's picture may be huge: refused by its announced length before any of it
    // comes, and else cut off at the limit. A small read buffer bounds what the network thread
    // takes in ahead of us.
    reply->setReadBufferSize(256 * 1024);
    auto body = std::make_shared<QByteArray>();
    const auto announcedTooLarge = [reply] {
        // A reply without a length header is not refused here; the running total in the readyRead
        // handler catches it instead.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() && length.toLongLong() > kMaxBytes;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, announcedTooLarge] {
        if (announcedTooLarge())
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, announcedTooLarge] {
        // Waiting bytes are counted before they are read. With 4,190,000 bytes collected and
        // 10,000 waiting, the sum of 4,200,000 exceeds the limit of 4,194,304 and the request is
        // aborted, which ends in the finished handler as an error.
        if (announcedTooLarge() || body->size() + reply->bytesAvailable() > kMaxBytes) {
            reply->abort();
            return;
        }
        body->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
        reply->deleteLater();
        // An answer to a request that is no longer current must not touch the picture or status.
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        QImage image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The status range matters besides the error code: with manual redirects a 302 can finish
        // without an error, yet it carries no picture.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            body->append(reply->readAll());
            if (body->size() <= kMaxBytes)
                image.loadFromData(*body);
        }
        // Network errors, refused statuses, oversized bodies and undecodable data all arrive here
        // as a null image.
        if (image.isNull()) {
            setStatus(Error);
            return;
        }
        m_image = std::move(image);
        setStatus(Ready);
        update();
    });
}

void AvatarImage::paint(QPainter *painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF target(0, 0, width(), height());
    // Cover the circle: scale the shorter side to fit and crop the rest around the centre.
    const QSizeF imageSize = m_image.size();
    // The larger ratio fills both sides. A 400x200 image in a 100x100 item gives max(0.25, 0.5) =
    // 0.5, so a 200x200 source square is taken, starting at x = 100, y = 0.
    const qreal scale =
        qMax(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF sourceSize(target.width() / scale, target.height() / scale);
    const QRectF source(QPointF((imageSize.width() - sourceSize.width()) / 2,
                                (imageSize.height() - sourceSize.height()) / 2),
                        sourceSize);
    QPainterPath circle;
    circle.addEllipse(target);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    painter->drawImage(target, m_image, source);
}

} // namespace hourlune
