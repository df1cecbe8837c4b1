// Prints how the friends tab copes with many friends, against its goals:
//   bench_friends [friends requests] [--server]   (default: 2000 500; each against 2 friends)
// The screen side runs over a stand-in state container that hands the lists over at once;
// --server also runs the whole road over the loopback PocketBase.
// A loopback PocketBase on its own thread holds the people; the tab signs in through it in a
// 360x640 window drawn by the software renderer (offscreen). A timer on the UI thread fires
// every 5 ms: the longest gap between two firings is the longest stall the user would feel.
// Figures: sign-in -> list drawn, data arrival -> list drawn, the longest stall while loading,
// scrolling and accepting, resident memory, idle CPU with the tab shown, and scroll frame times.
#include "fake_pocketbase.h"
#include "features/main/bloc/app/app_bloc.h"
#include "shared/bloc/bloc_base.h"
#include "user_ui/screen_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <ctime>
#include <functional>

// Pulls the statically linked QML module's plugin into this executable. Nothing in the C++ code
// refers to it by name, so without this line the linker could drop it and the QML import would
// fail at run time.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

namespace {

QTextStream out(stdout);

// The clock starts at the first call, not at process start. MARK and TRACE lines both read it, so
// their times share one origin and can be laid side by side.
QElapsedTimer &sinceStart() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

// A moment worth seeing among the traced events.
void mark(const char *what) {
    // Written to standard error because a child's standard output is captured by runChild(), while
    // its error channel is forwarded to the terminal.
    if (qEnvironmentVariableIsSet("HOURLUNE_BENCH_TRACE"))
        QTextStream(stderr) << "MARK at " << sinceStart().elapsed() << " ms: " << what << Qt::endl;
}

// The longest gap between firings of a 5 ms timer on the UI thread since the last reset.
class StallProbe : public QObject {
public:
    StallProbe() {
        m_timer.setInterval(5);
        // A coarse timer may shift its firings to group wake-ups, which would show up here as
        // stalls that no work on the thread caused.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double gap = double(m_clock.nsecsElapsed()) / 1e6;
            m_clock.restart();
            // The timer's own 5 ms are taken off, so a firing 55 ms after the last one counts as a
            // 50 ms stall. Early firings give a negative number, which the starting value of 0 in
            // m_worst absorbs.
            m_worst = std::max(m_worst, gap - 5.0);
        });
        m_clock.start();
        m_timer.start();
    }
    // Restarts the clock but not the timer, so the first gap runs from this call to the next
    // firing. A stall is recorded by the firing that ends it: let the event loop turn again before
    // reading worst().
    void reset() {
        m_clock.restart();
        m_worst = 0;
    }
    double worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

// Takes the number out of the kernel's "VmRSS:" line, which is in kB: 204800 kB gives 200 MiB.
// Dropping the six characters of the label and trimming leaves the number as the first word.
// Returns 0 when there is no such line.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// CPU time of the whole process, summed over its threads. In runScenario() that includes the fake
// server's thread, whose share has to be subtracted.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop (sleeping while nothing happens) until `done` or `limitMs`; false on
// time-out.
bool waitUntil(const std::function<bool()> &done, int limitMs) {
    // A condition that already holds returns without turning the event loop, so no pending event
    // is handled in that case.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll, limit;
    // The condition is tested every 2 ms on the UI thread, so it has to be cheap: its cost lands
    // in the stalls being measured. Passing a condition that is false forever turns the function
    // into a plain delay during which events still run.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(limitMs);
    loop.exec();
    // Asked once more rather than remembered, so a condition that came true just as the limit
    // fired still counts as met.
    return done();
}

// Rows on screen, none of them still a placeholder.
bool rowsDrawn(QQuickItem *root) {
    // At least one name is required, since a list that has not made its rows yet has no
    // placeholders either and would otherwise pass as drawn.
    QList<QQuickItem *> names, placeholders;
    findVisible(root, QStringLiteral("friendName"), names);
    findVisible(root, QStringLiteral("rowPlaceholder"), placeholders);
    return !names.isEmpty() && placeholders.isEmpty();
}

