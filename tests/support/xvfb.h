#pragma once

// A private Xvfb server for tests that render: the offscreen platform draws no blur and no
// clip masks.

#include <QByteArray>
#include <QGuiApplication>
#include <QTest>
#include <QtGlobal>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace hourlune::test {

class PrivateXvfb {
public:
    // Starts Xvfb on a free display with one screen of `screen` (WxHxDepth) and points DISPLAY
    // at it. Returns false when it cannot start.
    bool start(const char *screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_pid = pid;
        std::string display;
        pollfd pfd{fds[0], POLLIN, 0};
        while (poll(&pfd, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            display += c;
        }
        close(fds[0]);
        if (display.empty())
            return false;
        qputenv("DISPLAY", QByteArray(":") + display.c_str());
        return true;
    }
    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }
    ~PrivateXvfb() { stop(); }

private:
    pid_t m_pid = 0;
};

// main() of a render test: `Test` runs on the xcb platform of a private Xvfb whose screen is
// `screen`. `beforeApp` runs before the application is made (a style to set, say).
template <typename Test>
int runUnderXvfb(int argc, char *argv[], const char *screen, void (*beforeApp)() = nullptr) {
    PrivateXvfb xvfb;
    if (!xvfb.start(screen)) {
        qWarning("Xvfb could not start; install the xvfb package");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (beforeApp)
        beforeApp();
    int rc;
    {
        QGuiApplication app(argc, argv);
        Test test;
        rc = QTest::qExec(&test, argc, argv);
    }
    xvfb.stop();
    return rc;
}

} // namespace hourlune::test
