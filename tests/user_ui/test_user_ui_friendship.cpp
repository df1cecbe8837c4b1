// Two people become friends through the screens over the loopback PocketBase: both sign in in
// the browser, Ana finds Bo by e-mail and adds him, Bo sees the request with Ana's place and
// time and accepts, both see each other, the dial moves the friend's time, Bo deletes Ana after
// "Yes" ("No" deletes nothing), and a cancelled outgoing request leaves My requests. Built with
// HOURLUNE_REAL_SERVER it runs against the project's real server.
#include "screen_host.h"

#include "features/places/domain/entities/place_entity.h"
#include "shared/domain/entities/timezone.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// Plays one long story with two people, each with their own window and state containers, over one
// shared backend. What one person does reaches the backend as a record, and the other sees it only
// after pullToRefresh, so the test waits for the record before it refreshes the other side. Each
// step builds on the one before: request, acceptance, status, dial, deletion, then a new request
// that is taken back. The expected clock texts all follow from the fixed instant and the places
// given before sign-in.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

namespace {

// The clock text a Time item shows.
QString shownTime(QQuickItem *time) {
    // A missing item gives an empty string, so a comparison fails with a readable message instead
    // of a crash.
    return time ? time->property("shown").toString() : QString();
}

QString text(QQuickItem *item) {
    return item ? item->property("text").toString() : QString();
}

} // namespace

class TestUserUiFriendship : public QObject {
    Q_OBJECT

private:
#ifdef HOURLUNE_REAL_SERVER
    RealPocketBase m_backend;
#else
    FakePocketBase m_backend;
#endif
    // 09:00 UTC in December is 14:30 in Mumbai and 09:00 in Lisbon, the base of the times checked
    // below.
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);

    void signIn(ScreenPerson &person, const FakeUser &user) {
        QQuickItem *button = person.item("signInButton");
        QVERIFY(button && button->isVisible());
        // Counting from the present size, not from zero, lets the helper work whatever was opened
        // earlier.
        const auto before = person.device.opened.size();
        person.click(button);
        QTRY_COMPARE(person.device.opened.size(), before + 1);
        QVERIFY(person.item("cancelSignIn")->isVisible()); // the button waits
        m_backend.setBrowserUser(user);
        QVERIFY(person.browse(person.device.opened.last()));
        QTRY_VERIFY(person.device.authBloc->signedIn());
        // The name is loaded after the session starts, so callers must pass the name as well as
        // the e-mail for this to match.
        QTRY_VERIFY(person.item("meName") && text(person.item("meName")) == user.name);
    }

    // Pulls the list down past the threshold and lets go.
    void pullToRefresh(ScreenPerson &person) {
        QQuickItem *flick = person.item("friendsFlickable");
        QVERIFY(flick);
        const QPoint start = flick->mapToScene(QPointF(flick->width() / 2, 120)).toPoint();
        QTest::mousePress(&person.view, Qt::LeftButton, {}, start);
        // Twenty moves of 10 px take the pointer 200 px down, and the release is at that same last
        // point, so there is no jump at the end.
        for (int dy = 10; dy <= 200; dy += 10) {
            QTest::mouseMove(&person.view, start + QPoint(0, dy));
            QTest::qWait(10);
        }
        QTest::mouseRelease(&person.view, Qt::LeftButton, {}, start + QPoint(0, 200));
        // A quick reload can be over before the spinner is ever seen running, so a finished load
        // is accepted too.
        QTRY_VERIFY(person.item("refreshSpinner")->property("running").toBool() ||
                    !person.device.userBloc->isLoading());
        QTRY_VERIFY(!person.item("refreshSpinner")->property("running").toBool());
    }