// The fake server lives on its own thread: its work is not the UI's.
struct Backend {
    QThread thread;
    // An object that lives on the server's thread and serves as the address for calls into it:
    // run() queues its function here, so it executes over there.
    QObject context;
    FakePocketBase *server = nullptr;

    Backend() {
        thread.start();
        context.moveToThread(&thread);
    }
    ~Backend() {
        // The server is deleted on the thread it was made on, as a QObject with live connections
        // or timers must be. This has to come before quit(): once the event loop has ended, a
        // blocking call into the thread would wait forever.
        run([this] { delete server; });
        thread.quit();
        thread.wait();
    }
    // Blocks the caller until the function has finished on the server's thread, so lambdas may
    // capture the caller's locals by reference and the results can be read right after. Calling it
    // from the server's thread itself would deadlock.
    void run(const std::function<void()> &f) {
        QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection);
    }
    // CPU time the server's thread used: not the app's.
    double cpuSeconds() {
        double seconds = 0;
        // The thread clock reports on whichever thread asks, so the reading has to be taken over
        // there.
        run([&] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        });
        return seconds;
    }
};

// One measured run over the fake server: fills it, signs in through the screen, then times
// loading, scrolling, idling and one accept in that order, and prints a single RESULT line. An
// early return leaves that line out, which the parent process sees as an empty result.
int runScenario(int friends, int requests) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Declared before the person, so it is destroyed after them: the screen and its blocs are gone
    // before the server they talk to.
    Backend backend;
    QString me;
    QElapsedTimer seeding;
    seeding.start();
    backend.run([&] {
        backend.server = new FakePocketBase;
        backend.server->start();
        backend.server->setNow(now);
        me = backend.server->addUser({.email = "me@example.com", .name = "Me"});
        const QStringList zones = {"Europe/Berlin", "Asia/Kolkata", "America/New_York",
                                   "Asia/Kathmandu", "Australia/Sydney"};
        // The first `friends` people become friends and the rest become incoming requests. The
        // data varies by index: every third person has an empty status (0, 3, 6), cities repeat
        // after 97 people and the five time zones take turns.
        for (int i = 0; i < friends + requests; ++i) {
            const QString id = backend.server->addUser(
                {.email = QStringLiteral("f%1@example.com").arg(i),
                 .name = QStringLiteral("Friend number %1").arg(i),
                 .status = i % 3 ? QStringLiteral("Status line %1").arg(i) : QString(),
                 .place = QJsonObject{{"name", QStringLiteral("City %1").arg(i % 97)},
                                      {"timezone", QJsonObject{{"location", zones[i % 5]}}},
                                      {"address", QJsonValue()},
                                      {"location", QJsonValue()}}});
            if (i < friends)
                backend.server->addFriendRequest(i % 2 ? id : me, i % 2 ? me : id, "approved");
            else
                backend.server->addFriendRequest(id, me);
        }
        backend.server->setBrowserUser({.email = "me@example.com"});
    });
    const double seedMs = double(seeding.nsecsElapsed()) / 1e6;

    StallProbe probe;
    ScreenPerson person(*backend.server, now, std::chrono::milliseconds(500));
    if (!person.show())
        return 1;
    // Half a second for the signed-out screen to settle, so that the memory figure taken next
    // holds the window but not the lists.
    waitUntil([] { return false; }, 500);
    const double rssBefore = residentMiB();

    // Sign in as a person does: the button, then the browser's round trip.
    QElapsedTimer signIn;
    int frames = 0;
    QObject::connect(&person.view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    person.click(person.item("signInButton"));
    if (!waitUntil([&] { return !person.device.opened.isEmpty(); }, 10000))
        return 2;
    // Started once the sign-in page has been requested, so the time from the click to that point
    // is not part of the sign-in figure.
    signIn.start();
    probe.reset();
    mark("signing in");
    person.browse(person.device.opened.first());
    // Arrival is stamped by the state itself, drawing by the first frame after it that shows
    // the rows complete: polling either would miss a frame that came first.
    double arrivedMs = -1, drawnMs = -1;
    // Used by the slots below to read the state directly; the object belongs to the person's
    // device and lives as long as it does.
    auto *bloc = person.device.userBloc.get();
    const auto hasAll = [&] {
        return bloc->state().friends.size() >= friends && bloc->state().requests.size() >= requests;
    };
    // Lists may arrive in several state changes. The first one that holds at least the expected
    // number of both friends and requests sets the time, and later ones leave it alone.
    const auto stamp = QObject::connect(bloc, &BlocBase::stateChanged, [&] {
        if (arrivedMs < 0 && hasAll())
            arrivedMs = double(signIn.nsecsElapsed()) / 1e6;
    });
    // Searching the item tree for rows is costly, so it starts once the data has arrived and stops
    // after the first complete frame. Until then each frame pays for the search.
    const auto drawn = QObject::connect(&person.view, &QQuickWindow::frameSwapped, [&] {
        if (arrivedMs >= 0 && drawnMs < 0 && rowsDrawn(person.view.contentItem()))
            drawnMs = double(signIn.nsecsElapsed()) / 1e6;
    });
    const bool arrived = waitUntil([&] { return drawnMs >= 0; }, 120000);
    // Both slots are taken off here so that later state changes and the scrolled frames no longer
    // run them.
    QObject::disconnect(stamp);
    QObject::disconnect(drawn);
    mark("rows drawn");
    waitUntil([] { return false; }, 300); // what the first frames after it cost counts too
    const double loadStall = probe.worst();
    waitUntil([] { return false; }, 1500);
    // Pictures for a person to look at, light and dark.
    const QString shots = qEnvironmentVariable("HOURLUNE_BENCH_SHOTS");
    if (!shots.isEmpty()) {
        person.view.grabWindow().save(shots + QStringLiteral("/friends-%1-light.png").arg(friends));
        // The dark picture needs a wait for the new colours to be drawn. The property is set back
        // afterwards so that the scroll figures below are taken in the light theme, with or
        // without pictures.
        person.root()->setProperty("dark", true);
        waitUntil([] { return false; }, 400);
        person.view.grabWindow().save(shots + QStringLiteral("/friends-%1-dark.png").arg(friends));
        person.root()->setProperty("dark", false);
    }

    // Scrolling: a screenful per frame, down through the list and back.
    QQuickItem *list = person.item("friendsFlickable");
    // Forgets the stalls of loading and of taking pictures, so the next figure holds scrolling
    // alone.
    probe.reset();
    std::vector<double> frameMs;
    const double top = list->property("originY").toDouble();
    const double end = top + list->property("contentHeight").toDouble();
    QElapsedTimer frame;
    for (int i = 0; i < 240; ++i) {
        // Each step moves 333 pixels and wraps to the top once it passes the span, which is the
        // content height less 600. With a span of 1000, step 3 lands at 999 and step 4 at 332. The
        // lower bound of 1 keeps fmod() from dividing by zero or a negative span when the list is
        // short.
        const double y = top + std::fmod(i * 37.0 * 9, std::max(1.0, end - top - 600));
        frame.restart();
        // Noted before the position changes, so that the frame caused by the change is counted as
        // a new one.
        const int before = frames;
        // Setting the position it already has would bring no new frame, and the wait below would
        // run to its full second and spoil the figures.
        if (qAbs(list->property("contentY").toDouble() - y) < 0.5)
            continue; // nothing to scroll (a short list)
        list->setProperty("contentY", y);
        waitUntil([&] { return frames > before; }, 1000);
        frameMs.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    const double scrollStall = probe.worst();
    // A list too short to scroll gives no samples. One zero keeps the median and percentile
    // lookups below inside the vector.
    if (frameMs.empty())
        frameMs.push_back(0);
    std::sort(frameMs.begin(), frameMs.end());
    list->setProperty("contentY", top);
    waitUntil([] { return false; }, 500);

    // Idle: nothing happens for three seconds.
    waitUntil([] { return false; }, 500);
    // The process clock less the server thread's own clock leaves the app's share. The same
    // subtraction is done at the end of the idle stretch, so only the difference between the two
    // matters.
    const double cpu0 = cpuSeconds() - backend.cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    waitUntil([] { return false; }, 3000);
    // CPU seconds per second of wall time, as a percentage of one core: 0.03 s used in 3 s gives 1
    // percent. The real elapsed time is used, since the wait can run a little over.
    const double idleCpu =
        (cpuSeconds() - backend.cpuSeconds() - cpu0) / (double(idle.nsecsElapsed()) / 1e9) * 100;
    const double rss = residentMiB();

    // Accept the first request.
    double acceptStall = -1, acceptMs = -1;
    if (requests > 0) {
        // Mode 2 is ListView.End: the last row is brought to the lower edge of the view. The list
        // makes delegates only near the viewport, so buttons far down do not exist until it is
        // moved there.
        QMetaObject::invokeMethod(list, "positionViewAtIndex",
                                  Q_ARG(int, list->property("count").toInt() - 1), Q_ARG(int, 2));
        waitUntil([] { return false; }, 300);
        // A button the pointer can reach: made rows outside the viewport and rows under the dial
        // at the bottom take no click.
        QList<QQuickItem *> accept;
        for (QQuickItem *button : person.visibleItems("acceptButton")) {
            const QPointF centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            // In a 640 pixel high window this keeps buttons whose centre lies between 80 and 384.
            // One centred at 400 is left out.
            if (centre.y() > 80 && centre.y() < person.view.height() * 0.6)
                accept.push_back(button);
        }
        if (!accept.isEmpty()) {
            const auto friendsBefore = bloc->state().friends.size();
            probe.reset();
            QElapsedTimer t;
            t.start();
            person.click(accept.last());
            // Success is read from the state, when the friends list has grown, so the figure
            // covers the click, the server's answer and the state change, but not the drawing.
            waitUntil([&] { return bloc->state().friends.size() > friendsBefore; }, 60000);
            acceptMs = double(t.nsecsElapsed()) / 1e6;
            // The rows redrawn after the change can stall the thread too, so the probe runs on a
            // little before it is read.
            waitUntil([] { return false; }, 300);
            acceptStall = probe.worst();
        }
    }

    // One line of key=value pairs separated by spaces, which parse() reads back in the parent.
    // Names and values must hold no spaces or equals signs, and main() looks the values up by
    // these exact names.
    out << "RESULT friends=" << friends << " requests=" << requests << " arrived=" << arrived
        << " signin_to_data_ms=" << arrivedMs << " data_to_drawn_ms=" << (drawnMs - arrivedMs)
        << " load_stall_ms=" << loadStall << " scroll_stall_ms=" << scrollStall
        << " scroll_frame_median_ms=" << frameMs[frameMs.size() / 2]
        << " scroll_frame_p99_ms=" << frameMs[frameMs.size() * 99 / 100]
        << " accept_ms=" << acceptMs << " accept_stall_ms=" << acceptStall << " seed_ms=" << seedMs
        << " rss_before_mib=" << rssBefore << " rss_mib=" << rss << " idle_cpu_pct=" << idleCpu
        << Qt::endl;
    return 0;
}

// The state containers' members the tab reads, holding `friends` friends and `requests`
// requests at once: the screen side alone, without the server or the data layer.
class StandInUserBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading MEMBER isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isError MEMBER isError NOTIFY stateChanged)
    Q_PROPERTY(bool listsLoaded MEMBER listsLoaded NOTIFY stateChanged)
    Q_PROPERTY(bool statusNotSaved MEMBER statusNotSaved NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap userData MEMBER userData NOTIFY stateChanged)
    Q_PROPERTY(QVariantList friends MEMBER friends NOTIFY stateChanged)
    Q_PROPERTY(QVariantList requests MEMBER requests NOTIFY stateChanged)
    Q_PROPERTY(QVariantList myRequests MEMBER myRequests NOTIFY stateChanged)
    Q_PROPERTY(QStringList busyIds MEMBER busyIds NOTIFY stateChanged)

