// The one-time loopback address the browser is sent to for sign-in: it redirects once, to this
// user's connections only, and the real address never appears on a command line.
#include "features/user/data/client/browser_handoff.h"
#include "features/user/data/repositories/pocketbase_auth_repository.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace hourlune;

namespace {

// Plays the browser with a plain HTTP client against a live loopback listener, and checks the
// lookup of a connection's owner separately on hand-written table rows. Client and listener share
// the test's thread, so a request has to be waited for with the event loop running; a blocking
// wait would hold back the very answer it waits for. Redirects are not followed, so the target
// below is compared as a header value and is not contacted.
const QUrl kTarget(QStringLiteral(
    "https://accounts.example.com/o/oauth2/auth?code_challenge=abc&state=secret-state"));

// With no HTTP answer the status stays 0, because a missing attribute converts to 0. A closed port
// is therefore told from a refusal by the error field, not by the status.
struct Answer {
    int status = 0;
    QByteArray location;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Answer fetch(const QUrl &url) {
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    // Qt 6 follows a redirect from http to https by default, which would hide the 303 and its
    // Location header from the tests.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that finished before the spy was attached would not emit again, and the wait would
    // then run its full five seconds.
    if (!reply->isFinished())
        finished.wait(5000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->rawHeader("Location"), reply->error()};
}

// A request for `url` sent by a program running as the user "nobody"; its status line.
QByteArray fetchAsNobody(const QUrl &url) {
    QProcess shell;
    // Runs in the child between fork and exec. The group goes first, since the process may no
    // longer change it once it has given up root; if either call fails the child exits, so no
    // request is sent under the wrong user.
    shell.setChildProcessModifier([] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
    });
    // Bash opens the TCP connection itself as descriptor 3. Reading one line is enough and does
    // not depend on the server closing the connection.
    const QString script =
        QStringLiteral(
            "exec 3<>/dev/tcp/127.0.0.1/%1 || exit 2; "
            "printf 'GET %2 HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\n\\r\\n' >&3; head -n1 <&3")
            .arg(url.port())
            .arg(url.path());
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
    // The handoff answers on this thread's event loop.
    (void)QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 10000);
    return shell.readAllStandardOutput().trimmed();
}

} // namespace

class TestBrowserHandoff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheOwnerOfALoopbackConnection_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("uid"); // -1: none found
        const QByteArray head = "  sl  local_address rem_address   st tx_queue rx_queue tr "
                                "tm->when retrnsmt   uid  timeout inode\n";
        // Port 0x9C40 = 40000 (the browser's end), 0x1F90 = 8080 (ours).
        QTest::newRow("browser end") << head + "   0: 0100007F:9C40 0100007F:1F90 01 "
                                               "00000000:00000000 00:00000000 00000000  1000 "
                                               "0 123 1 0 20 4 30 10 -1\n"
                                     << 1000;
        // A loopback connection has one row for each end. This one starts at 8080, so it names the
        // listener's owner, uid 0, and must not be taken for the browser's.
        QTest::newRow("our own end is not the peer")
            << head + "   0: 0100007F:1F90 0100007F:9C40 01 00000000:00000000 00:00000000 "
                      "00000000     0 0 124 1\n"
            << -1;
        QTest::newRow("other address")
            << head + "   0: 0200007F:9C40 0100007F:1F90 01 "
                      "00000000:00000000 00:00000000 00000000  1000 0 1\n"
            << -1;
        QTest::newRow("garbage") << QByteArray("x\n0: zz:zz yy:yy 01 a b c nope\n\n") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void readsTheOwnerOfALoopbackConnection() {
        QFETCH(QByteArray, table);
        QFETCH(int, uid);
        const auto owner = loopbackPeerUid(table, 40000, 8080);
        QCOMPARE(owner ? int(*owner) : -1, uid);
    }

    void redirectsOnceToTheRealAddress() {
        BrowserHandoff handoff(kTarget);
        QSignalSpy handed(&handoff, &BrowserHandoff::handedOver);
        const QUrl address = handoff.address();
        QCOMPARE(address.scheme(), QStringLiteral("http"));
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(address.path().size() > 40); // an unguessable one-time path
        QVERIFY(!address.toString().contains(QStringLiteral("secret-state")));

        // Another path on the same port is not it, and does not use it up.
        QUrl wrong = address;
        wrong.setPath(QStringLiteral("/guess"));
        QCOMPARE(fetch(wrong).status, 404);
        QVERIFY(handoff.isOpen());

        const Answer first = fetch(address);
        QCOMPARE(first.status, 303);
        QCOMPARE(first.location, kTarget.toEncoded());
        // The spy was attached before the wrong path was tried, so a count of 1 also shows that
        // the 404 announced nothing.
        QCOMPARE(handed.size(), 1);
        QVERIFY(!handoff.isOpen());
        // Never a second time.
        QCOMPARE(fetch(address).error, QNetworkReply::ConnectionRefusedError);
    }

    void refusesAnotherUsersProgram() {
        if (getuid() != 0)
            QSKIP("Needs root to run a program as another user");
        BrowserHandoff handoff(kTarget);
        QSignalSpy handed(&handoff, &BrowserHandoff::handedOver);
        const QUrl address = handoff.address();
        QCOMPARE(fetchAsNobody(address), QByteArray("HTTP/1.1 403 Forbidden"));
        // A refusal must leave the address usable, or another user's request could use up the
        // sign-in.
        QVERIFY(handoff.isOpen());
        QCOMPARE(handed.size(), 0);
        // The user's own browser still gets through.
        QCOMPARE(fetch(address).status, 303);
    }

    void closesAfterItsLifetime() {
        BrowserHandoff handoff(kTarget, std::chrono::milliseconds(50));
        // Copied while open, because address() is empty after closing and the last check still
        // needs the port.
        const QUrl address = handoff.address();
        QVERIFY(handoff.isOpen());
        QTRY_VERIFY(!handoff.isOpen());
        QVERIFY(handoff.address().isEmpty());
        QCOMPARE(fetch(address).error, QNetworkReply::ConnectionRefusedError);
    }

    void theLauncherGetsOnlyTheOneTimeAddress() {
        QList<QUrl> launched;
        const UrlOpener open = handingOff([&](const QUrl &url) { launched << url; });
        open(kTarget);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!launched[0].toString().contains(QStringLiteral("state")));
        // The opener has already returned here, so the handoff must outlive that call to answer.
        const Answer answer = fetch(launched[0]);
        QCOMPARE(answer.status, 303);
        QCOMPARE(answer.location, kTarget.toEncoded());
    }
};

QTEST_GUILESS_MAIN(TestBrowserHandoff)
#include "test_browser_handoff.moc"
