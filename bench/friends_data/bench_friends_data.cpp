// Prints how the friends state copes with a large account, the backend being the loopback one
// on its own thread (so its work does not count as the app's UI-thread time):
//   bench_friends_data [friends] [requests]
// Figures: sign-in to the lists on screen, one Accept, the longest stall of the UI thread
// during each, and the resident memory.
#include "fake_pocketbase.h"
#include "friends_device.h"
#include "memory_keyring.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

using namespace hourlune;
using namespace hourlune::test;

namespace {

QTextStream out(stdout);

// Value in kB of one line of the kernel's process status. The label has to include its colon, as
// in "VmRSS:", because it is cut off by its length before the number is read. Returns -1 if the
// file cannot be opened or has no such line.
long statusKb(const char *field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// The longest gap between ticks of a 2 ms timer on the UI thread.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    // Call this before the work to be watched: work that blocks the thread right after it delays
    // the first tick and so counts as a gap.
    void start() {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs events until the condition holds, false on time-out. The condition is tested before the
// time, so one that already holds succeeds even with a limit of 0.
bool spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Does not sleep when no event is pending, so the loop keeps a core busy while it waits.
        // In return the condition is tested again without delay, after at most about 5 ms of event
        // handling.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int friendCount = argc > 1 ? atoi(argv[1]) : 2000;
    const int requestCount = argc > 2 ? atoi(argv[2]) : 500;
    // Settings written in the default format go to this directory, which is removed when main()
    // ends, so a run leaves the user's own settings alone and starts with none.
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("HourluneBench"));

    // The backend lives and is filled on its own thread.
    QThread serverThread;
    serverThread.start();
    // Has no job but to live on the server's thread: functions invoked on it run there.
    QObject anchor;
    anchor.moveToThread(&serverThread);
    FakePocketBase *backend = nullptr;
    QString baseUrl, stored, firstRequester;
    // The call blocks until the account is filled, so the locals captured by reference are
    // complete and can be read here afterwards without a lock.
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            backend = new FakePocketBase;
            const QString me = backend->addUser({.email = "me@example.com", .name = "Me"});
            const QJsonObject place{
                {"name", "Lisbon"},
                {"timezone", QJsonObject{{"location", "Europe/Lisbon"}}},
                {"address", QJsonObject{{"name", "Lisbon"},
                                        {"description", "Portugal"},
                                        {"country", "Portugal"}}},
                {"location", QJsonObject{{"latitude", 38.7}, {"longitude", -9.1}}}};
            for (int i = 0; i < friendCount; ++i) {
                const QString id =
                    backend->addUser({.email = QStringLiteral("f%1@example.com").arg(i),
                                      .name = QStringLiteral("Friend %1").arg(i),
                                      .avatar = QStringLiteral("f%1.png").arg(i),
                                      .status = QStringLiteral("Status line %1").arg(i),
                                      .place = place});
                // Odd friends sent the request and even ones received it, so the state has to
                // handle approved friendships from both sides.
                if (i % 2)
                    backend->addFriendRequest(id, me, QStringLiteral("approved"));
                else
                    backend->addFriendRequest(me, id, QStringLiteral("approved"));
            }
            for (int i = 0; i < requestCount; ++i) {
                const QString id =
                    backend->addUser({.email = QStringLiteral("r%1@example.com").arg(i),
                                      .name = QStringLiteral("Requester %1").arg(i),
                                      .place = place});
                backend->addFriendRequest(id, me);
                // Remembered for the accept that is timed further down.
                if (i == 0)
                    firstRequester = id;
            }
            backend->start();
            baseUrl = backend->baseUrlText();
            // A saved session, the token together with the user's record, written as one compact
            // JSON text. With it in the keyring the app is signed in without a browser.
            const QJsonObject text{{"token", QString::fromLatin1(backend->issueToken(me))},
                                   {"model", backend->record("users", me)}};
            stored = QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact));
        },
        Qt::BlockingQueuedConnection);

    out << "friends " << friendCount << ", incoming requests " << requestCount << "\n";
    // Taken after the backend is filled. The server shares this process, so its people are already
    // part of this figure and of the later ones.
    const long rssBefore = statusKb("VmRSS:");
    StallMeter stalls;
    auto keyring = std::make_shared<MemoryKeyring>();
    // The session has to be in the keyring before the device is constructed with it.
    keyring->entries.insert(QStringLiteral("token"), stored);

    QElapsedTimer clock;
    clock.start();
    // Clock and meter start before the device is made, so time spent in its constructor counts in
    // both figures.
    stalls.start();
    FriendsDevice device(baseUrl, keyring, UserBloc::kStatusDebounce,
                         SearchUsersBloc::kSearchDebounce, std::chrono::milliseconds(120000));
    const bool loaded = spinUntil([&] { return device.userBloc->listsLoaded(); }, 180000);
    const qint64 loadMs = clock.elapsed();
    const qint64 loadStall = stalls.stop();
    if (!loaded) {
        out << "the lists did not load\n";
        return 1;
    }
    const auto &state = device.userBloc->state();
    out << "sign-in to lists: " << loadMs << " ms (friends " << state.friends.size()
        << ", requests " << state.requests.size() << "), longest UI stall " << loadStall << " ms\n";

    // What a screen pays to read the lists as QML values (once per state).
    clock.restart();
    // Both getters are called in full and their sizes added, so the time covers turning every
    // friend and request into a QML value.
    const int rows = int(device.userBloc->friends().size() + device.userBloc->requests().size());
    out << "lists as QML values: " << clock.elapsed() << " ms for " << rows << " rows\n";

    clock.restart();
    stalls.start();
    bool accepted = false;
    // Connected before the accept is sent, so the success signal cannot slip by unnoticed.
    QObject::connect(device.userBloc.get(), &UserBloc::actionSucceeded,
                     [&](const QString &, const QString &) { accepted = true; });
    device.userBloc->acceptFriend(firstRequester);
    spinUntil([&] { return accepted; }, 60000);
    out << "accept: " << clock.elapsed() << " ms, longest UI stall " << stalls.stop() << " ms\n";

    // Let the live change of the accept arrive too.
    spinUntil([] { return false; }, 500);
    // VmHWM is the highest resident size the process has reached, so it also covers peaks during
    // loading that were given back since. The kB values are divided as whole numbers, which drops
    // the fraction of a MiB.
    out << "resident memory: " << statusKb("VmRSS:") / 1024 << " MiB (before sign-in "
        << rssBefore / 1024 << " MiB, peak " << statusKb("VmHWM:") / 1024 << " MiB)\n";
    // Puts the figures out before the teardown begins, whatever happens during it.
    out.flush();

    // The blocs are closed while the server still runs, so none of them is left talking to a
    // deleted backend.
    device.searchBloc->close();
    device.userBloc->close();
    device.authBloc->close();
    // Deleted on the thread it was created on, and before quit(), since this call needs that
    // thread's event loop to carry it out.
    QMetaObject::invokeMethod(
        &anchor, [&] { delete backend; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
