#include "features/config/env.h"
#include "main/start.h"
#include "shared/errors/failure.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

class TestEnv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Env::instance().reset(); }

    void parsesLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("GOOGLE_MAP_API_KEY=abc123\n") << "GOOGLE_MAP_API_KEY"
                               << "abc123";
        QTest::newRow("comments and blanks")
            << QByteArray("# a comment\n\n  \nUPDATER_STATIC_URL=https://u.example/\n")
            << "UPDATER_STATIC_URL"
            << "https://u.example/";
        QTest::newRow("spaces around") << QByteArray("  KEY =  value  \n") << "KEY"
                                       << "value";
        QTest::newRow("equals inside value") << QByteArray("KEY=a=b=c") << "KEY"
                                             << "a=b=c";
        QTest::newRow("quoted") << QByteArray("KEY=\"a # b\"") << "KEY"
                                << "a # b";
        QTest::newRow("trailing comment") << QByteArray("KEY=v # note") << "KEY"
                                          << "v";
        QTest::newRow("crlf") << QByteArray("KEY=v\r\nOTHER=w\r\n") << "KEY"
                              << "v";
        QTest::newRow("export prefix") << QByteArray("export KEY=v") << "KEY"
                                       << "v";
        QTest::newRow("empty value") << QByteArray("KEY=") << "KEY"
                                     << "";
        QTest::newRow("quoted, then a comment") << QByteArray("KEY=\"abc\" # note") << "KEY"
                                                << "abc";
        QTest::newRow("single-quoted, then a comment")
            << QByteArray("KEY='a # b'   # note") << "KEY"
            << "a # b";
        QTest::newRow("quoted, comment without space") << QByteArray("KEY=\"abc\"#note") << "KEY"
                                                       << "abc";
        QTest::newRow("empty quotes, then a comment") << QByteArray("KEY=\"\" # none") << "KEY"
                                                      << "";
        QTest::newRow("quote not closed") << QByteArray("KEY=\"abc # note") << "KEY"
                                          << "\"abc";
        QTest::newRow("text after the closing quote") << QByteArray("KEY=\"a\"b") << "KEY"
                                                      << "\"a\"b";
    }
    void parsesLines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto values = Env::parse(text);
        QVERIFY(values.contains(key));
        QCOMPARE(values.value(key), value);
    }

    void skipsMalformedLines() {
        const auto values = Env::parse("no equals sign\n=novalue\nKEY=v\n");
        QCOMPARE(values.size(), 1);
    }

    void missingOrEmptyFileFails_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false << "was not found";
        QTest::newRow("empty") << QByteArray() << true << "is empty";
        QTest::newRow("only comments") << QByteArray("# nothing\n\n") << true << "is empty";
    }
    void missingOrEmptyFileFails() {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        if (create) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            Env::instance().load(path);
            QFAIL("load did not fail");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
        }
        QVERIFY(!Env::instance().isLoaded());
    }

    void absentKeyNamesTheKey() {
        Env::instance().setValues({{QStringLiteral("GOOGLE_MAP_API_KEY"), QStringLiteral("k")}});
        try {
            Env::instance().get(QStringLiteral("UPDATER_STATIC_URL"));
            QFAIL("get did not fail");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QLatin1String("UPDATER_STATIC_URL")));
        }
    }

    void lookupHonoursOverrides() {
        QCOMPARE(envFileCandidates(QStringLiteral("/x/option.env")),
                 QStringList{QStringLiteral("/x/option.env")});
        qputenv(Env::kOverrideVariable, "/x/variable.env");
        QCOMPARE(envFileCandidates(), QStringList{QStringLiteral("/x/variable.env")});
        qunsetenv(Env::kOverrideVariable);
        const QStringList defaults = envFileCandidates();
        QCOMPARE(defaults.size(), 3);
        QCOMPARE(defaults[0], QCoreApplication::applicationDirPath() + QStringLiteral("/.env"));
        QVERIFY(defaults[1].endsWith(QLatin1String("/share/hourlune/.env")));
        QVERIFY(defaults[2].endsWith(QLatin1String("/Resources/.env")));
    }

    void loadEnvironmentNamesWhereItLooked() {
        try {
            loadEnvironment(QStringLiteral("/nonexistent/hourlune.env"));
            QFAIL("loadEnvironment did not fail");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QLatin1String("/nonexistent/hourlune.env")));
        }
    }
};

QTEST_GUILESS_MAIN(TestEnv)
#include "test_env.moc"