public:
    // The members are public and written straight from C++, which notifies nobody. Whoever changes
    // them has to emit stateChanged() afterwards, or the QML bindings keep the old values.
    bool isLoading = false, isError = false, listsLoaded = false, statusNotSaved = false;
    QVariantMap userData{{"id", "me"}, {"name", "Me"}, {"status", ""}, {"avatar", ""}};
    QVariantList friends, requests, myRequests;
    QStringList busyIds;

    // Imitates a server round trip: the id is busy at once, and 50 ms later the matching request
    // moves to the end of the friends list. The state is announced before the success signal, so a
    // handler of that signal already finds the person among the friends and no longer busy.
    Q_INVOKABLE void acceptFriend(const QString &id) {
        busyIds << id;
        Q_EMIT stateChanged();
        QTimer::singleShot(50, this, [this, id] {
            for (qsizetype i = 0; i < requests.size(); ++i)
                if (requests[i].toMap().value("id") == id)
                    friends.append(requests.takeAt(i));
            busyIds.removeAll(id);
            Q_EMIT stateChanged();
            Q_EMIT actionSucceeded(id, QStringLiteral("accept"));
        });
    }
    // Empty, but present so that the screen's calls find a method. They change no state and emit
    // nothing.
    Q_INVOKABLE void rejectFriend(const QString &) {}
    Q_INVOKABLE void removeFriend(const QString &) {}
    Q_INVOKABLE void cancelFriendRequest(const QString &) {}
    Q_INVOKABLE void requestFriend(const QVariantMap &) {}
    Q_INVOKABLE void setStatus(const QString &) {}
    Q_INVOKABLE void refresh() {}

