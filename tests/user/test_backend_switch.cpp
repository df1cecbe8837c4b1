// Changing the friends server while the app runs: the old server's sign-in is cleared with its
// kept copy, callers asking meanwhile get the new client, and a late answer to the old client
// saves nothing anywhere.
#include "fake_pocketbase.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "memory_keyring.h"
#include "support/await.h"

#include <QJsonDocument>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;

class TestBackendSwitch : public QObject {
    Q_OBJECT

private:
    FakePocketBase m_first;
    FakePocketBase m_second;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_first.start());
        QVERIFY(m_second.start());
    }

    void switchingClearsTheOldSignInAndCutsItsClientOff() {
        const QString ana = m_first.addUser({.email = "ana@example.com", .name = "Ana"});
        auto keyring = std::make_shared<MemoryKeyring>();
        PocketBaseOptions options;
        options.baseUrl = m_first.baseUrlText();
        options.keyring = keyring;
        options.useBuildBaseUrl = false;
        PocketBaseRepository pocketBase(options);
        QSignalSpy changed(&pocketBase, &PocketBaseRepository::backendChanged);
        auto *old = test::await(pocketBase.pb());
        const QJsonObject record = m_first.record("users", ana);
        old->authStore().save(
            QString::fromLatin1(m_first.issueToken(ana)),
            nlohmann::ordered_json::parse(
                QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString()));
        test::await(pocketBase.flush());
        QVERIFY(keyring->entries.contains(QStringLiteral("token")));

        // A refresh of the old sign-in is on its way when the server changes.
        m_first.holdAnswers(QStringLiteral("/api/collections/users/auth-refresh"));
        std::optional<QString> lateFailure;
        bool lateDone = false;
        auto late = [&]() -> QCoro::Task<> {
            try {
                auto refreshing = old->authRefresh(QStringLiteral("users"));
                co_await std::move(refreshing);
            } catch (const std::exception &error) {
                lateFailure = QString::fromUtf8(error.what());
            }
            lateDone = true;
        }();
        QTRY_COMPARE(m_first.heldCount(), 1);

        auto switching = pocketBase.setBaseUrl(m_second.baseUrlText() + QStringLiteral("  "));
        // Asked while the switch runs: the new client.
        auto *asked = test::await(pocketBase.pb());
        test::await(std::move(switching));
        QCOMPARE(changed.size(), 1);
        auto *now = test::await(pocketBase.pb());
        QCOMPARE(asked, now);
        QVERIFY(now != old);
        QCOMPARE(now->baseUrl(), m_second.baseUrlText());
        QCOMPARE(pocketBase.baseUrl(), m_second.baseUrlText());
        QVERIFY(pocketBase.backendProblem().isEmpty());
        QVERIFY(now->authStore().token().isEmpty());
        QVERIFY(old->authStore().token().isEmpty());
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));

        // The old server answers late: nothing is kept, and the new client stays signed out.
        m_first.releaseHeld();
        QTRY_VERIFY(lateDone);
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        QVERIFY(now->authStore().token().isEmpty());

        // The new client's sign-in is kept as before.
        const QString bo = m_second.addUser({.email = "bo@example.com", .name = "Bo"});
        now->authStore().save(QString::fromLatin1(m_second.issueToken(bo)),
                              nlohmann::ordered_json::object({{"id", bo.toStdString()}}));
        test::await(pocketBase.flush());
        QVERIFY(keyring->entries.contains(QStringLiteral("token")));

        // No server at all: friends are off, nothing is sent.
        test::await(pocketBase.setBaseUrl(QString()));
        QVERIFY(!pocketBase.backendProblem().isEmpty());
        QVERIFY(!pocketBase.backendRefused());
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBackendSwitch)
#include "test_backend_switch.moc"
