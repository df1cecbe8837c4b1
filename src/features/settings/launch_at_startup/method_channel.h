#pragma once

#include "shared/errors/failure.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// One call across the library/host boundary.
struct MethodCall {
    QString method;
    QCborValue arguments;
};

// What a handler answers: a value, an error, or "not implemented".
struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QCborValue value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QCborValue value = {}) { return {Kind::Success, value, {}, {}}; }
    static MethodResult error(QString code, QString message = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {}; }
};

// The channel answered with an error.
class PlatformException : public Failure {
public:
    PlatformException(QString code, const QString &message);
    QString code() const { return m_code; }

private:
    QString m_code;
};

// Nobody on the other side implements the method (or the channel has no handler at all).
class MissingPluginException : public Failure {
public:
    using Failure::Failure;
};

// The standard codec, CBOR: a call is [method, arguments]; an answer is [0, value] on success,
// [1, code, message] on error, and empty when the method is not implemented.
namespace StandardMethodCodec {
QByteArray encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(const QByteArray &message);
QByteArray encodeResult(const MethodResult &result);
// The value of a success; throws PlatformException or MissingPluginException otherwise.
QCborValue decodeEnvelope(const QByteArray &envelope, const QString &method);
} // namespace StandardMethodCodec

using BinaryMessageHandler = std::function<QByteArray(const QByteArray &message)>;

// The process-wide registry of named channels. Only bytes cross it, so each side keeps its own
// copy of every message.
class BinaryMessenger {
public:
    // An empty handler removes the channel's handler.
    static void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    static bool hasMessageHandler(const QString &channel);
    // The answer arrives on a later turn of the event loop, as it would from another engine;
    // empty when no handler is installed.
    static QCoro::Task<QByteArray> send(QString channel, QByteArray message);
};

// A named channel carrying method calls in the standard codec.
class MethodChannel {
public:
    using Handler = std::function<MethodResult(const MethodCall &call)>;

    explicit MethodChannel(QString name)
        : m_name(std::move(name)) {}

    QString name() const { return m_name; }
    QCoro::Task<QCborValue> invokeMethod(QString method, QCborValue arguments = {}) const;
    void setMethodCallHandler(Handler handler) const;

private:
    QString m_name;
};

} // namespace hourlune
