/*
 * Talks to sway over its IPC socket to learn where a popover can go and to move a window there.
 * focusedArea() asks for workspaces, outputs and a bar's configuration, and areaFrom() reduces the
 * three JSON answers to one Area; place() sends a command that floats, sizes and moves the window.
 * Both go through ask(), which frames its request with message() and blocks until the answer is
 * complete or a wait times out. No connection or state is kept between calls.
 */
#include "host/sway_placement.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <cstring>

namespace hourlune::sway {

namespace {
constexpr char kMagic[] = "i3-ipc";
// Without the string's terminating zero, which is not sent: sizeof kMagic would give 7.
constexpr int kMagicSize = 6;
constexpr int kHeaderSize = kMagicSize + 8;
// Sway answers within a millisecond or two; a stuck one must not hold the popover for long.
constexpr int kTimeoutMs = 250;
enum Type : quint32 { RunCommand = 0, GetWorkspaces = 1, GetOutputs = 3, GetBarConfig = 6 };

// A missing or non-numeric field reads as 0, so an absent rectangle comes out empty and areaFrom()
// rejects it.
QRect rectOf(const QJsonValue &value) {
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(),
                 rect.value(QStringLiteral("height")).toInt());
}

// One request and its answer on a fresh connection; nothing on any failure.
std::optional<QJsonDocument> ask(quint32 type, const QByteArray &payload) {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kTimeoutMs))
        return std::nullopt;
    socket.write(message(type, payload));
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    // Grows once the header is in: with a payload of 200 bytes it goes from 14 to 214. Reading at
    // most the missing bytes keeps the header from running into the payload.
    qint64 wanted = kHeaderSize;
    while (answer.size() < wanted) {
        // Header and payload often arrive together. Waiting for new data while the rest is already
        // buffered would run into the timeout.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kTimeoutMs))
            return std::nullopt;
        answer += socket.read(wanted - answer.size());
        if (answer.size() == kHeaderSize && wanted == kHeaderSize) {
            if (std::memcmp(answer.constData(), kMagic, kMagicSize) != 0)
                return std::nullopt;
            quint32 length = 0;
            // Copied because the length sits at offset 6, which is not aligned for a quint32.
            std::memcpy(&length, answer.constData() + kMagicSize, sizeof length);
            if (length > 16 * 1024 * 1024)
                return std::nullopt;
            wanted = kHeaderSize + qint64(length);
        }
    }
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(answer.mid(kHeaderSize), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}
} // namespace

QByteArray message(quint32 type, const QByteArray &payload) {
    QByteArray bytes(kMagic, kMagicSize);
    // Length and type in the host's byte order: sway runs on this machine.
    const quint32 header[2] = {quint32(payload.size()), type};
    bytes.append(reinterpret_cast<const char *>(header), sizeof header);
    bytes.append(payload);
    return bytes;
}

// With no focused workspace both rectangles stay empty and the result is nothing. An output of
// 1920x1080 at 0,0 with a workspace of 1920x1050 at 0,30 passes, as the free area lies inside it.
std::optional<Area> areaFrom(const QJsonDocument &workspaces, const QJsonDocument &outputs,
                             const QJsonDocument &bar) {
    QString outputName;
    Area area;
    for (const QJsonValue &workspace : workspaces.array()) {
        const QJsonObject object = workspace.toObject();
        if (object.value(QStringLiteral("focused")).toBool()) {
            outputName = object.value(QStringLiteral("output")).toString();
            area.free = rectOf(object.value(QStringLiteral("rect")));
        }
    }
    for (const QJsonValue &output : outputs.array()) {
        const QJsonObject object = output.toObject();
        if (object.value(QStringLiteral("name")).toString() == outputName)
            area.output = rectOf(object.value(QStringLiteral("rect")));
    }
    if (area.output.isEmpty() || area.free.isEmpty() || !area.output.contains(area.free))
        return std::nullopt;
    const QString position = bar.object().value(QStringLiteral("position")).toString();
    // An empty `bar` document has no position and so counts as a top bar.
    area.barEdge = position == QLatin1String("bottom") ? Qt::BottomEdge : Qt::TopEdge;
    return area;
}

bool available() {
    // Only windows sway shows (an offscreen run under sway has none there).
    const QString platform = QGuiApplication::platformName();
    return qEnvironmentVariableIsSet("SWAYSOCK") &&
           (platform == QLatin1String("wayland") || platform == QLatin1String("xcb"));
}

std::optional<Area> focusedArea() {
    const auto workspaces = ask(GetWorkspaces, {});
    const auto outputs = workspaces ? ask(GetOutputs, {}) : std::nullopt;
    if (!workspaces || !outputs)
        return std::nullopt;
    QJsonDocument bar;
    // Without a payload the request lists bar ids; with an id it returns that bar's configuration.
    // The first bar decides, and a failure here still leaves a usable area.
    if (const auto bars = ask(GetBarConfig, {}); bars && !bars->array().isEmpty()) {
        if (auto config = ask(GetBarConfig, bars->array().first().toString().toUtf8()))
            bar = *config;
    }
    return areaFrom(*workspaces, *outputs, bar);
}

bool place(const QString &title, const QRect &rect) {
    // The title is the program's own; quotes in it would end the criterion.
    QString quoted = title;
    quoted.remove(QLatin1Char('"'));
    // Commas keep the criterion for the whole chain, where a semicolon would drop it. Floating
    // comes first because a tiled window cannot be moved to a position.
    const QString command = QStringLiteral("[pid=%1 title=\"^%2$\"] floating enable, border none, "
                                           "resize set %3 px %4 px, move absolute position %5 "
                                           "px %6 px")
                                .arg(QCoreApplication::applicationPid())
                                .arg(quoted)
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(rect.x())
                                .arg(rect.y());
    const auto answer = ask(RunCommand, command.toUtf8());
    if (!answer)
        return false;
    for (const QJsonValue &result : answer->array()) {
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            return false;
    }
    // Sway reports one result per command, so an empty list means that nothing ran.
    return !answer->array().isEmpty();
}

} // namespace hourlune::sway
