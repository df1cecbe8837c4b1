#pragma once

// The friends tab on screen for tests: one person's state containers over the loopback
// PocketBase, shown in a window through FriendsHost.qml, with helpers to find, click and type.

#include "fake_pocketbase.h"
#include "features/main/bloc/app/app_bloc.h"
#include "features/user/ui/qml/avatar_image.h"
#include "real_pocketbase.h"
#include "support/quick_items.h"
#include "user/friends_device.h"
#include "user/memory_keyring.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>

namespace hourlune::test {

// Every visible item named `name`, in tree order.
inline void findVisible(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) {
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        findVisible(child, name, out);
}

// Types into the window's focused item, key by key.
inline void typeText(QWindow *window, const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

struct ScreenPerson {
    // One clock for all of the system under test: the server's (fixed by the test), which also
    // judges the tokens it issues.
    ScreenPerson(FakePocketBase &backend, const QDateTime &clockNow,
                 std::chrono::milliseconds debounce = std::chrono::milliseconds(50))
        : ScreenPerson(
              backend.baseUrlText(), [&backend] { return backend.now(); }, clockNow, debounce) {}
    // The real server issues its tokens by the real clock, and the app judges them by it too;
    // `clockNow` is only the time the clocks on screen show.
    ScreenPerson(RealPocketBase &backend, const QDateTime &clockNow,
                 std::chrono::milliseconds debounce = std::chrono::milliseconds(50))
        : ScreenPerson(backend.baseUrlText(), {}, clockNow, debounce) {}

    ScreenPerson(const QString &baseUrl, std::function<QDateTime()> serverClock,
                 const QDateTime &clockNow, std::chrono::milliseconds debounce)
        : keyring(std::make_shared<MemoryKeyring>())
        , device(baseUrl, keyring, debounce, debounce, UserBloc::kLoadDeadline,
                 std::move(serverClock))
        , now(clockNow)
        , appBloc([this] { return now; }, std::chrono::hours(1)) {
        // Avatars come from this backend's file API only.
        AvatarImage::setTrustedBase(baseUrl);
    }

    ~ScreenPerson() { appBloc.close(); }

    // Shows the tab in a 360x640 window.
    bool show(bool dark = false, const QString &hostFile = QStringLiteral(HOURLUNE_USER_UI_HOST)) {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setInitialProperties(
            {{"dark", dark},
             {"authBloc", QVariant::fromValue<QObject *>(device.authBloc.get())},
             {"backendBloc", QVariant::fromValue<QObject *>(device.backendBloc.get())},
             {"userBloc", QVariant::fromValue<QObject *>(device.userBloc.get())},
             {"searchUsersBloc", QVariant::fromValue<QObject *>(device.searchBloc.get())},
             {"appBloc", QVariant::fromValue<QObject *>(&appBloc)}});
        view.setSource(QUrl::fromLocalFile(hostFile));
        if (view.status() != QQuickView::Ready) {
            for (const auto &e : view.errors())
                qWarning() << e.toString();
            return false;
        }
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    QQuickItem *root() const { return view.rootObject(); }
    // Searched from the window's content item, which also holds popups and dialogs.
    QQuickItem *item(const QString &name) const { return findItem(view.contentItem(), name); }
    QList<QQuickItem *> visibleItems(const QString &name) const {
        QList<QQuickItem *> out;
        findVisible(view.contentItem(), name, out);
        return out;
    }
    QQuickItem *sheet() const { return root()->property("sheetContent").value<QQuickItem *>(); }

    // Makes this person's window the active one (keys go to the active window).
    bool activate() {
        view.requestActivate();
        return QTest::qWaitForWindowActive(&view);
    }

    void click(QQuickItem *target, QPointF at = {-1, -1}) {
        if (!view.isActive())
            activate();
        const QPointF local = at.x() < 0 ? QPointF(target->width() / 2, target->height() / 2) : at;
        QTest::mouseClick(&view, Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }

    // Opens the sign-in page the app asked the system to open, as a browser would: the
    // provider's page redirects to the backend, which hands the code to the waiting app.
    bool browse(const QUrl &url) {
        QNetworkAccessManager nam;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        // The stand-in ends on the redirect page; the real server sends the browser on to its
        // own page of success.
        return reply->error() == QNetworkReply::NoError &&
               (reply->url().path() == QStringLiteral("/api/oauth2-redirect") ||
                reply->url().fragment() == QStringLiteral("/auth/oauth2-redirect-success"));
    }

    std::shared_ptr<MemoryKeyring> keyring;
    FriendsDevice device;
    QDateTime now;
    AppBloc appBloc;
    QQuickView view;
};

} // namespace hourlune::test
