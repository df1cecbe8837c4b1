/*
 * Exercises the diagnostics code from the outside: it makes requests, runs bloc events and raises
 * failures, then checks what reached the shared log, the console or a local error service.
 * Log::instance() is the meeting point: HTTP, bloc, Qt and failure texts arrive there as LogEntry
 * values, and the tests read them back through findEntry, allText or a LogModel. Requests go to a
 * LoopbackServer, so their replies need a running event loop. Process-wide settings such as the
 * bloc observer, registered secrets and the console level are undone by the test that made them,
 * because later tests share the process.
 */
#include "features/diagnostics/bloc_log_observer.h"
#include "features/diagnostics/error_report_observer.h"
#include "features/diagnostics/error_reporting/error_reporter.h"
#include "features/diagnostics/http_interceptor.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/log_model.h"
#include "features/diagnostics/qt_messages.h"
#include "features/diagnostics/redact.h"
#include "features/diagnostics/uncaught.h"
#include "loopback_server.h"
#include "shared/bloc/bloc.h"
#include "shared/errors/failure.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>
#include <unistd.h>

using namespace hourlune;
using hourlune::test::LoopbackServer;

namespace {
// The wording of toString() is part of the expectations: the observer test looks for
// "CounterState(count: 0)" and "CounterState(count: 1)" in the details of the change entry.
struct CounterState {
    int count = 0;
    QString toString() const { return QStringLiteral("CounterState(count: %1)").arg(count); }
};
struct CounterEventIncrement {
    QString toString() const { return QStringLiteral("CounterEventIncrement()"); }
};
// Its handler throws, which gives the tests an event that fails without a state change.
struct CounterEventBreak {
    QString toString() const { return QStringLiteral("CounterEventBreak()"); }
};
} // namespace

class CounterBloc : public Bloc<CounterState> {
    Q_OBJECT
public:
    CounterBloc()
        : Bloc(CounterState{}) {
        on<CounterEventIncrement>(&CounterBloc::_onIncrement);
        on<CounterEventBreak>(&CounterBloc::_onBreak);
    }

private:
    // Builds a new state from the current one instead of changing it in place: a count of 0 emits
    // a state with count 1, so the old and the new state can both be logged.
    void _onIncrement(CounterEventIncrement, Emitter emit) { emit({state().count + 1}); }
    // Throws before anything is emitted, so the count must stay as it was. The exception text is
    // expected later as the entry's errorText.
    void _onBreak(CounterEventBreak, Emitter) { throw std::runtime_error("handler broke"); }
};