Q_SIGNALS:
    void stateChanged();
    void actionFailed(const QString &userId, const QString &action);
    void actionSucceeded(const QString &userId, const QString &action);
};

// Presents a signed-in account from the start. Both properties read the same getter, and being
// constant they need no change signal.
class StandInAuthBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)
    Q_PROPERTY(bool backendConfigured READ signedIn CONSTANT)

public:
    bool signedIn() const { return true; }
    Q_INVOKABLE void logout() {}
};

int runScreenOnly(int friends, int requests) {
    const QStringList zones = {"Europe/Berlin", "Asia/Kolkata", "America/New_York",
                               "Asia/Kathmandu", "Australia/Sydney"};
    // The state objects are declared before the view, so they outlive it: the QML holds plain
    // pointers to them.
    StandInUserBloc users;
    StandInAuthBloc auth;
    AppBloc clock([] { return QDateTime::currentDateTimeUtc(); }, std::chrono::seconds(30));
    StallProbe probe;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Has to precede setSource(), which creates the root object: initial properties are applied
    // during that creation.
    view.setInitialProperties({{"authBloc", QVariant::fromValue<QObject *>(&auth)},
                               {"userBloc", QVariant::fromValue<QObject *>(&users)},
                               {"appBloc", QVariant::fromValue<QObject *>(&clock)}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(HOURLUNE_USER_UI_HOST)));
    view.show();
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    waitUntil([] { return false; }, 1000);
    const double rssBefore = residentMiB();

    QVariantList friendList, requestList;
    // Built before the clock starts, so making the test data is not charged to the screen. The
    // people have the same pattern of statuses, cities and zones as in runScenario(), but as flat
    // maps.
    for (int i = 0; i < friends + requests; ++i) {
        QVariantMap user{{"id", QStringLiteral("u%1").arg(i)},
                         {"name", QStringLiteral("Friend number %1").arg(i)},
                         {"email", QStringLiteral("f%1@example.com").arg(i)},
                         {"status", i % 3 ? QStringLiteral("Status line %1").arg(i) : QString()},
                         {"avatar", QString()},
                         {"placeName", QStringLiteral("City %1").arg(i % 97)},
                         {"timezone", zones[i % 5]}};
        (i < friends ? friendList : requestList).append(user);
    }
    probe.reset();
    QElapsedTimer t;
    t.start();
    // All three members are set before the one signal, so the screen sees a single change with
    // both lists complete rather than several partial ones.
    users.friends = friendList;
    users.requests = requestList;
    users.listsLoaded = true;
    // The bindings run inside this call. Their cost is part of the drawn time, and since the event
    // loop stands still meanwhile, the probe sees it as a stall.
    Q_EMIT users.stateChanged();
    double drawnMs = -1;
    // Connecting after the signal loses nothing, since frames are drawn from the event loop, which
    // has not run since.
    const auto drawn = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        if (drawnMs < 0 && rowsDrawn(view.contentItem()))
            drawnMs = double(t.nsecsElapsed()) / 1e6;
    });
    waitUntil([&] { return drawnMs >= 0; }, 10000);
    QObject::disconnect(drawn);
    waitUntil([] { return false; }, 300);
    const double loadStall = probe.worst();

    QQuickItem *list = findItem(view.contentItem(), QStringLiteral("friendsFlickable"));
    probe.reset();
    std::vector<double> frameMs;
    const double top = list->property("originY").toDouble();
    // Starts at 1 so that the first step already moves the list and brings a frame. The last one
    // is 300 * 45 = 13500 pixels below the top.
    for (int i = 1; i <= 300; ++i) {
        QElapsedTimer frame;
        frame.start();
        const int seen = frames;
        list->setProperty("contentY", top + i * 45.0); // ~ a row every frame
        waitUntil([&] { return frames > seen; }, 1000);
        frameMs.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    const double scrollStall = probe.worst();
    std::sort(frameMs.begin(), frameMs.end());

    const QString shots = qEnvironmentVariable("HOURLUNE_BENCH_SHOTS");
    if (!shots.isEmpty()) {
        // Mode 0 is ListView.Beginning: the row with index 40 goes to the upper edge of the view.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 40), Q_ARG(int, 0));
        waitUntil([] { return false; }, 500);
        view.grabWindow().save(shots + QStringLiteral("/screen-%1-scrolled.png").arg(friends));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        waitUntil([] { return false; }, 500);
        view.grabWindow().save(shots + QStringLiteral("/screen-%1-light.png").arg(friends));
        view.rootObject()->setProperty("dark", true);
        waitUntil([] { return false; }, 500);
        view.grabWindow().save(shots + QStringLiteral("/screen-%1-dark.png").arg(friends));
        view.rootObject()->setProperty("dark", false);
    }

    // Accept the last request.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    waitUntil([] { return false; }, 500);
    QList<QQuickItem *> accept;
    findVisible(view.contentItem(), QStringLiteral("acceptButton"), accept);
    double acceptStall = -1;
    if (!accept.isEmpty()) {
        probe.reset();
        QMetaObject::invokeMethod(accept.last(), "tap");
        waitUntil([] { return false; }, 500);
        acceptStall = probe.worst();
    }
    list->setProperty("contentY", top);
    // Let fades, deferred deletes and the script heap's collection settle first.
    waitUntil([] { return false; }, 4000);
    const double cpu0 = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    waitUntil([] { return false; }, 3000);
    const double idleCpu = (cpuSeconds() - cpu0) / (double(idle.nsecsElapsed()) / 1e9) * 100;
    out << "RESULT screen_drawn_ms=" << drawnMs << " screen_load_stall_ms=" << loadStall
        << " screen_scroll_stall_ms=" << scrollStall
        << " screen_frame_median_ms=" << frameMs[frameMs.size() / 2]
        << " screen_frame_p99_ms=" << frameMs[frameMs.size() * 99 / 100]
        << " screen_accept_stall_ms=" << acceptStall << " screen_rss_before_mib=" << rssBefore
        << " screen_rss_mib=" << residentMiB() << " screen_idle_cpu_pct=" << idleCpu << Qt::endl;
    return 0;
}

