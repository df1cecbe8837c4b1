/*
 * Carries method calls between two sides of one process as CBOR bytes, through a registry of named
 * handlers. MethodChannel::invokeMethod encodes the call, awaits BinaryMessenger::send and decodes
 * the answer into a value or an exception; the wrapper installed by setMethodCallHandler does the
 * reverse around the handler. An empty answer stands for both a channel without a handler and a
 * method not implemented, and ends as MissingPluginException. The registry has no lock, so
 * installing handlers and sending belong on one thread.
 */
#include "features/settings/launch_at_startup/method_channel.h"

#include <QCborArray>
#include <QHash>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace hourlune {

namespace {

// A local static is built on first use, so a handler can be registered even during static
// initialisation elsewhere.
QHash<QString, BinaryMessageHandler> &handlers() {
    static QHash<QString, BinaryMessageHandler> registry;
    return registry;
}

constexpr qint64 kSuccess = 0;
constexpr qint64 kError = 1;

} // namespace

// The base class is initialised before m_code, so the text is built while code still holds its
// value; only then is it moved.
PlatformException::PlatformException(QString code, const QString &message)
    : Failure(QStringLiteral("PlatformException(%1, %2)").arg(code, message))
    , m_code(std::move(code)) {}

namespace StandardMethodCodec {

QByteArray encodeMethodCall(const MethodCall &call) {
    return QCborArray{call.method, call.arguments}.toCborValue().toCbor();
}

std::optional<MethodCall> decodeMethodCall(const QByteArray &message) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(message, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    // The arguments may be of any CBOR kind, but their place must be there: [method] alone is
    // rejected.
    if (array.size() != 2 || !array.at(0).isString())
        return std::nullopt;
    return MethodCall{array.at(0).toString(), array.at(1)};
}

QByteArray encodeResult(const MethodResult &result) {
    switch (result.kind) {
    case MethodResult::Kind::Success:
        return QCborArray{kSuccess, result.value}.toCborValue().toCbor();
    case MethodResult::Kind::Error:
        return QCborArray{kError, result.errorCode, result.errorMessage}.toCborValue().toCbor();
    case MethodResult::Kind::NotImplemented:
        break;
    }
    // No bytes at all cannot be confused with an encoded answer, since even an empty CBOR array
    // takes one byte.
    return {};
}

QCborValue decodeEnvelope(const QByteArray &envelope, const QString &method) {
    if (envelope.isEmpty())
        throw MissingPluginException(
            QStringLiteral("No implementation found for method %1").arg(method));
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(envelope, &error);
    // toArray() gives an empty array for a value of another kind, so the isEmpty() test below also
    // catches a bare text or number.
    const QCborArray array = value.toArray();
    if (error.error != QCborError::NoError || array.isEmpty())
        throw Failure(QStringLiteral("Malformed answer to %1").arg(method));
    // The default of -1 matches neither code; with the usual default of 0, an answer whose first
    // element is a text would read as success. [0, true] returns true, while [0] alone falls
    // through to the malformed case.
    if (array.at(0).toInteger(-1) == kSuccess && array.size() == 2)
        return array.at(1);
    if (array.at(0).toInteger(-1) == kError && array.size() == 3)
        throw PlatformException(array.at(1).toString(), array.at(2).toString());
    throw Failure(QStringLiteral("Malformed answer to %1").arg(method));
}

} // namespace StandardMethodCodec

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler) {
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) {
    return handlers().contains(channel);
}

// Channel and message are taken by value because the coroutine still needs them after it has been
// suspended, when the caller's own variables may be gone.
QCoro::Task<QByteArray> BinaryMessenger::send(QString channel, QByteArray message) {
    QTimer turn;
    turn.setSingleShot(true);
    // A zero timer fires once control is back in the event loop, so the handler does not run
    // inside the caller's stack. Without a running loop the call stays pending.
    turn.start(0);
    co_await turn;
    // Looked up at delivery: the handler may have changed since the call was made.
    const auto handler = handlers().value(channel);
    // value() gives an empty function for an unknown channel. It is also a copy, so a handler may
    // replace or remove its own registration while it runs.
    if (!handler)
        co_return QByteArray();
    co_return handler(message);
}

QCoro::Task<QCborValue> MethodChannel::invokeMethod(QString method, QCborValue arguments) const {
    // method is copied rather than moved, since decodeEnvelope names it in its errors after the
    // await. From there on the coroutine uses its own variables and no member of the channel.
    const MethodCall call{method, arguments};
    QByteArray message = StandardMethodCodec::encodeMethodCall(call);
    QString channel = m_name;
    auto send = BinaryMessenger::send(std::move(channel), std::move(message));
    const QByteArray answer = co_await std::move(send);
    co_return StandardMethodCodec::decodeEnvelope(answer, method);
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    // Wrapping an empty handler would register a callable that throws when called, and
    // hasMessageHandler would report true, so this case removes the registration instead.
    if (!handler) {
        BinaryMessenger::setMessageHandler(m_name, {});
        return;
    }
    // The wrapper owns the handler, so the registration outlives this MethodChannel object; a
    // second channel of the same name replaces it.
    BinaryMessenger::setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray &message) -> QByteArray {
            const auto call = StandardMethodCodec::decodeMethodCall(message);
            if (!call)
                return StandardMethodCodec::encodeResult(
                    MethodResult::error(QStringLiteral("bad-call"),
                                        QStringLiteral("The message is not a method call")));
            return StandardMethodCodec::encodeResult(handler(*call));
        });
}

} // namespace hourlune
