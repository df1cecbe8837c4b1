#include "features/config/env.h"
#include "features/updater/appcast.h"
#include "features/updater/auto_update.h"
#include "features/updater/updater.h"
#include "features/updater/version_comparator.h"
#include "loopback_server.h"
#include "shared/errors/failure.h"
#include "support/await.h"
#include "support/fixtures.h"

#include <QSignalSpy>
#include <QtTest>

using namespace hourlune;
using hourlune::test::LoopbackServer;

class TestUpdater : public QObject {
    Q_OBJECT

    UpdateFilter mac(const QString &host, const QString &os, QStringList channels = {}) {
        // Only the app version, system version and allowed channels vary; the platform is always
        // macOS. With no channels given, items that belong to a channel are left out.
        return UpdateFilter{host, QStringLiteral("macos"), os, channels};
    }

private Q_SLOTS:
    // Runs before each test, so values set by one test, such as the non-desktop answer, do not
    // carry over to the next.
    void init() {
        Env::instance().reset();
        AutoUpdate::setIsDesktop([] { return true; });
    }

    void comparesVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("9 < 10 in the middle") << "1.9.2"
                                              << "1.10.0" << -1;
        QTest::newRow("9 < 10") << "9"
                                << "10" << -1;
        QTest::newRow("padded") << "1.10"
                                << "1.10.0" << 0;
        QTest::newRow("longer build") << "1.10.0"
                                      << "1.10.0.1" << -1;
        QTest::newRow("beta before release") << "1.10.0b2"
                                             << "1.10.0" << -1;
        QTest::newRow("alpha before beta") << "1.10.0a1"
                                           << "1.10.0b1" << -1;
        QTest::newRow("b4 < b10") << "1.2.3b4"
                                  << "1.2.3b10" << -1;
        QTest::newRow("rc before release") << "1.2.3rc1"
                                           << "1.2.3" << -1;
        QTest::newRow("number beats letters") << "1.0.1"
                                              << "1.0b" << 1;
        QTest::newRow("build in parentheses") << "1.0 (45)"
                                              << "1.0 (46)" << -1;
        QTest::newRow("dash ignored") << "2.1-abc123"
                                      << "2.1-def456" << 0;
        QTest::newRow("semver suffix ignored") << "1.0.0-rc.1"
                                               << "1.0.0" << 0;
        QTest::newRow("os versions") << "10.15"
                                     << "11.0" << -1;
        QTest::newRow("leading zeros") << "1.01"
                                       << "1.1" << 0;
        // A build suffix never makes a version older than the same release without one.
        QTest::newRow("build above none") << "0.1.0+2"
                                          << "0.1.0" << 1;
        QTest::newRow("letter build above none") << "0.1.0+b1"
                                                 << "0.1.0" << 1;
        QTest::newRow("rc build above none") << "0.1.0+rc"
                                             << "0.1.0" << 1;
        QTest::newRow("padded release with build") << "0.1+1"
                                                   << "0.1.0" << 1;
        QTest::newRow("builds ordered") << "0.1.0+2"
                                        << "0.1.0+10" << -1;
        QTest::newRow("build below next release") << "0.1.0+99"
                                                  << "0.1.1" << -1;
        QTest::newRow("empty build is none") << "0.1.0+"
                                             << "0.1.0" << 0;
        QTest::newRow("build before dash suffix") << "0.1.0+2-abc"
                                                  << "0.1.0+2" << 0;
    }
    void comparesVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(std::clamp(compareVersions(a, b), -1, 1), order);
        QCOMPARE(std::clamp(compareVersions(b, a), -1, 1), -order);
    }

    // Odd texts included, the comparison is an order: antisymmetric, transitive, and the
    // newest of a list is the same whatever the list's order.
    void versionComparisonIsATotalOrder() {
        const QStringList versions{"1",
                                   "1.0",
                                   "1.0.0",
                                   "1.",
                                   ".1",
                                   "1..0",
                                   "1 0",
                                   "1,0",
                                   "1_0",
                                   "1.a",
                                   "1a",
                                   "1.0a",
                                   "1.0b",
                                   "1.0.b",
                                   "1.0b2",
                                   "1b1",
                                   "1.0 beta",
                                   "beta",
                                   "a",
                                   "",
                                   "-",
                                   "-1",
                                   "-a",
                                   "1-2",
                                   "1.0.1",
                                   "0.9",
                                   "9",
                                   "10",
                                   "010",
                                   "0",
                                   "00",
                                   "1.0a.1",
                                   "1.0.a1",
                                   "99999999999999999999",
                                   "18446744073709551616",
                                   "18446744073709551617",
                                   "1.0(45)",
                                   "1.0 (45)",
                                   "Ω",
                                   "1.0Ω",
                                   "\u0661.\u0662",
                                   "1.2",
                                   "1.0rc1",
                                   "1.0.0rc1",
                                   "1.0.0.0.1",
                                   "1..",
                                   "..",
                                   "1.0b",
                                   "1.0B",
                                   "a1",
                                   "a.1",
                                   "1a1",
                                   "1.a.1",
                                   "1+2",
                                   "1.0+2",
                                   "1.0+b",
                                   "1.0+",
                                   "+1",
                                   "1+2-3",
                                   "1+2+3",
                                   "1.0b+2"};
        const auto cmp = [](const QString &a, const QString &b) {
            return std::clamp(compareVersions(a, b), -1, 1);
        };
        for (const QString &a : versions) {
            QCOMPARE(cmp(a, a), 0);
            for (const QString &b : versions) {
                if (cmp(a, b) != -cmp(b, a))
                    QFAIL(qPrintable(QStringLiteral("not antisymmetric: \"%1\" \"%2\"").arg(a, b)));
                for (const QString &c : versions) {
                    const bool broken = (cmp(a, b) <= 0 && cmp(b, c) <= 0 && cmp(a, c) > 0) ||
                                        (cmp(a, b) == 0 && cmp(b, c) == 0 && cmp(a, c) != 0);
                    if (broken)
                        QFAIL(qPrintable(
                            QStringLiteral("not transitive: \"%1\" \"%2\" \"%3\"").arg(a, b, c)));
                }
            }
        }
        QCOMPARE(cmp("99999999999999999999", "18446744073709551616"), 1);
        QCOMPARE(cmp("18446744073709551617", "18446744073709551616"), 1);
        QCOMPARE(cmp(QString::fromUtf8("\u0661.\u0662"), "1.2"), 0);

        // The newest of a list, taken as the appcast reader does, in every rotation.
        QStringList list = versions;
        QString newest;
        for (qsizetype turn = 0; turn < list.size(); ++turn) {
            list.append(list.takeFirst());
            QString best = list.first();
            for (const QString &v : list) {
                if (cmp(v, best) > 0)
                    best = v;
            }
            if (turn == 0)
                newest = best;
            QCOMPARE(cmp(best, newest), 0);
        }
    }

    void choosesTheUpdate_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("offered"); // empty: none
        // The feed also holds 1.11.0 beta 1, which is higher but belongs to a channel this host
        // has not allowed.
        QTest::newRow("numeric, not text order") << "1.9.2"
                                                 << "14.5" << QStringList() << "1.10.0";
        QTest::newRow("beta allowed") << "1.9.2"
                                      << "14.5" << QStringList{"beta"} << "1.11.0 beta 1";
        QTest::newRow("already newest") << "1.10.0"
                                        << "14.5" << QStringList() << "";
        // 1.10.0 needs a newer system than 10.15.7, and 1.9.2 is what the host already runs, so
        // nothing remains.
        QTest::newRow("system too old") << "1.9.2"
                                        << "10.15.7" << QStringList() << "";
        // The same old system with host 1.9.1 is still offered 1.9.2: the search falls back to the
        // newest item that fits and does not give up at the first unsuitable one.
        QTest::newRow("older host, old system") << "1.9.1"
                                                << "10.15.7" << QStringList() << "1.9.2";
    }
    void choosesTheUpdate() {
        QFETCH(QString, host);
        QFETCH(QString, os);
        QFETCH(QStringList, channels);
        QFETCH(QString, offered);
        const auto items =
            parseAppcast(test::readFixture(QStringLiteral("appcast/appcast.xml")),
                         QUrl(QStringLiteral("https://updates.example.com/clock/appcast.xml")));
        // Parsing keeps all three items, the beta included; filtering is left to chooseUpdate.
        QCOMPARE(items.size(), size_t(3));
        const auto update = chooseUpdate(items, mac(host, os, channels));
        QCOMPARE(update.has_value(), !offered.isEmpty());
        if (update)
            QCOMPARE(update->displayVersion, offered);
    }

    void readsItemDetails() {
        const QUrl feed(QStringLiteral("https://updates.example.com/clock/appcast.xml"));
        const QByteArray xml = test::readFixture(QStringLiteral("appcast/appcast.xml"));
        // The last argument lists the preferred languages for release notes.
        const auto items = parseAppcast(xml, feed, {QStringLiteral("ru")});
        QCOMPARE(items[0].releaseNotesLink.toString(),
                 QStringLiteral("https://updates.example.com/clock/notes/1.9.2.html")); // trimmed
        QCOMPARE(items[1].channel, QStringLiteral("beta"));
        // This item has notes in several languages, and the Russian link wins for "ru".
        QCOMPARE(items[2].releaseNotesLink.toString(),
                 QStringLiteral("https://updates.example.com/clock/notes/1.10.0.ru.html"));
        const auto english = parseAppcast(xml, feed, {QStringLiteral("de")});
        // No German notes exist, so the link falls back to the English page.
        QCOMPARE(english[2].releaseNotesLink.toString(),
                 QStringLiteral("https://updates.example.com/clock/notes/1.10.0.html"));
        QCOMPARE(english[2].pageUrl(), english[2].releaseNotesLink);
    }

    // Like the reference updater, one unreadable item fails the whole feed: nothing is offered.
    void rejectsBadFeeds_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("item without version")
            << test::readFixture(QStringLiteral("appcast/appcast_malformed_item.xml"));
        // The item element is never closed.
        QTest::newRow("not well-formed") << QByteArray("<rss><channel><item></channel></rss>");
        // XML requires a literal ampersand to be written as an entity.
        QTest::newRow("bare ampersand")
            << QByteArray("<rss><channel><title>A & B</title></channel></rss>");
        // This one is well-formed, so it is the root element that gets it refused.
        QTest::newRow("not rss") << QByteArray("<html><body/></html>");
        // The item has a version and an enclosure, so the file: address is what makes it
        // unacceptable.
        QTest::newRow("file archive") << QByteArray(
            "<rss "
            "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
            "<sparkle:version>2.0</sparkle:version><enclosure url=\"file:///tmp/x.zip\"/></item>"
            "</channel></rss>");
    }
    void rejectsBadFeeds() {
        QFETCH(QByteArray, xml);
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 parseAppcast(xml, QUrl(QStringLiteral("https://u/appcast.xml"))));
    }

    // The feed address is the base followed directly by "appcast.xml".
    void checksTheFeed_data() {
        // The base is joined as plain text, so the configured value has to bring its own trailing
        // slash.
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("requestedPath");
        QTest::newRow("with slash") << "/clock/"
                                    << "/clock/appcast.xml";
        QTest::newRow("without slash") << "/clock"
                                       << "/clockappcast.xml";
    }
    void checksTheFeed() {
        QFETCH(QString, basePath);
        QFETCH(QString, requestedPath);
        LoopbackServer server;
        server.answer.headers = {{"Content-Type", "application/rss+xml"}};
        server.answer.body = test::readFixture(QStringLiteral("appcast/appcast.xml"));
        Updater updater(mac(QStringLiteral("1.9.2"), QStringLiteral("14.5")));
        // Without a start delay the first check falls well within the five-second wait below.
        updater.setStartDelay(std::chrono::milliseconds(0));
        // AutoUpdate keeps a pointer to this local object, so it is cleared at the end of the
        // test.
        AutoUpdate::setUpdater(&updater);
        Env::instance().setValues(
            {{QStringLiteral("UPDATER_STATIC_URL"), server.base() + basePath}});
        // The spies are connected before the check is started, so that no signal is missed.
        QSignalSpy offered(&updater, &Updater::updateAvailable);
        QSignalSpy finished(&updater, &Updater::checkFinished);

        test::await(AutoUpdate::checkUpdates());
        QCOMPARE(updater.feedUrl().toString(), server.base() + requestedPath);
        // checkUpdates sets an hourly interval; an Updater it has not configured reports 86400
        // seconds, as nonDesktopContactsNothing shows.
        QCOMPARE(updater.scheduledCheckInterval(), std::chrono::seconds(3600));
        // checkUpdates only schedules the check. wait() needs an emission that comes after it is
        // called, so the check must still be running when checkUpdates returns.
        QVERIFY(finished.wait(5000));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].url.path(), requestedPath);
        QCOMPARE(offered.size(), 1);
        // Host 1.9.2 on system 14.5 without channels gets 1.10.0, as in the first row of
        // choosesTheUpdate_data.
        QCOMPARE(updater.availableUpdate()->version, QStringLiteral("1.10.0"));
        AutoUpdate::setUpdater(nullptr);
    }

    void failedCheckOffersNothing() {
        LoopbackServer server;
        server.answer.body =
            test::readFixture(QStringLiteral("appcast/appcast_malformed_item.xml"));
        Updater updater(mac(QStringLiteral("1.9.2"), QStringLiteral("14.5")));
        updater.setFeedUrl(QUrl(server.base() + QStringLiteral("/appcast.xml")));
        // Here the server answers, but the feed has an item without a version, so the failure
        // comes from parsing.
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(updater.check()));
        // The same Updater is checked again, now against an HTTP error. Both kinds of failure
        // reach the caller as Failure and leave no update on offer.
        server.answer.status = 503;
        server.answer.body = "down";
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(updater.check()));
        QVERIFY(!updater.availableUpdate());
    }

    void nonDesktopContactsNothing() {
        Updater updater(mac(QStringLiteral("1.9.2"), QStringLiteral("14.5")));
        AutoUpdate::setUpdater(&updater);
        AutoUpdate::setIsDesktop([] { return false; });
        // init() has emptied the environment, so reading the base address here would fail as in
        // absentKeyFailsNamingIt.
        test::await(AutoUpdate::checkUpdates()); // no environment read either
        QVERIFY(updater.feedUrl().isEmpty());
        // One day is the interval of an Updater that checkUpdates has left alone.
        QCOMPARE(updater.scheduledCheckInterval(), std::chrono::seconds(86400));
        AutoUpdate::setUpdater(nullptr);
    }

    void absentKeyFailsNamingIt() {
        // Another key is set, so the environment holds values and only the updater's key is
        // absent.
        Env::instance().setValues({{QStringLiteral("GOOGLE_MAP_API_KEY"), QString()}});
        // The exception is caught by hand because its message has to be examined, not just its
        // type.
        try {
            test::await(AutoUpdate::checkUpdates());
            QFAIL("checkUpdates did not fail");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QLatin1String("UPDATER_STATIC_URL")));
        }
    }

    void emptyBaseSwitchesChecksOff() {
        Updater updater(mac(QStringLiteral("1.9.2"), QStringLiteral("14.5")));
        AutoUpdate::setUpdater(&updater);
        // The key is present this time, only without an address. That is a valid way to turn
        // checks off, so checkUpdates returns normally and sets no feed.
        Env::instance().setValues({{QStringLiteral("UPDATER_STATIC_URL"), QString()}});
        test::await(AutoUpdate::checkUpdates());
        QVERIFY(updater.feedUrl().isEmpty());
        AutoUpdate::setUpdater(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