// Reads the figures out of a child's output: "RESULT rss_mib=212.5 idle_cpu_pct=1.3" gives two
// entries. Other lines and words that are not a single key=value pair are skipped, and output
// without a RESULT line gives an empty map, which main() takes as a failed run.
QMap<QString, double> parse(const QByteArray &output) {
    QMap<QString, double> values;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        for (const QByteArray &pair : line.mid(7).split(' ')) {
            const auto kv = pair.split('=');
            if (kv.size() == 2)
                values[QString::fromLatin1(kv[0])] = kv[1].toDouble();
        }
    }
    return values;
}

// Each measurement gets a process of its own, so memory and caches left by one run do not count in
// the next. Waits up to ten minutes. The exit code is not looked at: a child that stopped early
// shows itself by a missing RESULT line.
QMap<QString, double> runChild(const QString &self, int friends, int requests,
                               const QString &mode = QStringLiteral("--run")) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {mode, QString::number(friends), QString::number(requests)});
    child.waitForFinished(600000);
    return parse(child.readAllStandardOutput());
}

// The verdict comes from the caller, who compares the unrounded value. A stall of 50.04 ms against
// a goal of 50 is therefore printed as 50.0 and MISSED.
void line(const QString &what, double value, const QString &unit, const QString &goal, bool met) {
    out << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(0)
        << QString::number(value, 'f', 1) << ' ' << unit << "   goal " << goal << "   "
        << (met ? "met" : "MISSED") << Qt::endl;
}

