#pragma once

#include "host/single_instance.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace hourlune {

// What the command line asks of this run.
struct CommandLine {
    QString envFile;
    bool gallery = false;
    bool verbose = false; // debug lines on standard error too
    QString platform;     // a -platform argument, which QApplication reads itself
    SingleInstance::Request request = SingleInstance::Request::Start;
};

// Reads the arguments (the program's name first) before any window system is touched. --help
// and --version print their answer on standard output and give 0; a mistake (an unknown option,
// a missing value, a stray word) prints one line on standard error and gives 2. Qt's own options
// (-platform, -style, -session, ...) are accepted and left for QApplication.
std::variant<CommandLine, int> parseCommandLine(const QStringList &arguments);

// When the window system Qt would open has no display at all, the one line that says so; empty
// when there is one or the platform needs none (offscreen, vnc, ...). `platform` is the
// -platform argument, if any.
QString missingDisplay(const QString &platform);

} // namespace hourlune
