// A loopback PocketBase with people for trying the friends tab by hand or with the a11y tool:
//   friends_fake_server PORT [FRIENDS] [REQUESTS]
// Signs in "me@example.com" whenever the sign-in page is opened (as a browser would), with
// FRIENDS friends (default 3) and REQUESTS incoming requests (default 2).
#include "fake_pocketbase.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTextStream>

using namespace hourlune::test;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto port = quint16(args.value(1, QStringLiteral("18090")).toUInt());
    const int friends = args.value(2, QStringLiteral("3")).toInt();
    const int requests = args.value(3, QStringLiteral("2")).toInt();
    FakePocketBase server;
    if (!server.start(port))
        return 1;
    const QString me = server.addUser({.email = "me@example.com", .name = "Me Myself"});
    const QStringList names = {"Ana Lindqvist", "Ravi Shankar", "Bo Ferreira", "Mia", "Zed Okafor"};
    for (int i = 0; i < friends + requests + 1; ++i) {
        const QString id = server.addUser(
            {.email = QStringLiteral("p%1@example.com").arg(i),
             .name = i < names.size() ? names[i] : QStringLiteral("Person %1").arg(i),
             .status = QStringLiteral("Status %1").arg(i),
             .place = QJsonObject{{"name", QStringLiteral("City %1").arg(i)},
                                  {"timezone", QJsonObject{{"location", "Asia/Kathmandu"}}},
                                  {"address", QJsonValue()},
                                  {"location", QJsonValue()}}});
        if (i < friends)
            server.addFriendRequest(me, id, "approved");
        else if (i < friends + requests)
            server.addFriendRequest(id, me);
        // the last one is a stranger to find by e-mail
    }
    server.setBrowserUser({.email = "me@example.com"});
    QTextStream(stdout) << server.baseUrlText() << Qt::endl;
    // One line per request, for counting what a run sent.
    QObject::connect(&server, &FakePocketBase::requestReceived, &app,
                     [](const QByteArray &method, const QString &path) {
                         QTextStream(stdout) << method << ' ' << path << Qt::endl;
                     });
    return app.exec();
}
