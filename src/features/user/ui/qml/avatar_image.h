#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace hourlune {

// A picture from the network drawn into a circle. It loads over the QML engine's network access
// (the app's), which gets a disk cache on first use, and prefers the cached copy: avatar file
// names change with their content, so a cached copy is never stale and shows at once on the
// next start and offline.
class AvatarImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    // Larger answers are not pictures we want to decode.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    explicit AvatarImage(QQuickItem *parent = nullptr);
    ~AvatarImage() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;
    void componentComplete() override;

    // The folder of the disk cache (under the user's cache location).
    static QString cacheDirectory();

    // Pictures are fetched only from the backend's file API over http(s): an address anywhere
    // else (another host or port, file:, qrc:, data:, ...) shows the placeholder, and redirects
    // are not followed. The build's backend address unless set (tests point it at a fake).
    static void setTrustedBase(const QString &baseUrl);
    static QString trustedBase();
    static bool isTrusted(const QUrl &url);

Q_SIGNALS:
    void sourceChanged();
    void statusChanged();

private:
    void load();
    void setStatus(Status status);
    QNetworkAccessManager *network();

    QString m_source;
    Status m_status = Null;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};

} // namespace hourlune
