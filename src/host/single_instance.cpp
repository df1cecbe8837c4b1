#include "host/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace hourlune {

namespace {
constexpr qsizetype kMaxRequestLength = 64;
// A client that connects and says nothing is dropped after this.
constexpr int kClientTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(QString directory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory)) {
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Only this user may talk to the instance.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::_onNewConnection);
}

SingleInstance::~SingleInstance() {
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::socketPath() const {
    return QDir(m_directory).filePath(QStringLiteral("hourlune.socket"));
}

QString SingleInstance::lockPath() const {
    return QDir(m_directory).filePath(QStringLiteral("hourlune.lock"));
}

QByteArray SingleInstance::encode(Request request) {
    switch (request) {
    case Request::Start:
        return "start\n";
    case Request::Show:
        return "show\n";
    case Request::Toggle:
        return "toggle\n";
    }
    return {};
}

std::optional<SingleInstance::Request> SingleInstance::decode(const QByteArray &line) {
    const QByteArray word = line.trimmed();
    if (word == "start")
        return Request::Start;
    if (word == "show")
        return Request::Show;
    if (word == "toggle")
        return Request::Toggle;
    return std::nullopt;
}

bool SingleInstance::claim() {
    QDir().mkpath(m_directory);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead owner makes the lock stale, however long an instance has been running.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // We own the lock, so a socket file still there was left by a crash.
    QLocalServer::removeServer(socketPath());
    if (!m_server.listen(socketPath())) {
        // Still the one instance; later starts will find no answer and say so.
        qWarning("Hourlune cannot listen on %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server.errorString()));
    }
    return true;
}

bool SingleInstance::forward(Request request, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock a moment before it listens.
    while (true) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok");
}

void SingleInstance::_onNewConnection() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket's own timer goes with it: a request answered in time leaves nothing that
        // wakes the app later.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray pending = socket->peek(kMaxRequestLength + 1);
            const qsizetype end = pending.indexOf('\n');
            if (end < 0) {
                if (pending.size() > kMaxRequestLength)
                    socket->abort();
                return;
            }
            const std::optional<Request> request = decode(socket->read(end + 1));
            socket->write(request ? "ok\n" : "unknown request\n");
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                Q_EMIT requested(*request);
        });
    }
}

} // namespace hourlune
