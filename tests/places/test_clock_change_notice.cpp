// The notice the day before the own zone's clocks change: when it comes, what it says, that it
// comes once (also after a restart), and how it reaches the desktop over D-Bus (a fake
// notification server on a private bus).
#include "features/diagnostics/log.h"
#include "features/places/data/device/desktop_notifications.h"
#include "features/places/domain/time/clock_change_notice.h"
#include "shared/domain/entities/timezone.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace hourlune;

namespace {

// One notify call kept by value, so a test can check the number of notices and their exact texts
// after the check has returned.
struct Sent {
    QString summary;
    QString body;
};

// Takes the desktop's place: notify only appends, so sent holds the notices in the order they
// came. A test keeps its own shared pointer to it and reads the list while the notice under test
// still uses it.
class RecordingNotifications : public DesktopNotifications {
public:
    void notify(const QString &summary, const QString &body) override {
        sent.push_back({summary, body});
    }
    std::vector<Sent> sent;
};

// The trailing Z in the text is what makes the result UTC; without it Qt::ISODate gives local time
// and the expected moments would depend on the zone set. Malformed text gives an invalid
// QDateTime, not an error.
QDateTime utc(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// What a desktop's notification daemon is asked, as it receives it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app, icon, summary, body;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;

public Q_SLOTS:
    // Qt derives the D-Bus signature from the name and the parameter types, so the two unnamed
    // parameters must stay or a caller's message would no longer match.
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &hints, int timeout) {
        calls.append({app, icon, summary, body, hints, timeout});
        // Counted after the append, so the first id is 1; the notification standard does not allow
        // 0 as an id.
        return uint(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

} // namespace

class TestClockChangeNotice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_stores = 0;

    // The counter goes up before it is used, so the first file is prefs1.ini and no two calls
    // share one. A change remembered by one test or data row therefore cannot silence another.
    std::shared_ptr<QSettings> freshStore() {
        return std::make_shared<QSettings>(
            m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_stores)), QSettings::IniFormat);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Fixes the device's zone whatever machine runs the test; the row with neither zone nor
        // name expects Berlin because of this line.
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
    }

    // Which moments bring a notice and what it says. Europe's clocks go back on Sunday
    // 25 October 2026 at 01:00 UTC (03:00 there), America's forward on 8 March 2026.
    void when_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QString>("body"); // empty: no notice
        // 12:00 UTC is 14:00 in Berlin on the 24th. The hour in the text is the one the clocks
        // show before they move, 03:00, not the 02:00 they go back to.
        QTest::newRow("the day before") << "Europe/Berlin"
                                        << "Berlin" << utc("2026-10-24T12:00:00Z") << false
                                        << "Berlin: clocks go back 1 h at 03:00 tomorrow";
        // 22:05 UTC on the 23rd is already 00:05 on the 24th in Berlin: the day is counted in the
        // zone, not in UTC.
        QTest::newRow("just after midnight of the day before")
            << "Europe/Berlin"
            << "Berlin" << utc("2026-10-23T22:05:00Z") << false
            << "Berlin: clocks go back 1 h at 03:00 tomorrow";
        QTest::newRow("two days before") << "Europe/Berlin"
                                         << "Berlin" << utc("2026-10-23T12:00:00Z") << false << "";
        // Here it is 01:30 on the 25th in Berlin. The change is still an hour and a half ahead,
        // but "tomorrow" would be wrong, so nothing is sent.
        QTest::newRow("the day itself, before the change")
            << "Europe/Berlin"
            << "Berlin" << utc("2026-10-24T23:30:00Z") << false << "";
        QTest::newRow("forward, 12-hour") << "America/New_York"
                                          << "New York" << utc("2026-03-07T15:00:00Z") << true
                                          << "New York: clocks go forward 1 h at 2:00 AM tomorrow";
        // Lord Howe moves between UTC+11 and UTC+10:30, so the size of the step has to come from
        // the two offsets; a fixed hour would fail here.
        QTest::newRow("half an hour")
            << "Australia/Lord_Howe"
            << "Lord Howe Island" << utc("2026-04-04T03:00:00Z") << false
            << "Lord Howe Island: clocks go back 30 min at 02:00 tomorrow";
        QTest::newRow("no name: the zone's city")
            << "America/St_Johns"
            << "" << utc("2026-03-07T15:00:00Z") << false
            << "St Johns: clocks go forward 1 h at 02:00 tomorrow";
        QTest::newRow("no own place: the device's zone")
            << ""
            << "" << utc("2026-10-24T12:00:00Z") << false
            << "Berlin: clocks go back 1 h at 03:00 tomorrow";
        QTest::newRow("a zone that never changes")
            << "Asia/Tokyo"
            << "Tokyo" << utc("2026-10-24T12:00:00Z") << false << "";
        // The same moment brings a notice for Berlin, so this row also shows that an unknown zone
        // does not fall back to the device's zone as an empty one does.
        QTest::newRow("an unknown zone") << "Nowhere/Else"
                                         << "X" << utc("2026-10-24T12:00:00Z") << false << "";
    }
    // The next look is at the zone's next midnight, where the day before a change begins; a
    // zone whose clocks skip midnight starts that day after the gap.
    void nextCheck_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("Berlin, the day before the day before")
            << "Europe/Berlin" << utc("2026-10-23T12:00:00Z") << utc("2026-10-23T22:00:01Z");
        // Two seconds apart: 23:59:59 in Berlin leads to one second past midnight, a moment that
        // lies inside the new day.
        QTest::newRow("just before midnight")
            << "Europe/Berlin" << utc("2026-10-23T21:59:59Z") << utc("2026-10-23T22:00:01Z");
        // Midnight itself counts as already reached, so the answer is a day later and a check made
        // at that moment is not followed by another a second later.
        QTest::newRow("on midnight: the next one")
            << "Europe/Berlin" << utc("2026-10-23T22:00:00Z") << utc("2026-10-24T22:00:01Z");
        // 02:30 in Berlin, before the clocks go back. The next midnight is in UTC+1, so 23:00 UTC
        // and not 22:00: this day has 25 hours, and adding 24 to the last midnight would be an
        // hour short.
        QTest::newRow("a night the clocks go back")
            << "Europe/Berlin" << utc("2026-10-25T00:30:00Z") << utc("2026-10-25T23:00:01Z");
        QTest::newRow("west of Greenwich")
            << "America/New_York" << utc("2026-03-07T15:00:00Z") << utc("2026-03-08T05:00:01Z");
        // Havana goes from 00:00 straight to 01:00 on 8 March, so the day's first moment is 01:00
        // at UTC-4, which is 05:00 UTC.
        QTest::newRow("midnight skipped: Havana")
            << "America/Havana" << utc("2026-03-07T12:00:00Z") << utc("2026-03-08T05:00:01Z");
        QTest::newRow("an unknown zone: an hour on")
            << "Nowhere/Else" << utc("2026-10-23T12:00:00Z") << utc("2026-10-23T13:00:00Z");
    }
    void nextCheck() {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        QCOMPARE(ClockChangeNotice::nextCheck(zone, now).toUTC(), next);
    }

    // Each row has its own sink and store. The first two rows are about the same change, and with
    // a common store the second would stay silent.
    void when() {
        QFETCH(QString, zone);
        QFETCH(QString, name);
        QFETCH(QDateTime, now);
        QFETCH(bool, twelveHour);
        QFETCH(QString, body);
        auto sink = std::make_shared<RecordingNotifications>();
        // The time format is passed in, and the C locale spells AM and PM the same on every
        // machine.
        ClockChangeNotice notice(sink, freshStore(), [twelveHour](QTime t) {
            return twelveHour ? QLocale::c().toString(t, QStringLiteral("h:mm AP"))
                              : t.toString(QStringLiteral("HH:mm"));
        });
        notice.check(zone, name, now, true);
        // Returns before sent[0] is read, as the list is empty for these rows.
        if (body.isEmpty()) {
            QCOMPARE(sink->sent.size(), size_t(0));
            return;
        }
        QCOMPARE(sink->sent.size(), size_t(1));
        QCOMPARE(sink->sent[0].summary, QStringLiteral("Clocks change tomorrow"));
        QCOMPARE(sink->sent[0].body, body);
    }

    // One notice per change: later checks that day, and a restart, bring no second one; the
    // switch off brings none until it is on again; the next change brings its own.
    void oncePerChange() {
        // Both notice objects below share this sink, so the counts run on across the restart: 0,
        // 1, 1, 2, 3.
        auto sink = std::make_shared<RecordingNotifications>();
        auto store = freshStore();
        const QString berlin = QStringLiteral("Europe/Berlin");
        {
            ClockChangeNotice notice(sink, store);
            // With the switch off the change must not be remembered as announced, or the next
            // check, with the switch on, would send nothing.
            notice.check(berlin, u"Berlin"_qs, utc("2026-10-24T08:00:00Z"), false);
            QCOMPARE(sink->sent.size(), size_t(0));
            notice.check(berlin, u"Berlin"_qs, utc("2026-10-24T09:00:00Z"), true);
            notice.check(berlin, u"Berlin"_qs, utc("2026-10-24T10:00:00Z"), true);
            // 23:00 in Berlin, still the day before: only the remembered change holds the notice
            // back, not the date.
            notice.check(berlin, u"Berlin"_qs, utc("2026-10-24T21:00:00Z"), true);
            QCOMPARE(sink->sent.size(), size_t(1));
        }
        // Writes the remembered change to the file, since the second QSettings is opened by file
        // name alone.
        store->sync();
        ClockChangeNotice restarted(
            sink, std::make_shared<QSettings>(store->fileName(), QSettings::IniFormat));
        restarted.check(berlin, u"Berlin"_qs, utc("2026-10-24T15:00:00Z"), true);
        QCOMPARE(sink->sent.size(), size_t(1));
        // Another own place with its own change the next day: announced.
        restarted.check(u"Europe/London"_qs, u"London"_qs, utc("2026-10-24T15:00:00Z"), true);
        // London's clocks change at the same instant as Berlin's, 01:00 UTC, so the instant alone
        // is not enough to tell that a change was already announced.
        QCOMPARE(sink->sent.size(), size_t(2));
        // Next spring's change.
        restarted.check(berlin, u"Berlin"_qs, utc("2027-03-27T12:00:00Z"), true);
        QCOMPARE(sink->sent.size(), size_t(3));
        QCOMPARE(sink->sent[2].body, u"Berlin: clocks go forward 1 h at 02:00 tomorrow"_qs);
    }

    // The notice reaches org.freedesktop.Notifications on the bus: the app's name and icon,
    // the texts (a place name is never read as markup), its desktop entry.
    void sentOverTheBus() {
        QProcess daemon;
        // Without forking the daemon stays this process's child, so kill() below reaches it; the
        // address goes to descriptor 1, standard output, where readLine() finds it.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        QVERIFY2(daemon.waitForStarted(), "dbus-daemon (package dbus) is needed");
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        {
            // Two connections to one bus, one to own the service and one to call it. The names are
            // the keys by which they are closed at the end.
            QDBusConnection server = QDBusConnection::connectToBus(address, u"server"_qs);
            QDBusConnection client = QDBusConnection::connectToBus(address, u"client"_qs);
            QVERIFY(server.isConnected() && client.isConnected());

            // No server yet: said in the log, nothing breaks.
            Log::instance().clear();
            FreedesktopNotifications notifications(client);
            notifications.notify(u"Clocks change tomorrow"_qs, u"x"_qs);
            // The refusal comes back through the event loop, which the macro keeps running while
            // it waits.
            QTRY_VERIFY(std::any_of(Log::instance().entries().begin(),
                                    Log::instance().entries().end(), [](const LogEntry &e) {
                                        return e.message.startsWith(
                                            u"Desktop notification not shown"_qs);
                                    }));

            FakeNotificationServer fake;
            // Registered before the service name, so whoever sees the name also finds the object.
            // Notify is a plain slot, which is why all slots are exported and not just scriptable
            // ones.
            QVERIFY(server.registerObject(u"/org/freedesktop/Notifications"_qs, &fake,
                                          QDBusConnection::ExportAllSlots));
            QVERIFY(server.registerService(u"org.freedesktop.Notifications"_qs));
            // The same object that failed above is used again: one failure must not stop later
            // notices.
            notifications.notify(u"Clocks change tomorrow"_qs,
                                 u"<b>Berlin</b> & co: clocks go back 1 h at 03:00 tomorrow"_qs);
            QTRY_COMPARE(fake.calls.size(), 1);
            const auto &call = fake.calls.first();
            QCOMPARE(call.app, u"Hourlune"_qs);
            QCOMPARE(call.icon, u"org.hourlune.Hourlune"_qs);
            QCOMPARE(call.summary, u"Clocks change tomorrow"_qs);
            QCOMPARE(
                call.body,
                u"&lt;b&gt;Berlin&lt;/b&gt; &amp; co: clocks go back 1 h at 03:00 tomorrow"_qs);
            QCOMPARE(call.hints.value(u"desktop-entry"_qs).toString(), u"org.hourlune.Hourlune"_qs);
            // -1 leaves the time on screen to the server; 0, the default in Call, would mean that
            // the notice never expires.
            QCOMPARE(call.timeout, -1);
        }
        // Qt keeps a named connection open until it is told to drop it. This comes after the
        // block, when the objects using the connections are gone, and before the daemon is killed.
        QDBusConnection::disconnectFromBus(u"server"_qs);
        QDBusConnection::disconnectFromBus(u"client"_qs);
        daemon.kill();
        daemon.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestClockChangeNotice)
#include "test_clock_change_notice.moc"
