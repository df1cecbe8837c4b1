/*
 * Turns SIGTERM and SIGINT into a normal event-loop quit: the handler writes a byte to one end of
 * a socket pair, and a notifier on the other end calls quit(). The application object must already
 * exist.
 */
#include "host/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace hourlune {

namespace {
int g_wake[2] = {-1, -1};

void onSignal(int) {
    // Only async-signal-safe calls here: the event loop reads the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[0], &byte, 1);
}
} // namespace

void quitOnTermination() {
    if (g_wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_wake) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_wake[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        // Taking the byte out keeps the notifier from firing again for the same signal.
        [[maybe_unused]] const ssize_t read = ::read(g_wake[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace hourlune
