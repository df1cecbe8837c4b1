// The friends tab over the strict loopback PocketBase, driven with mouse events on the window:
// hostile names and places show literally and open nothing (no file, no connection), a double
// click on each action sends it once, a friend is removed by sliding the row and answering
// "Yes", and a failed action is said on the card, which stays usable.
#include "screen_host.h"

#include "features/user/bloc/user/user_bloc_state.h"

#include "features/user/ui/qml/avatar_image.h"
#include "shared/domain/entities/timezone.h"
#include "widgets/clock_format.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <sys/stat.h>

// Runs a real window per person against one fake backend that outlives the single tests, and
// checks an action from up to three sides: the items on screen, the lists in the person's userBloc
// and the requests the backend recorded. A window test adds users and friend requests first, then
// shows a ScreenPerson, signs in through the page the app asked to open, and only then clicks.
// Since records stay from test to test, the window tests that add people remove them again, and a
// request count is meaningful only after clearRequests(). The avatar tests need no ScreenPerson,
// but they share the static trusted base of AvatarImage, so one that changes it puts the backend's
// address back.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

namespace {

// Only the name and the zone vary; address and location are explicit JSON nulls, not absent keys.
// placeJson("Berlin", "Europe/Berlin") gives the name "Berlin", a timezone object whose location
// is "Europe/Berlin", and two nulls.
QJsonObject placeJson(const QString &name, const QString &zone) {
    return QJsonObject{{"name", name},
                       {"timezone", QJsonObject{{"location", zone}}},
                       {"address", QJsonValue()},
                       {"location", QJsonValue()}};
}

// Every text element under `item` (visible or not) whose text is `value`.
void textsShowing(QQuickItem *item, const QString &value, QList<QQuickItem *> &out) {
    // Ends the recursion and also lets a caller pass an item that was not found.
    if (!item)
        return;
    // Text elements are recognised by having a textFormat property, so no private Qt Quick type is
    // needed. The match is on the whole text property, so a value with anything added around it is
    // not found. Unlike findVisible, the walk goes on below hidden items.
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("textFormat") >= 0 && item->property("text").toString() == value)
        out << item;
    for (QQuickItem *child : item->childItems())
        textsShowing(child, value, out);
}

// Reads the QML property "disabled", not the enabled flag of QQuickItem. A null item and an item
// without that property both give false.
bool disabled(QQuickItem *item) {
    return item && item->property("disabled").toBool();
}

} // namespace

// Qt Test calls the private slots in the order they are declared, initTestCase first, and runs a
// slot that has a matching _data slot once for each row. The helpers above the slots section are
// not run as tests.
class TestUserUiActions : public QObject {
    Q_OBJECT

private:
    // One backend for the whole run. Users and friend requests added by a test stay in it until
    // they are removed by id, so a leftover would change the exact list sizes a later test waits
    // for.
    FakePocketBase m_backend;
    // A Tuesday, 09:00 UTC, in winter time, so Berlin is one hour ahead. The expected texts
    // "10:00" and "Tue 10:00 in Berlin (UTC+1)" follow from this value and must change with it.
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    // The record id of the user who signs in. It is the receiving end of incoming requests and
    // friendships, and the sending end in the My requests test.
    QString m_me;

    // Goes the whole way through the browser: the click makes the app ask for a page,
    // device.opened records it, and browse() fetches it. The window must already be shown. A check
    // that fails in here returns from this helper only; the calling test goes on, already marked
    // as failed.
    void signIn(ScreenPerson &person, const FakeUser &user) {
        QQuickItem *button = person.item("signInButton");
        QVERIFY(button && button->isVisible());
        person.click(button);
        // Exactly one page may have been asked for, so a person can go through this helper only
        // once.
        QTRY_COMPARE(person.device.opened.size(), 1);
        // Has to come before browse(), because the provider's page answers on behalf of whichever
        // user is set at that moment.
        m_backend.setBrowserUser(user);
        QVERIFY(person.browse(person.device.opened.last()));
        QTRY_VERIFY(person.device.authBloc->signedIn());
    }

    // Slides the first friend row open with the mouse.
    void slideOpen(ScreenPerson &person) {
        // value(0) gives null for an empty list, so a missing row ends in the check below and not
        // in an assertion inside QList.
        QQuickItem *card = person.visibleItems("friendName").value(0);
        QVERIFY(card);
        const QPoint from = card->mapToScene(QPointF(card->width() / 2, 10)).toPoint();
        QTest::mousePress(&person.view, Qt::LeftButton, {}, from);
        // Fifteen moves of 10 px to the left, 10 ms apart, with the event loop running between
        // them, so the row sees a gradual drag and not a single jump. The height stays the same
        // throughout, which keeps the drag purely horizontal.
        for (int dx = 10; dx <= 150; dx += 10) {
            QTest::mouseMove(&person.view, from - QPoint(dx, 0));
            QTest::qWait(10);
        }
        QTest::mouseRelease(&person.view, Qt::LeftButton, {}, from - QPoint(150, 0));
        QQuickItem *action = person.visibleItems("deleteAction").value(0);
        QVERIFY(action);
        // The item around the delete action grows as the row slides away, so its width tells that
        // the row is opening. The further 200 ms let the slide finish before a caller works out a
        // click position from the action's geometry.
        QTRY_VERIFY(action->parentItem()->width() > 50);
        QTest::qWait(200);
    }

