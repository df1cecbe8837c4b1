#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QRect>
#include <QString>
#include <optional>

namespace hourlune::sway {

// Sway (natively and through XWayland) tells a client neither where its bar is nor where its
// windows land, and centres a new floating window. Its IPC socket ($SWAYSOCK, the i3 protocol)
// answers both: the free area of the focused output, the edge its bar sits on, and a command
// that floats a window without borders at a given place.

// Where the popover may go: the output, the part of it no bar covers, the bar's edge.
struct Area {
    QRect output;
    QRect free;
    Qt::Edge barEdge = Qt::TopEdge;
};

// Whether a sway IPC socket is named in the environment and the windows are sway's to show.
bool available();

// The focused output's area; nothing when sway does not answer (then nothing is placed).
std::optional<Area> focusedArea();

// Floats the window of this process titled `title` without border or title bar at `rect`
// (sway's logical pixels). False when sway knows no such window yet or does not answer.
bool place(const QString &title, const QRect &rect);

// The parts, for tests: a message in the i3 IPC framing, and the area read from sway's answers
// to GET_WORKSPACES, GET_OUTPUTS and GET_BAR_CONFIG (of the first bar).
QByteArray message(quint32 type, const QByteArray &payload);
std::optional<Area> areaFrom(const QJsonDocument &workspaces, const QJsonDocument &outputs,
                             const QJsonDocument &bar);

} // namespace hourlune::sway
