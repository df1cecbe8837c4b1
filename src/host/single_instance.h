#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace hourlune {

// One Hourlune per user. The first start holds a lock file and listens on a local socket beside
// it (both in the user's runtime directory); a later start sends its request over the socket
// and exits. A crash leaves the lock and the socket behind: the lock names a dead process, so it
// is taken over, and the leftover socket is replaced.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Request { Start, Show, Toggle };

    // `directory` holds the lock and the socket; empty means the user's runtime directory.
    explicit SingleInstance(QString directory = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance (it listens from here on). False when
    // another instance runs; `forward` then hands `request` to it.
    bool claim();
    // Sends `request` to the running instance and waits for its answer. False when it did not
    // answer within `timeoutMs`.
    bool forward(Request request, int timeoutMs = 3000) const;

    QString socketPath() const;
    QString lockPath() const;

    static QByteArray encode(Request request);
    static std::optional<Request> decode(const QByteArray &line);

Q_SIGNALS:
    void requested(hourlune::SingleInstance::Request request);

private:
    void _onNewConnection();

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace hourlune