// With HOURLUNE_BENCH_TRACE set, every event the UI thread spends over 15 ms (or the value's
// milliseconds) on is printed on standard error with when it ended (receiver class, object
// name, event type): where a stall comes from.
class TracingApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        // Only the outermost event is timed. Events sent while another one is being handled pass
        // straight through, and their time counts towards the outer one.
        if (!m_trace || m_depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        const int type = event->type();
        // Class and names are copied before delivery because handling the event may delete the
        // receiver, as a deferred delete does.
        const QByteArray cls = receiver->metaObject()->className();
        QString name = receiver->objectName();
        // Adds the classes of the parents from the inside out, so an item without an object name
        // can still be placed in the tree.
        for (QObject *p = receiver->parent(); p; p = p->parent())
            name += QLatin1Char('<') + QString::fromLatin1(p->metaObject()->className());
        const bool result = QGuiApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        // Seconds and nanoseconds are subtracted apart, and a negative second part is fine: from
        // 1.998 s to 2.003 s gives 1000 - 995 = 5 ms. CPU time far below the elapsed time means
        // the thread was waiting rather than computing.
        const double cpuMs =
            double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
        if (ms > m_traceOver)
            QTextStream(stderr) << "TRACE at " << sinceStart().elapsed() << " ms: " << ms
                                << " ms (cpu " << cpuMs << ") " << cls << " '" << name << "' event "
                                << type << Qt::endl;
        return result;
    }