private Q_SLOTS:
    void initTestCase() {
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        QVERIFY(m_backend.start());
#ifndef HOURLUNE_REAL_SERVER
        m_backend.setNow(m_now);
#endif
        m_backend.addUser({.email = "cy@example.com", .name = "Cy"});
    }

    void twoPeopleBecomeFriends() {
        ScreenPerson ana(m_backend, m_now);
        ScreenPerson bo(m_backend, m_now);
        ana.device.places.current =
            Place(QStringLiteral("p1"), QStringLiteral("Mumbai"), std::nullopt,
                  Timezone(QStringLiteral("Asia/Kolkata")), std::nullopt);
        bo.device.places.current =
            Place(QStringLiteral("p2"), QStringLiteral("Lisbon"), std::nullopt,
                  Timezone(QStringLiteral("Europe/Lisbon")), std::nullopt);
        QVERIFY(ana.show());
        QVERIFY(bo.show());

        signIn(ana, {.email = "ana@example.com", .name = "Ana"});
        signIn(bo, {.email = "bo@example.com", .name = "Bo"});
        const QString anaId = ana.device.userBloc->userData().value("id").toString();
        const QString boId = bo.device.userBloc->userData().value("id").toString();
        // Both published their place.
        QTRY_COMPARE(m_backend.record("users", anaId).value("place").toObject().value("name"),
                     QJsonValue("Mumbai"));
        QTRY_COMPARE(m_backend.record("users", boId).value("place").toObject().value("name"),
                     QJsonValue("Lisbon"));

        // Ana finds Bo by e-mail and adds him.
        ana.click(ana.item("addFriendsButton"));
        QTRY_VERIFY(ana.sheet());
        QQuickItem *input = ana.item("searchInput");
        QTRY_VERIFY(input->property("field").value<QQuickItem *>()->hasActiveFocus());
        typeText(&ana.view, "bo@example.com");
        QTRY_COMPARE(ana.visibleItems("addButton").size(), 1);
        QCOMPARE(text(ana.visibleItems("userEmail").value(0)), QStringLiteral("bo@example.com"));
        ana.click(ana.visibleItems("addButton").first());
        QTRY_VERIFY(!ana.sheet());
        QTRY_COMPARE(ana.device.userBloc->myRequests().size(), 1);

        // Bo pulls to refresh and sees Ana's request with her place and local time.
        pullToRefresh(bo);
        QTRY_COMPARE(bo.visibleItems("requesterName").size(), 1);
        QCOMPARE(text(bo.visibleItems("requesterName").first()), QStringLiteral("Ana"));
        QCOMPARE(text(bo.item("requesterPlace")), QStringLiteral("Mumbai"));
        QCOMPARE(shownTime(bo.item("requesterTime")), QStringLiteral("14:30")); // 09:00 UTC +5:30

        // Accept: both buttons go dim before the backend answers (a server on loopback may have
        // answered already: then the request has become a friend). The live feed may bring the
        // same request again just then and make its card anew under the pointer; as a person
        // would, Bo clicks again when nothing happened.
        const auto taken = [&bo] {
            QQuickItem *accept = bo.item("acceptButton");
            QQuickItem *decline = bo.item("declineButton");
            return !bo.device.userBloc->friends().isEmpty() ||
                   (accept && accept->property("disabled").toBool() && decline &&
                    decline->property("disabled").toBool());
        };
        for (int attempt = 0; attempt < 3 && !taken(); ++attempt) {
            if (QQuickItem *accept = bo.item("acceptButton"))
                bo.click(accept);
            QTest::qWaitFor(taken, 1000);
        }
        QVERIFY(taken());
        QTRY_COMPARE(bo.visibleItems("friendName").size(), 1);
        QTRY_COMPARE(bo.visibleItems("requesterName").size(), 0);

        // Bo sets a status; Ana refreshes and sees Bo with status, place and time.
        QQuickItem *status = bo.item("statusField");
        bo.click(status);
        QTRY_VERIFY(status->hasActiveFocus());
        typeText(&bo.view, "On a tram");
        QTRY_COMPARE(m_backend.record("users", boId).value("status"), QJsonValue("On a tram"));
        pullToRefresh(ana);
        QTRY_COMPARE(ana.visibleItems("friendName").size(), 1);
        QCOMPARE(text(ana.item("friendName")), QStringLiteral("Bo"));
        QCOMPARE(text(ana.item("friendStatus")), QStringLiteral("On a tram"));
        QCOMPARE(shownTime(ana.item("friendTime")), QStringLiteral("09:00")); // Lisbon in winter
        QTRY_COMPARE(ana.device.userBloc->myRequests().size(), 0);
        QCOMPARE(text(bo.item("friendName")), QStringLiteral("Ana"));
        QCOMPARE(shownTime(bo.item("friendTime")), QStringLiteral("14:30"));

        // Turning the dial an hour on moves the friend's time with it.
        QQuickItem *dial = ana.item("friendsDial");
        QVERIFY(dial);
        QMetaObject::invokeMethod(dial, "report", Q_ARG(QVariant, -0.4));
        QTRY_COMPARE(ana.appBloc.offsetSeconds(), -3600.0);
        QTRY_COMPARE(shownTime(ana.item("friendTime")), QStringLiteral("08:00"));
        QMetaObject::invokeMethod(dial, "report", Q_ARG(QVariant, 0.4));
        QTRY_COMPARE(shownTime(ana.item("friendTime")), QStringLiteral("10:00"));
        QMetaObject::invokeMethod(dial, "report", Q_ARG(QVariant, 0.0));
        QTRY_COMPARE(shownTime(ana.item("friendTime")), QStringLiteral("09:00"));

        // Bo slides Ana's row open and taps "Delete": "No" keeps her, "Yes" deletes her.
        QQuickItem *card = bo.item("friendName");
        const QPoint from = card->mapToScene(QPointF(card->width() / 2, 10)).toPoint();
        QTest::mousePress(&bo.view, Qt::LeftButton, {}, from);
        for (int dx = 10; dx <= 150; dx += 10) {
            QTest::mouseMove(&bo.view, from - QPoint(dx, 0));
            QTest::qWait(10);
        }
        QTest::mouseRelease(&bo.view, Qt::LeftButton, {}, from - QPoint(150, 0));
        QQuickItem *deleteAction = bo.item("deleteAction");
        QTRY_VERIFY(deleteAction->parentItem()->width() > 50);
        QTest::qWait(200);
        bo.click(deleteAction, QPointF(deleteAction->width() - 30, deleteAction->height() / 2));
        QTRY_VERIFY(bo.item("confirmNo") && bo.item("confirmNo")->isVisible());
        const int requestsBefore = m_backend.records("friends_requests").size();
        bo.click(bo.item("confirmNo"));
        QTRY_VERIFY(!bo.item("confirmNo") || !bo.item("confirmNo")->isVisible());
        QTest::qWait(100);
        QCOMPARE(bo.device.userBloc->friends().size(), 1);
        QCOMPARE(m_backend.records("friends_requests").size(), requestsBefore);

        bo.click(deleteAction, QPointF(deleteAction->width() - 30, deleteAction->height() / 2));
        QTRY_VERIFY(bo.item("confirmYes") && bo.item("confirmYes")->isVisible());
        bo.click(bo.item("confirmYes"));
        QTRY_COMPARE(bo.device.userBloc->friends().size(), 0);
        QTRY_COMPARE(m_backend.records("friends_requests").size(), requestsBefore - 1);
        QTRY_COMPARE(bo.visibleItems("friendName").size(), 0);

        // Ana asks Cy, then takes it back from My requests (through the menu).
        ana.click(ana.item("addFriendsButton"));
        QTRY_VERIFY(ana.sheet());
        QTRY_VERIFY(
            ana.item("searchInput")->property("field").value<QQuickItem *>()->hasActiveFocus());
        typeText(&ana.view, "cy@example.com");
        QTRY_COMPARE(ana.visibleItems("addButton").size(), 1);
        ana.click(ana.visibleItems("addButton").first());
        QTRY_VERIFY(!ana.sheet());
        QTRY_COMPARE(ana.device.userBloc->myRequests().size(), 1);

        auto *actions = qvariant_cast<QQuickItem *>(ana.item("meCard")->property("actions"));
        ana.click(actions);
        QTRY_VERIFY(ana.item("myRequests") && ana.item("myRequests")->isVisible());
        QTest::qWait(200);
        ana.click(ana.item("myRequests"));
        QTRY_VERIFY(ana.sheet());
        QTRY_COMPARE(ana.visibleItems("cancelButton").size(), 1);
        ana.click(ana.visibleItems("cancelButton").first());
        QTRY_COMPARE(ana.visibleItems("cancelButton").size(), 0);
        QTRY_VERIFY(ana.item("noRequests")->isVisible());
        const QString cyId = m_backend.userIdByEmail("cy@example.com").value_or(QString());
        for (const auto &r : m_backend.records("friends_requests"))
            QVERIFY(r.value("to").toString() != cyId);
    }
};

int main(int argc, char *argv[]) {
    // The platform is read when the application object is built, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestUserUiFriendship test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_user_ui_friendship.moc"