    // The point is worked out once, before the first click. The second click therefore lands on
    // whatever is at that point by then, even if the target has moved or gone, which is the case
    // these tests are after. Unlike ScreenPerson::click, this does not activate the window first.
    void doubleClick(ScreenPerson &person, QQuickItem *target) {
        const QPoint at =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseDClick(&person.view, Qt::LeftButton, {}, at);
    }

    // A card that has just moved (the lists arrived, a row above went away) takes no click
    // for the double-click interval; a person's click comes later than that.
    static void settle() {
        // The interval comes from the running platform, and the extra 50 ms put the wait clearly
        // past it: an interval of 400 ms gives a wait of 450 ms.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }

    // Counts the recorded requests of one method on one collection. The path is matched by its
    // beginning, so a POST to the collection and a PATCH or DELETE on a single record below it are
    // both covered. Each request adds the truth value of the whole condition, 0 or 1.
    int sent(const QByteArray &method, const QString &collection) {
        int n = 0;
        for (const auto &r : m_backend.requests())
            n += r.method == method &&
                 r.path.startsWith("/api/collections/" + collection + "/records");
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        QVERIFY(m_backend.start());
        // Set before anyone signs in. ScreenPerson judges tokens by the backend's now(), so
        // issuing and judging agree on the time from the first token on.
        m_backend.setNow(m_now);
        // The ScreenPerson constructor sets this too, but avatarAddresses builds no person and
        // relies on the base being in place.
        AvatarImage::setTrustedBase(m_backend.baseUrlText());
        m_me = m_backend.addUser({.email = "me@example.com", .name = "Me"});
    }

    void hostileTextShowsLiterallyAndOpensNothing() {
        // A server nobody should reach, and a FIFO that would freeze whoever opens it.
        QTcpServer trap;
        // Port 0 lets the system choose a free port; the address put into the hostile values below
        // is built from the port it got.
        QVERIFY(trap.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&trap, &QTcpServer::newConnection, this, [&] { ++connections; });
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does
        // here. If the markup were followed, the test would hang instead of passing unnoticed.
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        const QString trapUrl = QStringLiteral("http://127.0.0.1:%1/t.png").arg(trap.serverPort());
        // The values try a remote image, a local file, a device path and a link with a
        // 300-character label, then direction and zero-width characters with a line break, and
        // lastly Cyrillic text with tags. The first and the fourth point at the trap server.
        const QStringList values = {
            "<b>x</b><img src='" + trapUrl + "'>",
            "<img src='file://" + fifo + "'>",
            "<img src='/dev/stdin'>",
            "<a href='" + trapUrl + "'>" + QString(300, QChar('W')) + "</a>",
            QString::fromUtf8("\u202Eevil\u200Bname\u202C\nsecond line"),
            QString::fromUtf8("Пётр <i>Чайковский</i>"),
        };
        QStringList ids;
        for (int i = 0; i < values.size(); ++i) {
            // Each value is used once as a name, once as a status and once as a place name, by
            // shifting the index. User 5, for example, has value 5 as the name, value 0 as the
            // status and value 1 as the place. Only user 0 has an avatar, whose file name tries to
            // climb out of the file API.
            const QString id = m_backend.addUser(
                {.email = QStringLiteral("h%1@example.com").arg(i),
                 .name = values[i],
                 .avatar = i == 0 ? QStringLiteral("../../../../t.png") : QString(),
                 .status = values[(i + 1) % values.size()],
                 .place = placeJson(values[(i + 2) % values.size()], "Asia/Kathmandu")});
            // Odd users (1, 3, 5) become friends and even ones (0, 2, 4) stay open requests, hence
            // the 3 and 3 awaited below. Both kinds of card thus get hostile text.
            m_backend.addFriendRequest(id, m_me, i % 2 ? "approved" : "requested");
            ids << id;
        }
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.device.userBloc->friends().size(), 3);
        QTRY_COMPARE(person.device.userBloc->requests().size(), 3);
        QTest::qWait(300);
        // Scroll through the whole list so that every row is made once.
        auto *list = person.item("friendsFlickable");
        for (int i = 0; i < 20; ++i) {
            // Twenty positions are more than the six people need, which leaves room for other rows
            // in the list. The short wait after each move lets the view create the rows that have
            // come into range.
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i),
                                      Q_ARG(int, 1 /* ListView.Center */));
            QTest::qWait(20);
            // Checked at every stop and not once at the end, because a list view may drop the rows
            // that have scrolled out of range.
            for (const QString &value : values) {
                QList<QQuickItem *> shown;
                textsShowing(person.view.contentItem(), value, shown);
                for (QQuickItem *text : shown)
                    QCOMPARE(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
            }
        }
        // Adds up the elements still in the tree after the last stop. It counts elements, not
        // distinct values, so a value shown in two places counts twice. Value 4 is expected to add
        // none, as checked below, which is why the bound is one less than the six values: 5.
        int literal = 0;
        for (const QString &value : values) {
            QList<QQuickItem *> shown;
            textsShowing(person.view.contentItem(), value, shown);
            literal += shown.size();
        }
        QVERIFY2(literal >= values.size() - 1, qPrintable(QString::number(literal)));
        // The right-to-left override is not honoured: the name shows in the order it was typed.
        QList<QQuickItem *> overridden, plain;
        // The raw value must be nowhere in the tree, and the form made by isolatedText must be
        // there. Both halves are needed: the first alone would also hold if the name were not
        // shown at all.
        textsShowing(person.view.contentItem(), values[4], overridden);
        textsShowing(person.view.contentItem(), isolatedText(values[4]), plain);
        QCOMPARE(overridden.size(), 0);
        QVERIFY(!plain.isEmpty());
        QVERIFY(!isolatedText(values[4]).contains(QChar(0x202E)));
        // Connections are counted by the event loop, so a late one needs this time to arrive
        // before the count is compared.
        QTest::qWait(300);
        QCOMPARE(connections, 0);
        // Only the backend was asked for anything, and never for a file outside its file API.
        for (const auto &r : m_backend.requests())
            QVERIFY2(!r.path.contains("t.png") || r.path.startsWith("/api/files/"),
                     qPrintable(r.path));
        for (const QString &id : ids)
            m_backend.removeRecord("users", id);
    }

    // One chain in which each step leaves what the next one needs: one request is accepted, the
    // other declined, Cy is asked and the request cancelled, and the friend made in the first step
    // is deleted. Every step clears the recorded requests, double-clicks, waits for the list to
    // change and then counts.
    void doubleClickSendsEachActionOnce() {
        const QString ana = m_backend.addUser({.email = "ana@example.com", .name = "Ana"});
        const QString bo = m_backend.addUser({.email = "bo@example.com", .name = "Bo"});
        const QString cy = m_backend.addUser({.email = "cy@example.com", .name = "Cy"});
        m_backend.addFriendRequest(ana, m_me);
        m_backend.addFriendRequest(bo, m_me);
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.visibleItems("acceptButton").size(), 2);
        settle();

        m_backend.clearRequests();
        doubleClick(person, person.visibleItems("acceptButton").first());
        QTRY_COMPARE(person.device.userBloc->friends().size(), 1);
        // The list changes after the first request alone. The extra wait gives a second one time
        // to reach the backend, so the count would show it.
        QTest::qWait(200);
        QCOMPARE(sent("PATCH", "friends_requests"), 1);

        m_backend.clearRequests();
        QTRY_COMPARE(person.visibleItems("declineButton").size(), 1);
        settle();
        doubleClick(person, person.visibleItems("declineButton").first());
        QTRY_COMPARE(person.device.userBloc->requests().size(), 0);
        QTest::qWait(200);
        // The sum leaves open whether declining deletes the request record or patches it, but it
        // must be one request in total.
        QCOMPARE(sent("DELETE", "friends_requests") + sent("PATCH", "friends_requests"), 1);

        // Add from the search.
        person.click(person.item("addFriendsButton"));
        QTRY_VERIFY(person.sheet());
        // Keys go to whichever item has the focus, so typing waits until the inner field of the
        // search input has it. Characters typed earlier would be lost to the search.
        QTRY_VERIFY(
            person.item("searchInput")->property("field").value<QQuickItem *>()->hasActiveFocus());
        typeText(&person.view, "cy@example.com");
        QTRY_COMPARE(person.visibleItems("addButton").size(), 1);
        // Cleared after typing, so that only what the double click on the button causes is
        // counted.
        m_backend.clearRequests();
        doubleClick(person, person.visibleItems("addButton").first());
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 1);
        QTest::qWait(200);
        QCOMPARE(sent("POST", "friends_requests"), 1);
        // Nothing here closes the sheet; adding somebody has to close it.
        QTRY_VERIFY(!person.sheet());

        // Cancel it in My requests.
        auto *authorized = person.root()
                               ->property("screen")
                               .value<QQuickItem *>()
                               ->property("current")
                               .value<QQuickItem *>();
        // Opens the sheet through the function of the page currently on screen, without going
        // through the menu. That way in is covered by the accessibility tests.
        QMetaObject::invokeMethod(authorized, "openMyRequests");
        QTRY_COMPARE(person.visibleItems("cancelButton").size(), 1);
        m_backend.clearRequests();
        doubleClick(person, person.visibleItems("cancelButton").first());
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 0);
        QTest::qWait(200);
        QCOMPARE(sent("DELETE", "friends_requests"), 1);
        // Arguments of functions written in QML are seen from C++ as QVariant, so even an empty
        // argument must be passed as one for invokeMethod to find the function.
        QMetaObject::invokeMethod(person.sheet()->property("modal").value<QObject *>(), "close",
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(!person.sheet());

        // Delete Ana: slide, "Delete", then a double click on "Yes".
        slideOpen(person);
        QQuickItem *action = person.visibleItems("deleteAction").first();
        // Aims 30 px in from the right edge. The row was dragged to the left, so the right-hand
        // side is the part it has uncovered.
        person.click(action, QPointF(action->width() - 30, action->height() / 2));
        QTRY_VERIFY(person.item("confirmYes") && person.item("confirmYes")->isVisible());
        // Cleared only when the question is on screen, so the single DELETE counted below belongs
        // to "Yes".
        m_backend.clearRequests();
        doubleClick(person, person.item("confirmYes"));
        QTRY_COMPARE(person.device.userBloc->friends().size(), 0);
        QTest::qWait(200);
        // A friendship is stored as an approved record in friends_requests, so ending it is a
        // DELETE in the same collection as cancelling a request.
        QCOMPARE(sent("DELETE", "friends_requests"), 1);
        QTRY_COMPARE(person.visibleItems("friendName").size(), 0);
        QVERIFY(person.item("noFriends") && person.item("noFriends")->isVisible());
        for (const QString &id : {ana, bo, cy})
            m_backend.removeRecord("users", id);
    }

    // In a long list of requests the next card slides under the pointer as soon as the first
    // is answered: the second click of a double click lands on it and must do nothing. Once it
    // has been still for the double-click interval, a click acts again.
    void clickOnACardThatJustMovedUnderThePointerDoesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("accept") << "acceptButton";
        QTest::newRow("decline") << "declineButton";
    }
    void clickOnACardThatJustMovedUnderThePointerDoesNothing() {
        QFETCH(QString, button);
        // The sizes 20, 19 and 18 below are exact, so the test starts from a collection without
        // any request.
        for (const auto &record : m_backend.records("friends_requests"))
            m_backend.removeRecord("friends_requests", record.value("id").toString());
        QStringList ids;
        for (int i = 0; i < 20; ++i) {
            ids << m_backend.addUser({.email = QStringLiteral("r%1@example.com").arg(i),
                                      .name = QStringLiteral("Requester %1").arg(i)});
            m_backend.addFriendRequest(ids.last(), m_me);
        }
        // A failed check returns from the test at once, and the guard cleans up on that path too.
        // It is declared before the person, so it runs after the person and the window are
        // destroyed.
        auto cleanup = qScopeGuard([&] {
            for (const auto &record : m_backend.records("friends_requests"))
                m_backend.removeRecord("friends_requests", record.value("id").toString());
            for (const QString &id : ids)
                m_backend.removeRecord("users", id);
        });
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.device.userBloc->requests().size(), 20);
        // Fewer than 20 buttons may exist, since only visible ones count. The test needs the first
        // card and others below it that can slide up.
        QTRY_VERIFY(person.visibleItems(button).size() >= 3);
        settle();
        // The top-most card's button and the name of the card drawn at that height.
        const auto topButton = [&] {
            // Tree order need not be the order on screen, so the buttons are sorted by their
            // height in the scene. The lookup is repeated on each call because rows come and go
            // between calls; at least one button must be visible.
            auto buttons = person.visibleItems(button);
            std::sort(buttons.begin(), buttons.end(), [](QQuickItem *a, QQuickItem *b) {
                return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
            });
            return buttons.first();
        };
        // The card at a point: the one whose name is the nearest above it.
        const auto nameAt = [&](const QPoint &at) {
            QString found;
            // Starts below any real coordinate so that the first name above the point is taken.
            // With names at heights 100 and 200, a point at 230 gives the second one and a point
            // at 150 the first.
            qreal best = -1e9;
            for (QQuickItem *name : person.visibleItems("requesterName")) {
                const qreal top = name->mapToScene({0, 0}).y();
                if (top <= at.y() && top > best) {
                    best = top;
                    found = name->property("text").toString();
                }
            }
            return found;
        };
        QQuickItem *first = topButton();
        // Kept as a plain point, because the button itself may be gone once the request has been
        // answered.
        const QPoint at = first->mapToScene({first->width() / 2, first->height() / 2}).toPoint();
        QCOMPARE(nameAt(at), QStringLiteral("Requester 0"));
        const QByteArray method = button == "acceptButton" ? "PATCH" : "DELETE";
        m_backend.clearRequests();
        person.click(first);
        // The answer comes, the card goes, and the next one slides up. Declining leaves it
        // right under the pointer; accepting also adds a friend row above, so the click goes
        // where its button came to rest.
        QTRY_COMPARE(person.device.userBloc->requests().size(), 19);
        // The list shrinks before the rows have necessarily moved, so this waits until the top
        // button belongs to the next card before its position is read.
        QTRY_COMPARE(nameAt(topButton()->mapToScene({0, 0}).toPoint()),
                     QStringLiteral("Requester 1"));
        QQuickItem *next = topButton();
        const QPoint nextAt = next->mapToScene({next->width() / 2, next->height() / 2}).toPoint();
        if (button == "declineButton")
            QCOMPARE(nextAt, at);
        // Sent straight to the window at a fixed point and without settling first, so it arrives
        // while the card still counts as just moved.
        QTest::mouseClick(&person.view, Qt::LeftButton, {}, nextAt);
        QTest::qWait(300);
        QCOMPARE(sent(method, "friends_requests"), 1);
        QCOMPARE(person.device.userBloc->requests().size(), 19);
        // The click was ignored although the button does not show as disabled; the pause after a
        // move is not reported through that property.
        QVERIFY(!disabled(topButton()));
        // Still now: a click acts.
        settle();
        QTest::mouseClick(&person.view, Qt::LeftButton, {}, nextAt);
        QTRY_COMPARE(person.device.userBloc->requests().size(), 18);
        QCOMPARE(sent(method, "friends_requests"), 2);
        // After requesters 0 and 1 are gone, number 2 must be first. This shows that the late
        // click hit the card that had slid up and not some other one.
        QCOMPARE(person.device.userBloc->state().requests.first().id, ids[2]);
    }

    // The same in My requests: after "Cancel" the next card slides up under the pointer.
    void cancelOnACardThatJustMovedDoesNothing() {
        for (const auto &record : m_backend.records("friends_requests"))
            m_backend.removeRecord("friends_requests", record.value("id").toString());
        QStringList ids;
        for (int i = 0; i < 6; ++i) {
            ids << m_backend.addUser({.email = QStringLiteral("asked%1@example.com").arg(i),
                                      .name = QStringLiteral("Asked %1").arg(i)});
            // The direction is reversed here: the signed-in user asks the others, which puts the
            // records into myRequests and not into requests.
            m_backend.addFriendRequest(m_me, ids.last());
        }
        auto cleanup = qScopeGuard([&] {
            for (const auto &record : m_backend.records("friends_requests"))
                m_backend.removeRecord("friends_requests", record.value("id").toString());
            for (const QString &id : ids)
                m_backend.removeRecord("users", id);
        });
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 6);
        auto *authorized = person.root()
                               ->property("screen")
                               .value<QQuickItem *>()
                               ->property("current")
                               .value<QQuickItem *>();
        QMetaObject::invokeMethod(authorized, "openMyRequests");
        QTRY_VERIFY(person.visibleItems("cancelButton").size() >= 3);
        settle();
        const auto topButton = [&] {
            auto buttons = person.visibleItems("cancelButton");
            std::sort(buttons.begin(), buttons.end(), [](QQuickItem *a, QQuickItem *b) {
                return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
            });
            return buttons.first();
        };
        QQuickItem *first = topButton();
        // Kept in the button's own coordinates, so the same offset can be mapped from the next
        // card's button later. That comparison allows 2 px in total for rounding: an offset of (1,
        // 1) passes, one of (0, 3) does not.
        const QPointF centre(first->width() / 2, first->height() / 2);
        const QPoint at = first->mapToScene(centre).toPoint();
        m_backend.clearRequests();
        person.click(first);
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 5);
        // The next card's button comes to rest where the pointer is.
        QTRY_VERIFY((topButton()->mapToScene(centre).toPoint() - at).manhattanLength() <= 2);
        // Uses the old pointer position, not the new button's, because a person who clicks twice
        // does not move the mouse in between.
        QTest::mouseClick(&person.view, Qt::LeftButton, {}, at);
        QTest::qWait(300);
        QCOMPARE(sent("DELETE", "friends_requests"), 1);
        QCOMPARE(person.device.userBloc->myRequests().size(), 5);
        settle();
        QTest::mouseClick(&person.view, Qt::LeftButton, {}, at);
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 4);
        QCOMPARE(sent("DELETE", "friends_requests"), 2);
    }

    // A screen reader's press on "Add new friends" (and on "My requests") opens one sheet, which
    // one "Cancel" closes.
    void accessiblePressOpensOneSheet() {
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_VERIFY(person.item("addFriendsButton") &&
                    person.item("addFriendsButton")->isVisible());
        QAccessibleInterface *add =
            QAccessible::queryAccessibleInterface(person.item("addFriendsButton"));
        QVERIFY(add && add->actionInterface());
        // Goes through the accessibility interface, so no mouse event is involved and the press
        // must reach the same opening code by its own route.
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(person.sheet());
        QTest::qWait(100);
        // Read after a short wait, so a second sheet opened by the same press would already be
        // counted.
        QCOMPARE(person.root()->property("sheetCount").toInt(), 1);
        // Pressed again while it is open: still one.
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(100);
        QCOMPARE(person.root()->property("sheetCount").toInt(), 1);
        QAccessibleInterface *cancel =
            QAccessible::queryAccessibleInterface(person.item("searchCancel"));
        QVERIFY(cancel && cancel->actionInterface());
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(person.root()->property("sheetCount").toInt(), 0);
        QVERIFY(!person.sheet());
        // And by mouse, after the sheet closed, it opens again.
        person.click(person.item("addFriendsButton"));
        QTRY_COMPARE(person.root()->property("sheetCount").toInt(), 1);
        person.click(person.item("searchCancel"));
        QTRY_COMPARE(person.root()->property("sheetCount").toInt(), 0);

        // The card exposes its menu button through the "actions" property. The "My requests" entry
        // shows only after this button has been clicked.
        auto *actions = qvariant_cast<QQuickItem *>(person.item("meCard")->property("actions"));
        person.click(actions);
        QTRY_VERIFY(person.item("myRequests") && person.item("myRequests")->isVisible());
        QAccessibleInterface *entry =
            QAccessible::queryAccessibleInterface(person.item("myRequests"));
        QVERIFY(entry && entry->actionInterface());
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(person.sheet());
        QTest::qWait(100);
        QCOMPARE(person.root()->property("sheetCount").toInt(), 1);
    }

    void failedAcceptIsSaidAndCardStaysUsable() {
        ScreenPerson person(m_backend, m_now);
        // indexOfSignal gives -1 for an unknown signature. The skip comes before Dee is added, so
        // it leaves no record behind.
        if (person.device.userBloc->metaObject()->indexOfSignal("actionFailed(QString,QString)") <
            0)
            QSKIP("this state container does not report failed actions yet");
        const QString dee = m_backend.addUser({.email = "dee@example.com", .name = "Dee"});
        m_backend.addFriendRequest(dee, m_me);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.visibleItems("acceptButton").size(), 1);
        settle();
        // Only the next PATCH on a single request record gets status 500. The second click on the
        // same button therefore reaches the backend normally and succeeds.
        m_backend.failNext("/api/collections/friends_requests/records/*", 500, {}, "PATCH");
        person.click(person.visibleItems("acceptButton").first());
        QTRY_COMPARE(person.visibleItems("actionFailure").size(), 1);
        QVERIFY(!disabled(person.visibleItems("acceptButton").value(0)));
        QVERIFY(!disabled(person.visibleItems("declineButton").value(0)));
        person.click(person.visibleItems("acceptButton").first());
        QTRY_COMPARE(person.device.userBloc->friends().size(), 1);
        // The message must go away with the successful second try and not stay behind from the
        // first.
        QTRY_COMPARE(person.visibleItems("actionFailure").size(), 0);
        m_backend.removeRecord("users", dee);
    }

    // Avatars load only from the backend's file API over http(s), never through a redirect.
    void avatarAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("trusted");
        // Taken from the running backend, so the trusted rows and the near misses are built on the
        // same host and port.
        const QString base = m_backend.baseUrlText();
        QTest::newRow("file api") << base + "/api/files/_pb_users_auth_/id/a.png" << true;
        QTest::newRow("other path") << base + "/etc/passwd" << false;
        // Starts with the right prefix, but the two ".." steps undo "/api/files" and leave
        // "/etc/passwd". Comparing only the beginning of the text would accept it.
        QTest::newRow("dot segments") << base + "/api/files/../../etc/passwd" << false;
        QTest::newRow("other port") << "http://127.0.0.1:9/api/files/x/y/a.png" << false;
        QTest::newRow("other host") << "http://example.com/api/files/x/y/a.png" << false;
        // Host, port and path all fit here; the user name before the host is the only thing that
        // makes the address untrusted.
        QTest::newRow("user info")
            << QString(base).replace("http://", "http://me@") + "/api/files/a/b.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("stdin") << "/dev/stdin" << false;
        QTest::newRow("qrc") << "qrc:/Hourlune/icons/person.svg" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/api/files/a/b.png" << false;
    }
    void avatarAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, trusted);
        QCOMPARE(AvatarImage::isTrusted(QUrl(address)), trusted);
    }

    // A 50 MB "picture" is not taken in whole before it is refused: an announced length over
    // the limit stops it at the headers, and a stream of unknown length is cut at the limit.
    void hugeAvatarStopsAtTheLimit_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with its length") << true;
        QTest::newRow("length unknown") << false;
    }
    // The body is not a picture at all, so the Error status would come in any case. What shows
    // that the limit works is how few bytes the server got rid of before the connection closed.
    void hugeAvatarStopsAtTheLimit() {
        QFETCH(bool, announced);
        constexpr qint64 total = 50 * 1024 * 1024;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        qint64 sent = 0;
        bool closed = false;
        const QByteArray chunk(256 * 1024, 'x');
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            // Writes more only as the peer takes it, as a server does.
            const auto feed = [&, socket] {
                // Keeps less than about 512 KiB waiting in the socket before adding another chunk
                // and goes on when bytesWritten reports progress. Without this, all 50 MB would be
                // queued at once and "sent" would say nothing about how much the peer took.
                while (sent < total && socket->bytesToWrite() < 2 * chunk.size()) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
            };
            // Answers as soon as anything arrives, without parsing the request. The socket pointer
            // and feed are captured by value because they are locals of the connection handler,
            // which has returned by the time this runs.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket, feed] {
                socket->readAll();
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
                // The announced row gives 52428800 as its length. The other row gives none, so the
                // client can learn the size only by counting what arrives.
                head += announced ? "Content-Length: " + QByteArray::number(total) + "\r\n"
                                  : QByteArray("Connection: close\r\n");
                socket->write(head + "\r\n");
                feed();
            });
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            connect(socket, &QTcpSocket::disconnected, socket, [&] { closed = true; });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        AvatarImage::setTrustedBase(base);
        // The base is static and shared with the other tests, so it is put back even when a check
        // below ends the test early.
        auto restore =
            qScopeGuard([this] { AvatarImage::setTrustedBase(m_backend.baseUrlText()); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Hourlune\nAvatarImage {}", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        // The bool turns into a digit, so the rows ask for huge1.png and huge0.png and never share
        // an address.
        image->setProperty("source",
                           base + "/api/files/x/y/huge" + QString::number(announced) + ".png");
        QTRY_COMPARE(image->property("status").toInt(), int(AvatarImage::Error));
        // The error alone is not enough: the connection must be dropped too, or the rest of the
        // body could still be flowing in.
        QTRY_VERIFY(closed);
        // What the kernel's socket buffers hold comes on top of the limit, nothing more.
        QVERIFY2(sent < AvatarImage::kMaxBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(sent)));
        // With the length known from the headers, the body need not be read up to the limit, so
        // the bound here is the 16 MiB allowance for buffers alone.
        if (announced)
            QVERIFY2(sent < 16 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

    void avatarRedirectIsNotFollowed() {
        // The backend's file API answers with a redirect to a picture elsewhere: nothing goes
        // there and the placeholder stays.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&elsewhere, &QTcpServer::newConnection, this, [&] { ++connections; });
        const QByteArray target =
            QStringLiteral("http://127.0.0.1:%1/a.png").arg(elsewhere.serverPort()).toUtf8();
        QHttpServer redirecting;
        redirecting.route("/api/files/x/y/a.png", [target] {
            QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
            response.setHeader("Location", QByteArray(target));
            return response;
        });
        const quint16 port = redirecting.listen(QHostAddress::LocalHost, 0);
        // listen() returns the port it got, and 0 means that it could not listen.
        QVERIFY(port != 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        AvatarImage::setTrustedBase(base);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Hourlune\nAvatarImage {}", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("source", base + "/api/files/x/y/a.png");
        QTRY_COMPARE(image->property("status").toInt(), int(AvatarImage::Error));
        // Leaves time for a connection made after the error was reported, since the listening
        // server learns of it through the event loop.
        QTest::qWait(100);
        QCOMPARE(connections, 0);
        AvatarImage::setTrustedBase(m_backend.baseUrlText());
    }

    // A friend card's menu copies the time at the friend's place, opened by a right click or from
    // the keyboard (Menu key, Shift+F10) on the focused row; it follows the time format and the
    // dial. A friend without a place has no time to copy.
    void friendCardCopiesTheTime() {
        const QString lena = m_backend.addUser({.email = "lena@example.com",
                                                .name = "Lena",
                                                .place = placeJson("Berlin", "Europe/Berlin")});
        const QString nomad = m_backend.addUser({.email = "nomad@example.com", .name = "Nomad"});
        m_backend.addFriendRequest(lena, m_me, "approved");
        m_backend.addFriendRequest(nomad, m_me, "approved");
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_COMPARE(person.device.userBloc->friends().size(), 2);
        QTest::qWait(300);
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Emptied so that the text found later can only come from the menu entry, not from an
        // earlier copy.
        clipboard->setText(QString());

        QQuickItem *clock = nullptr;
        QQuickItem *card = nullptr;
        // Finds the friend with a place by the visible time, then climbs the parents until one has
        // a "menu" property; that one is the card. Nomad has no place and is expected to show no
        // time, so the loop ends on Lena's card.
        for (QQuickItem *time : person.visibleItems("friendTime")) {
            clock = time;
            for (card = time; card && !card->property("menu").isValid();)
                card = card->parentItem();
        }
        QVERIFY(clock && card);
        QCOMPARE(clock->property("shown").toString(), QStringLiteral("10:00"));
        const QPoint at = card->mapToScene(QPointF(card->width() / 2, 20)).toPoint();
        QTest::mouseClick(&person.view, Qt::RightButton, {}, at);
        // There are two levels: the card's "menu" is a loader, and the loader's own "menu" is the
        // real one, which is awaited because it need not exist before the first opening.
        auto *loader = qvariant_cast<QObject *>(card->property("menu"));
        QVERIFY(loader);
        QTRY_VERIFY(qvariant_cast<QObject *>(loader->property("menu")));
        auto *menu = qvariant_cast<QObject *>(loader->property("menu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        // Waits past the double-click interval so that the click on the entry stands on its own
        // and is not paired with the right click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
        QQuickItem *copy = person.item("copyTimeItem");
        QVERIFY(copy && copy->isVisible());
        QCOMPARE(copy->property("text").toString(), QStringLiteral("Copy time"));
        person.click(copy);
        QTRY_COMPARE(clipboard->text(), QStringLiteral("Tue 10:00 in Berlin (UTC+1)"));
        QTRY_VERIFY(!menu->property("visible").toBool());

        // From the keyboard, in the 12-hour form.
        ClockFormat::instance().setMode(QStringLiteral("12h"));
        QTRY_COMPARE(clock->property("shown").toString(), QStringLiteral("10:00 AM"));
        QQuickItem *row = card->parentItem();
        // Looks for the row by what it offers, menuRequested as a property or as a signal, so the
        // test does not depend on how many items lie between the card and the row.
        while (row && !row->property("menuRequested").isValid() &&
               row->metaObject()->indexOfSignal("menuRequested()") < 0)
            row = row->parentItem();
        QVERIFY(row);
        row->forceActiveFocus();
        QTRY_VERIFY(row->hasActiveFocus());
        // Both ways of asking for a menu from the keyboard go through the same steps, and the
        // clipboard is emptied each time so the second pass cannot succeed on the first one's
        // text.
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            clipboard->setText(QString());
            QTest::keyClick(&person.view, key, modifiers);
            QTRY_VERIFY(menu->property("opened").toBool());
            // The first entry must already be selected, since Return is pressed next without any
            // arrow key.
            QCOMPARE(menu->property("currentIndex").toInt(), 0);
            QTest::keyClick(&person.view, Qt::Key_Return);
            QTRY_COMPARE(clipboard->text(), QStringLiteral("Tue 10:00 AM in Berlin (UTC+1)"));
            // Closing the menu has to give the focus back to the row; the second pass sends
            // Shift+F10 to whatever has the focus.
            QTRY_VERIFY(row->hasActiveFocus());
        }
        // ClockFormat is one shared instance, so the 12-hour form would otherwise stay on for the
        // tests that follow.
        ClockFormat::instance().setMode(QStringLiteral("24h"));

        // The friend without a place: a right click opens nothing.
        QQuickItem *nomadName = nullptr;
        for (QQuickItem *name : person.visibleItems("friendName"))
            if (name->property("text").toString() == QStringLiteral("Nomad"))
                nomadName = name;
        QVERIFY(nomadName);
        QTest::mouseClick(&person.view, Qt::RightButton, {},
                          nomadName->mapToScene(QPointF(5, 5)).toPoint());
        QTest::qWait(100);
        int open = 0;
        for (QQuickItem *item : person.visibleItems("copyTimeItem"))
            open += item->isVisible();
        QCOMPARE(open, 0);
        m_backend.removeRecord("users", lena);
        m_backend.removeRecord("users", nomad);
    }

    void meCardMenuWorksThroughAccessibility() {
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        signIn(person, {.email = "me@example.com"});
        QTRY_VERIFY(person.item("meName") && person.item("meName")->isVisible());
        auto *actions = qvariant_cast<QQuickItem *>(person.item("meCard")->property("actions"));
        person.click(actions);
        QTRY_VERIFY(person.item("myRequests") && person.item("myRequests")->isVisible());
        QAccessibleInterface *entry =
            QAccessible::queryAccessibleInterface(person.item("myRequests"));
        QVERIFY(entry && entry->actionInterface());
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(person.sheet());
        QAccessibleInterface *name = QAccessible::queryAccessibleInterface(person.item("meName"));
        QVERIFY(name);
        // The accessible name must be the user's own name as stored in initTestCase, so that a
        // screen reader says who the card belongs to.
        QCOMPARE(name->text(QAccessible::Name), QStringLiteral("Me"));
    }
};

int main(int argc, char *argv[]) {
    // Has to be set before the application object is created, because the platform plugin is
    // chosen there. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestUserUiActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_user_ui_actions.moc"