private:
    const bool m_trace = qEnvironmentVariableIsSet("HOURLUNE_BENCH_TRACE");
    // HOURLUNE_BENCH_TRACE=<ms> sets the threshold.
    const int m_traceOver = qEnvironmentVariableIntValue("HOURLUNE_BENCH_TRACE") > 1
                                ? qEnvironmentVariableIntValue("HOURLUNE_BENCH_TRACE")
                                : 15;

    int m_depth = 0;
};

} // namespace

int main(int argc, char **argv) {
    // Both variables have to be set before the application object exists, since Qt picks its
    // platform while constructing it. A platform chosen in the environment is kept; the renderer
    // is overwritten either way.
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    const QStringList args = app.arguments();
    setLocalTimeZone(QTimeZone("Europe/Berlin"));
    // The two modes that runChild() starts. They are handled before anything else, so a child
    // measures and exits instead of starting children itself.
    if (args.value(1) == QLatin1String("--run"))
        return runScenario(args.value(2).toInt(), args.value(3).toInt());
    if (args.value(1) == QLatin1String("--screen"))
        return runScreenOnly(args.value(2).toInt(), args.value(3).toInt());

    const bool withServer = args.contains(QStringLiteral("--server"));
    QStringList numbers = args.mid(1);
    numbers.removeAll(QStringLiteral("--server"));
    // Takes both numbers or neither: a single one is ignored and the run uses 2000 and 500.
    const int friends = numbers.size() >= 2 ? numbers.value(0).toInt() : 2000;
    const int requests = numbers.size() >= 2 ? numbers.value(1).toInt() : 500;

    // The screen side alone: the lists handed over at once by a stand-in state container.
    const auto sBase = runChild(app.applicationFilePath(), 2, 0, QStringLiteral("--screen"));
    const auto sBig =
        runChild(app.applicationFilePath(), friends, requests, QStringLiteral("--screen"));
    if (sBase.isEmpty() || sBig.isEmpty()) {
        out << "a screen run failed" << Qt::endl;
        return 1;
    }
    out << "screen side: " << friends << " friends + " << requests
        << " requests handed over at once (software renderer; baseline 2 friends)" << Qt::endl;
    line("lists in the state -> list drawn", sBig["screen_drawn_ms"], "ms", "<= 1000",
         sBig["screen_drawn_ms"] <= 1000);
    line("longest UI stall while loading", sBig["screen_load_stall_ms"], "ms", "<= 50",
         sBig["screen_load_stall_ms"] <= 50);
    line("longest UI stall while scrolling", sBig["screen_scroll_stall_ms"], "ms", "<= 50",
         sBig["screen_scroll_stall_ms"] <= 50);
    line("scroll frame, median", sBig["screen_frame_median_ms"], "ms", "<= 16.7",
         sBig["screen_frame_median_ms"] <= 16.7);
    line("scroll frame, p99", sBig["screen_frame_p99_ms"], "ms", "<= 16.7",
         sBig["screen_frame_p99_ms"] <= 16.7);
    line("longest UI stall while accepting", sBig["screen_accept_stall_ms"], "ms", "<= 50",
         sBig["screen_accept_stall_ms"] <= 50);
    // The lists may add 60 MiB to what the small run needs: a baseline of 180 MiB sets the goal at
    // 240.
    const double sGoal = sBase["screen_rss_mib"] + 60;
    line("resident memory", sBig["screen_rss_mib"], "MiB",
         QStringLiteral("<= %1 (2 friends: %2 + 60)")
             .arg(sGoal, 0, 'f', 0)
             .arg(sBase["screen_rss_mib"], 0, 'f', 0),
         sBig["screen_rss_mib"] <= sGoal);
    line("idle CPU, tab shown", sBig["screen_idle_cpu_pct"], "%",
         QStringLiteral("<= %1 (2 friends: %2 + 0.5 for noise)")
             .arg(sBase["screen_idle_cpu_pct"] + 0.5, 0, 'f', 1)
             .arg(sBase["screen_idle_cpu_pct"], 0, 'f', 1),
         sBig["screen_idle_cpu_pct"] <= sBase["screen_idle_cpu_pct"] + 0.5);
    // The exit code tells whether the runs delivered figures. A missed goal is printed but still
    // ends with 0.
    if (!withServer)
        return 0;

    // The whole road over the loopback server (slow with many people: the fake's own cost).
    const auto base = runChild(app.applicationFilePath(), 2, 0);
    const auto big = runChild(app.applicationFilePath(), friends, requests);
    if (base.isEmpty() || big.isEmpty()) {
        out << "a run failed" << Qt::endl;
        return 1;
    }
    out << "friends tab, software renderer, " << friends << " friends + " << requests
        << " requests (baseline: 2 friends)" << Qt::endl;
    // Shown without a limit: the text in the goal column names what the figure depends on, and the
    // verdict is passed as true.
    line("sign-in -> data in the state", big["signin_to_data_ms"], "ms", "(data layer)", true);
    line("data arrived -> list drawn", big["data_to_drawn_ms"], "ms", "<= 1000",
         big["data_to_drawn_ms"] <= 1000);
    line("longest UI stall while loading", big["load_stall_ms"], "ms", "<= 50",
         big["load_stall_ms"] <= 50);
    line("longest UI stall while scrolling", big["scroll_stall_ms"], "ms", "<= 50",
         big["scroll_stall_ms"] <= 50);
    line("scroll frame, median", big["scroll_frame_median_ms"], "ms", "<= 16.7",
         big["scroll_frame_median_ms"] <= 16.7);
    line("scroll frame, p99", big["scroll_frame_p99_ms"], "ms", "(display rate)", true);
    line("accept: request -> friend", big["accept_ms"], "ms", "(data layer)", true);
    line("longest UI stall while accepting", big["accept_stall_ms"], "ms", "<= 50",
         big["accept_stall_ms"] <= 50);
    const double rssGoal = base["rss_mib"] + 60;
    line("resident memory", big["rss_mib"], "MiB",
         QStringLiteral("<= %1 (2 friends: %2)")
             .arg(rssGoal, 0, 'f', 0)
             .arg(base["rss_mib"], 0, 'f', 0),
         big["rss_mib"] <= rssGoal);
    line("idle CPU, tab shown", big["idle_cpu_pct"], "%",
         QStringLiteral("<= %1 (2 friends: %2 + 0.5 for noise)")
             .arg(base["idle_cpu_pct"] + 0.5, 0, 'f', 1)
             .arg(base["idle_cpu_pct"], 0, 'f', 1),
         big["idle_cpu_pct"] <= base["idle_cpu_pct"] + 0.5);
    return 0;
}

#include "bench_friends.moc"