namespace {
// Everything the process writes to stdout and stderr while `body` runs.
template <typename Body> QByteArray consoleOutput(Body body) {
    // Text still buffered from before the call would otherwise be written into the capture file
    // and counted as output of the body.
    std::fflush(stdout);
    std::fflush(stderr);
    QTemporaryFile capture;
    capture.open();
    // The duplicates keep the real streams reachable while descriptors 1 and 2 point at the file.
    // Redirecting descriptors, not just the stdio objects, also catches code that writes to them
    // directly.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    body();
    // Flushed again before the streams are restored. Otherwise text the body left in a stdio
    // buffer would go to the real console later and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    // The redirected descriptors share the file's offset, which stands at the end after the
    // writes, so reading has to start from the beginning again.
    capture.seek(0);
    return capture.readAll();
}

// Searches from the oldest entry and returns the first match, or nullptr when there is none. The
// pointer refers to the log's own storage, so use it before the log is cleared or added to.
const LogEntry *findEntry(const QString &startsWith) {
    for (const LogEntry &entry : Log::instance().entries()) {
        if (entry.message.startsWith(startsWith))
            return &entry;
    }
    return nullptr;
}

// Joins message, details and error text of the entries, so that one search can show that a secret
// appears in none of these fields.
QString allText() {
    QString text;
    for (const LogEntry &entry : Log::instance().entries())
        text += entry.message + entry.details + entry.errorText + QLatin1Char('\n');
    return text;
}
} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. Without it findEntry could
    // match an entry left by an earlier test, and the exact entry counts below would not hold.
    void init() { Log::instance().clear(); }

    // Sends one request that succeeds and one that gets a 404, both with a key in the query, and
    // follows them into the Request, Response and Error entries.
    void httpEntriesMaskTheKey() {
        LoopbackServer server;
        // Picks the reply by path: "/missing" gets status 404 with a header and a JSON body to
        // look for, other paths get a JSON body with the default status, expected below as 200.
        server.answerFor = [](const LoopbackServer::Request &request) {
            LoopbackServer::Answer answer;
            if (request.url.path() == QLatin1String("/missing")) {
                answer.status = 404;
                answer.headers = {{"X-Reason", "gone"}};
                answer.body = R"({"status":"NOT_FOUND"})";
            } else {
                answer.body = R"({"results":[{"zone":"Europe/London"}],"status":"OK"})";
            }
            return answer;
        };
        NetworkAccessManager network;
        network.addInterceptor(&httpLogger());

        for (const QString &path : {QStringLiteral("/ok"), QStringLiteral("/missing")}) {
            QNetworkReply *reply = network.get(QNetworkRequest(
                QUrl(server.base() + path + QStringLiteral("?address=Paris&key=SECRET-KEY-1"))));
            // The spy is connected before wait() starts running the event loop, so a reply that
            // finishes there is not missed. A timeout makes wait() return false and fails the
            // test.
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(5000));
            reply->deleteLater();
        }

        // Both requests are logged with this prefix. The first match belongs to "/ok", which was
        // sent first.
        const LogEntry *request = findEntry(QStringLiteral("Request: GET "));
        QVERIFY(request);
        QCOMPARE(request->kind, LogEntry::Kind::Http);
        // Just the key's value is replaced. The address has to stay readable, or the entry would
        // be of little use when searching for a problem.
        QVERIFY(request->message.contains(QLatin1String("key=*****")));
        QVERIFY(request->message.contains(QLatin1String("address=Paris")));

        const LogEntry *response = findEntry(QStringLiteral("Response: GET "));
        QVERIFY(response);
        QVERIFY(response->message.contains(QLatin1String("\nStatus: 200")));
        // The server sent the JSON on one line, so finding line breaks and two-space indents here
        // proves that the logger reformats the body.
        QVERIFY2(response->message.contains(QLatin1String("{\n  \"results\": [\n    {\n")),
                 qPrintable(response->message));

        // The 404 is logged under "Error: GET " and not as a response, with the masked URL,
        // status, message, formatted body and reply headers together in one entry.
        const LogEntry *error = findEntry(QStringLiteral("Error: GET "));
        QVERIFY(error);
        QCOMPARE(error->level, LogLevel::Error);
        QVERIFY(error->message.contains(QLatin1String("/missing?address=Paris&key=*****")));
        QVERIFY(error->message.contains(QLatin1String("\nStatus: 404")));
        QVERIFY(error->message.contains(QLatin1String("\nMessage: ")));
        QVERIFY(error->message.contains(QLatin1String("\"status\": \"NOT_FOUND\"")));
        QVERIFY(error->message.contains(QLatin1String("X-Reason: gone")));

        // Searches the whole log, because the key could also slip into an entry or field that was
        // not looked at above.
        QVERIFY(!allText().contains(QLatin1String("SECRET-KEY-1")));
    }

    void maskedUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only key") << "https://h/p?key=abc"
                                  << "https://h/p?key=*****";
        QTest::newRow("key in the middle") << "https://h/p?a=1&key=abc&b=2"
                                           << "https://h/p?a=1&key=*****&b=2";
        QTest::newRow("no key") << "https://h/p?a=1"
                                << "https://h/p?a=1";
        // "monkey=" ends in "key=", so a plain text search for "key=" would mask the wrong value
        // as well. The parameter name has to match as a whole.
        QTest::newRow("other names kept") << "https://h/p?monkey=1&key=x"
                                          << "https://h/p?monkey=1&key=*****";
    }
    // maskedUrl takes a parsed URL and redact takes free text, yet both must give the same result.
    // The row's key is not registered as a secret, so the parameter name alone has to trigger the
    // mask.
    void maskedUrl() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(hourlune::maskedUrl(QUrl(url)), expected);
        QCOMPARE(redact(url), expected);
    }

    // A registered key holding a space, "%" or "+" never shows, nor does any part of it, in
    // the texts the log gets: the request line, Qt's error text (which decodes spaces) and the
    // encoded URL.
    void keysWithSpaceOrPercentAreMaskedWhole_data() {
        // The keys have the special character before "TAIL" and end in or near "xyz", so a mask
        // that stops at that character leaves one of the two words behind for the checks to find.
        QTest::addColumn<QString>("key");
        QTest::newRow("space") << "AIzaHEAD TAILxyz";
        QTest::newRow("percent") << "AIzaHEAD%TAILxyz";
        // This key contains the literal characters "%20". Encoding turns them into "%2520", so
        // decoding once gives back the key, while decoding twice would give a different one.
        QTest::newRow("encoded-looking") << "AIzaHEAD%20TAILxyz";
        QTest::newRow("plus and space") << "AIzaHEAD+TAIL xyz";
    }
    void keysWithSpaceOrPercentAreMaskedWhole() {
        QFETCH(QString, key);
        registerSecret(key);
        QUrl url(QStringLiteral("https://maps.example/maps/api/geocode/json"));
        // The value is already percent-encoded, with "," left as it is, and StrictMode makes QUrl
        // take the query as written instead of repairing it.
        url.setQuery(QStringLiteral("address=x&key=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(key, ",")) +
                         QStringLiteral("&language=en"),
                     QUrl::StrictMode);
        // The same key in four forms: a masked URL, a URL in readable form inside an error text, a
        // fully encoded URL, and the raw key in a sentence. In the last one, a rule that ends the
        // value at the first space would leave the rest visible.
        const QStringList texts{
            hourlune::maskedUrl(url),
            redact(QStringLiteral("Error transferring %1 - server replied: Bad Request")
                       .arg(url.toString())),
            redact(QString::fromLatin1(url.toEncoded())),
            redact(QStringLiteral("key=") + key + QStringLiteral(" was refused")),
        };
        // Comes after the texts are made, since redact needs the registration, but before the
        // checks, since a failing check leaves the function and would keep the key registered for
        // later tests.
        forgetSecret(key);
        for (const QString &text : texts) {
            QVERIFY2(!text.contains(QLatin1String("TAIL")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("xyz")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("*****")), qPrintable(text));
        }
        QCOMPARE(redact(key), key); // forgotten
    }

    // A malformed key with an inner space and a "," or "/" is in Qt's own error text in the
    // form Qt shows a URL (space decoded, "," kept, "/" encoded): taken from a real request.
    void keyInQtsOwnErrorTextIsMaskedWhole_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("space and comma") << "AIzaHEAD TAIL,xyz";
        // Encoding gives "AIzaHEAD%20TAIL%2Fxyz", but Qt's text shows "AIzaHEAD TAIL%2Fxyz". That
        // is neither the raw nor the fully encoded key, so comparing with just those two forms
        // would miss it.
        QTest::newRow("space and slash") << "AIzaHEAD TAIL/xyz";
        QTest::newRow("all three") << "AIzaHEAD,TAIL /xyz";
        QTest::newRow("percent and comma") << "AIzaHEAD%TAIL, xyz";
    }
    void keyInQtsOwnErrorTextIsMaskedWhole() {
        QFETCH(QString, key);
        LoopbackServer server;
        // An error status makes Qt build an error text that contains the request URL, which is the
        // text under test.
        server.answer.status = 403;
        server.answer.body = R"({"status":"REQUEST_DENIED"})";
        registerSecret(key);
        NetworkAccessManager network;
        network.addInterceptor(&httpLogger());
        // Built as the Google client builds it: every value encoded but ",".
        QUrl url(server.base() + QStringLiteral("/maps/api/geocode/json"));
        url.setQuery(QStringLiteral("address=x&key=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(key, ",")) +
                         QStringLiteral("&language=en"),
                     QUrl::StrictMode);
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        // Copied first, because the reply that owns the text is deleted on the next line.
        const QString qtText = reply->errorString();
        delete reply;
        // The case is real: Qt's text carries the key's tail.
        QVERIFY2(qtText.contains(QLatin1String("xyz")), qPrintable(qtText));
        const QString masked = redact(qtText);
        const LogEntry *error = findEntry(QStringLiteral("Error: GET "));
        // The entry's message is read after this call, so it passes only if the text was masked
        // when it was logged, not when it is read.
        forgetSecret(key);
        QVERIFY(error);
        for (const QString &text : {masked, error->message}) {
            QVERIFY2(!text.contains(QLatin1String("TAIL")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("xyz")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("key=*****")), qPrintable(text));
        }
    }

    void blocObserverWritesTheTexts() {
        setupBlocObserver();
        int uncaught = 0;
        // The handler holds a reference to the local counter, so it has to be removed before this
        // function returns.
        setUncaughtHandler([&](std::exception_ptr, const QString &) { ++uncaught; });

        CounterBloc bloc;
        bloc.add(CounterEventIncrement{});
        // QTRY_COMPARE runs the event loop until the value matches or time runs out, so the test
        // does not rely on add() handling the event at once. Waiting here also fixes the order of
        // the log entries.
        QTRY_COMPARE(bloc.state().count, 1);
        bloc.add(CounterEventBreak{});
        QTRY_COMPARE(uncaught, 1);

        const auto &entries = Log::instance().entries();
        // The increment gives two entries, event and change. The break gives two as well, event
        // and error, with no change entry because nothing was emitted.
        QCOMPARE(entries.size(), size_t(4));
        QCOMPARE(entries[0].message,
                 QStringLiteral("CounterBloc receive event:\nCounterEventIncrement()"));
        QCOMPARE(entries[0].kind, LogEntry::Kind::Bloc);
        QCOMPARE(entries[1].message, QStringLiteral("CounterBloc changed"));
        QVERIFY(entries[1].details.contains(QLatin1String("CounterState(count: 0)")));
        QVERIFY(entries[1].details.contains(QLatin1String("CounterState(count: 1)")));
        QCOMPARE(entries[2].message,
                 QStringLiteral("CounterBloc receive event:\nCounterEventBreak()"));
        QCOMPARE(entries[3].message, QStringLiteral("CounterBloc"));
        QCOMPARE(entries[3].level, LogLevel::Error);
        QCOMPARE(entries[3].errorText, QStringLiteral("handler broke"));
        QCOMPARE(bloc.state().count, 1); // the state stays

        // The container keeps handling events after a failure.
        bloc.add(CounterEventIncrement{});
        QTRY_COMPARE(bloc.state().count, 2);
        setUncaughtHandler({});
        BlocObserver::setCurrent(nullptr);
    }

    // Follows one handled failure along both paths, into the log and through ErrorReportObserver
    // to the service, and then checks which kinds of entry stay in the log.
    void handledFailureIsReportedOnceAndShownOnce() {
        LoopbackServer server;
        server.answer.body = R"({"id":"x"})";
        ErrorReporter reporter;
        QVERIFY(reporter.init(QStringLiteral("http://public@127.0.0.1:%1/42").arg(server.port())));
        ErrorReportObserver observer(reporter);
        // The log is given the address of a local object, so removeObserver at the end of the test
        // has to run before the observer is destroyed.
        Log::instance().addObserver(&observer);
        // Connected before the failure is handled, so that the service's answer cannot arrive
        // unnoticed.
        QSignalSpy answered(&reporter, &ErrorReporter::answered);

        Log::instance().handle(std::make_exception_ptr(Failure(QStringLiteral("Sign-in failed"))));
        QVERIFY(answered.wait(5000));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests[0].body.contains("Sign-in failed"));
        QCOMPARE(std::count_if(Log::instance().entries().begin(), Log::instance().entries().end(),
                               [](const LogEntry &e) {
                                   return e.message == QLatin1String("Sign-in failed");
                               }),
                 1);

        // Lines, warnings, error lines and adapter entries never go to the service.
        Log::instance().log(QStringLiteral("line"));
        Log::instance().warning(QStringLiteral("warning"));
        Log::instance().error(QStringLiteral("error"),
                              std::make_exception_ptr(Failure(QStringLiteral("x"))));
        // Error level alone must not cause a report. This entry has it, but its kind is Bloc and
        // it enters through add() instead of handle().
        LogEntry bloc;
        bloc.kind = LogEntry::Kind::Bloc;
        bloc.level = LogLevel::Error;
        Log::instance().add(bloc);
        // No signal can announce that nothing was sent, so the event loop runs for a while to let
        // an unwanted request reach the server. The zero in-flight count then rules out one still
        // under way.
        QTest::qWait(300);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(reporter.inFlight(), 0);
        Log::instance().removeObserver(&observer);
    }

    void nothingReachesTheConsole() {
        LoopbackServer server;
        setupBlocObserver();
        // The body covers direct calls, bloc events and a request. Waiting for the reply keeps the
        // event loop running inside the capture, so output from work done there is caught too.
        const QByteArray output = consoleOutput([&] {
            Log::instance().log(QStringLiteral("a line"));
            Log::instance().warning(QStringLiteral("a warning"));
            Log::instance().error(QStringLiteral("an error"),
                                  std::make_exception_ptr(Failure(QStringLiteral("f"))));
            Log::instance().handle(std::make_exception_ptr(Failure(QStringLiteral("handled"))));
            CounterBloc bloc;
            bloc.add(CounterEventIncrement{});
            bloc.add(CounterEventBreak{});
            NetworkAccessManager network;
            network.addInterceptor(&httpLogger());
            QNetworkReply *reply =
                network.get(QNetworkRequest(QUrl(server.base() + QStringLiteral("/x"))));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(5000);
            delete reply;
        });
        BlocObserver::setCurrent(nullptr);
        QVERIFY2(output.isEmpty(), output.constData());
        // Guards against an empty result that only means nothing was logged: the entries must
        // exist although the console stayed silent.
        QVERIFY(Log::instance().entries().size() >= 8);
    }

    // The host sets a console level: from it up, the app's lines and Qt's own messages also go
    // to standard error in Qt's form, each once, secrets masked; below it, only to the log.
    void consoleLevelMirrorsToStandardError_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // These are complete output lines. The app's lines carry the "hourlune: " prefix and Qt's
        // own message does not, an error adds its text after a colon, and the secret is already
        // masked.
        const QStringList always = {QStringLiteral("hourlune: a warning"),
                                    QStringLiteral("hourlune: an error: f"),
                                    QStringLiteral("hourlune: handled"), QStringLiteral("qt says"),
                                    QStringLiteral("hourlune: key *****")};
        QTest::newRow("warnings") << int(LogLevel::Warning) << always
                                  << QStringList{QStringLiteral("a line"),
                                                 QStringLiteral("qt debug"),
                                                 QStringLiteral("s3cr3t-value")};
        // Debug level adds the plain line and Qt's debug message, making seven lines instead of
        // five. The secret stays hidden at this level too.
        QTest::newRow("verbose") << int(LogLevel::Debug)
                                 << always + QStringList{QStringLiteral("hourlune: a line"),
                                                         QStringLiteral("qt debug")}
                                 << QStringList{QStringLiteral("s3cr3t-value")};
    }
    void consoleLevelMirrorsToStandardError() {
        QFETCH(int, level);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        registerSecret(QStringLiteral("s3cr3t-value"));
        Log::setConsoleLevel(static_cast<LogLevel>(level));
        const QtMessageHandler previous = routeQtMessagesToLog();
        const QByteArray output = consoleOutput([] {
            Log::instance().log(QStringLiteral("a line"));
            Log::instance().warning(QStringLiteral("a warning"));
            Log::instance().error(QStringLiteral("an error"),
                                  std::make_exception_ptr(Failure(QStringLiteral("f"))));
            Log::instance().handle(std::make_exception_ptr(Failure(QStringLiteral("handled"))));
            Log::instance().warning(QStringLiteral("key s3cr3t-value"));
            qWarning("qt says");
            qDebug("qt debug");
        });
        // The handler, console level and secret are all restored before the first check, because a
        // failing check returns early and would pass them on to later tests.
        qInstallMessageHandler(previous);
        Log::setConsoleLevel(std::nullopt);
        forgetSecret(QStringLiteral("s3cr3t-value"));
        const QString text = QString::fromLocal8Bit(output);
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        // Shown texts must equal a whole line exactly once, which catches duplicates. Hidden texts
        // are searched anywhere in the output, and the line count at the end rules out additional
        // lines.
        for (const QString &line : shown)
            QVERIFY2(lines.count(line) == 1, qPrintable(line + QStringLiteral(" in:\n") + text));
        for (const QString &word : hidden)
            QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" in:\n") + text));
        QCOMPARE(lines.size(), shown.size());
        // The in-app log keeps everything, whatever reached the console.
        QVERIFY(findEntry(QStringLiteral("qt debug")));
        QVERIFY(findEntry(QStringLiteral("a line")));
    }

    void logModelFollowsTheLog() {
        LogModel model;
        QCOMPARE(model.rowCount(), 0);
        Log::instance().log(QStringLiteral("first"), LogLevel::Info);
        Log::instance().handle(std::make_exception_ptr(Failure(QStringLiteral("boom"))));
        // The model was created before the entries and is never told to refresh, so the two rows
        // show that it follows the log by itself.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), LogModel::MessageRole).toString(),
                 QStringLiteral("first"));
        QCOMPARE(model.data(model.index(0), LogModel::LevelRole).toString(),
                 QStringLiteral("info"));
        QCOMPARE(model.data(model.index(1), LogModel::KindRole).toString(),
                 QStringLiteral("exception"));
        QVERIFY(model.textAt(1).contains(QLatin1String("ERROR boom")));

        // At capacity, every add drops the oldest row.
        for (int i = 0; i < Log::kCapacity; ++i)
            Log::instance().log(QString::number(i));
        QCOMPARE(model.rowCount(), Log::kCapacity);
        QCOMPARE(model.data(model.index(0), LogModel::MessageRole).toString(), QStringLiteral("0"));

        // Clearing must reach views as a single model reset.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop for network replies
// without needing a display.
QTEST_GUILESS_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
