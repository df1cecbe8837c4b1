// One Hourlune per user: the lock and socket hand-over in process, then the real `hourlune`:
// a second start hands over and exits 0, a crash (SIGKILL) does not block the next start, and
// SIGTERM ends it cleanly.
#include "host/single_instance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <thread>

using namespace hourlune;
using Request = SingleInstance::Request;

// QSignalSpy keeps signal arguments as QVariant, so the enum must be a known metatype before
// value<Request>() can take it out again.
Q_DECLARE_METATYPE(hourlune::SingleInstance::Request)

class TestSingleInstance : public QObject {
    Q_OBJECT

    // forward() blocks, so it runs on its own thread while this one serves the request.
    static bool forwardFrom(const QString &directory, Request request) {
        // The worker captures copies and builds its own SingleInstance, so no object of the
        // serving thread is used from the other one.
        auto answered = std::async(std::launch::async, [directory, request] {
            return SingleInstance(directory).forward(request, 5000);
        });
        // A zero wait only polls. Between polls the events of this thread are processed, for up to
        // 20 ms at a time, so that the claimed instance can accept and answer. Blocking in get()
        // here would starve it until forward() used up its 5000 ms.
        while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return answered.get();
    }

    QProcessEnvironment appEnvironment(const QTemporaryDir &home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), home.path());
        // The tests build SingleInstance(home.path()) to learn the socket and lock paths, so the
        // runtime directory of the child must be this same directory.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString envFile = home.filePath(QStringLiteral("env"));
        QFile file(envFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n");
        env.insert(QStringLiteral("HOURLUNE_ENV_FILE"), envFile);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // Starts `hourlune args` and waits for it to end; returns its exit code, -1 when it ran on.
    int runToEnd(const QProcessEnvironment &env, const QStringList &args, QByteArray *error) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(HOURLUNE_EXECUTABLE), args);
        // A process still running after 15 s has not handed over. It is killed and reaped, and
        // *error keeps its old value on this path.
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        *error = process.readAllStandardError();
        // A crash is also reported as -1, so a caller that compares with 0 accepts only a normal
        // exit.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Connects instead of looking for the file, because a killed owner can leave a socket file
    // behind that nobody answers. There are up to 300 tries with 50 ms between them, so about 15 s
    // when connections are refused at once. The probe sends nothing and is dropped on return.
    static bool waitForSocket(const QString &path) {
        for (int i = 0; i < 300; ++i) {
            QLocalSocket probe;
            probe.connectToServer(path);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Request>(); }

    void requestsOnTheWire() {
        for (Request request : {Request::Start, Request::Show, Request::Toggle})
            QCOMPARE(SingleInstance::decode(SingleInstance::encode(request)), request);
        QVERIFY(!SingleInstance::decode("quit\n"));
        QVERIFY(!SingleInstance::decode(""));
        // The whole line has to match; a known word at its start is not enough.
        QVERIFY(!SingleInstance::decode("toggle now\n"));
    }

    void secondClaimForwardsToTheFirst() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QSignalSpy requests(&first, &SingleInstance::requested);
        QVERIFY(first.claim());
        // The losing claimant is a temporary that is destroyed right here. That must leave the
        // lock and the socket of the first instance alone, which the forwards below depend on.
        QVERIFY(!SingleInstance(runtime.path()).claim());

        QVERIFY(forwardFrom(runtime.path(), Request::Toggle));
        QVERIFY(forwardFrom(runtime.path(), Request::Show));
        // The first forwardFrom() has returned before the second starts, so the spy must hold
        // Toggle at index 0 and Show at index 1.
        QTRY_COMPARE(requests.size(), 2);
        QCOMPARE(requests[0][0].value<Request>(), Request::Toggle);
        QCOMPARE(requests[1][0].value<Request>(), Request::Show);
        // Only the owner may use the socket.
        QCOMPARE(QFileInfo(first.socketPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void junkIsAnsweredAndIgnored() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QSignalSpy requests(&first, &SingleInstance::requested);
        QVERIFY(first.claim());
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("rm -rf /\n");
        // Both ends live in this thread, so the wait has to keep the event loop turning. It ends
        // on a reply or on a disconnect, and bytes received before a disconnect can still be read.
        QTRY_VERIFY(socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState);
        QCOMPARE(socket.readAll(), QByteArray("unknown request\n"));
        QCOMPARE(requests.size(), 0);

        // A line that never ends is cut off rather than buffered.
        QLocalSocket flood;
        flood.connectToServer(first.socketPath());
        QVERIFY(flood.waitForConnected(2000));
        // 4096 bytes without a newline never form a request; the instance has to close the
        // connection from its side and emit nothing.
        flood.write(QByteArray(4096, 'x'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(requests.size(), 0);
    }

    // A socket file nobody listens on (its owner crashed; the stale lock is covered with the
    // real program below) is replaced.
    void leftoverSocketIsReplaced() {
        QTemporaryDir runtime;
        // An ordinary file is enough to occupy the path: a connection to it fails, as it does when
        // the listener is gone. The temporary SingleInstance only supplies the path.
        QFile socketFile(SingleInstance(runtime.path()).socketPath());
        QVERIFY(socketFile.open(QIODevice::WriteOnly));
        socketFile.close();

        SingleInstance next(runtime.path());
        QSignalSpy requests(&next, &SingleInstance::requested);
        QVERIFY(next.claim());
        QVERIFY(forwardFrom(runtime.path(), Request::Show));
        QTRY_COMPARE(requests.size(), 1);
    }

    void noInstanceMeansNoAnswer() {
        QTemporaryDir runtime;
        // Nobody has claimed this directory, so forward() must report failure, which tells a
        // caller that there is no instance to hand over to.
        QVERIFY(!SingleInstance(runtime.path()).forward(Request::Show, 300));
    }

    void realProgramHandsOverAndSurvivesACrash() {
        QTemporaryDir home;
        const QProcessEnvironment env = appEnvironment(home);
        const QString socket = SingleInstance(home.path()).socketPath();

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(HOURLUNE_EXECUTABLE), {});
        QVERIFY(first.waitForStarted());
        // The later starts must find a listening owner; started too early, one of them could claim
        // the lock itself and run on.
        QVERIFY(waitForSocket(socket));

        QByteArray error;
        for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--toggle")},
                                        QStringList{QStringLiteral("--show")}}) {
            // A start that became an instance of its own would run on and give -1, so 0 shows that
            // the request was handed over. The first process must outlive all three.
            QCOMPARE(runToEnd(env, args, &error), 0);
            QCOMPARE(error, QByteArray());
        }
        QCOMPARE(first.state(), QProcess::Running);

        // Killed without a chance to clean up: the next start takes over.
        first.kill();
        QVERIFY(first.waitForFinished());
        // The lock file is still there, which proves that the next start meets a stale lock and
        // not a clean directory.
        QVERIFY(QFileInfo::exists(SingleInstance(home.path()).lockPath()));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(HOURLUNE_EXECUTABLE), {QStringLiteral("--show")});
        QVERIFY(second.waitForStarted());
        QVERIFY(waitForSocket(socket));
        // With nobody left to answer, a start with --show becomes the instance itself instead of
        // handing over and exiting.
        QVERIFY(!second.waitForFinished(500));
        QCOMPARE(runToEnd(env, {QStringLiteral("--toggle")}, &error), 0);
        QCOMPARE(second.state(), QProcess::Running);
        // The session ending (SIGTERM) is a clean exit that leaves nothing behind.
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        // Death by an unhandled SIGTERM would be reported as CrashExit, so NormalExit with code 0
        // shows that the program caught the signal and shut down by itself.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socket));
        QVERIFY(!QFileInfo::exists(SingleInstance(home.path()).lockPath()));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
