// Runs the real `hourlune` as a child process: start-up stops before any UI when the
// environment file is missing or empty, and a normal run writes nothing to the console.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestHostStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // The per-user directories and the runtime directory all point into the temporary home, so the
    // child neither picks up the settings of whoever runs the tests nor meets an instance already
    // running in their session.
    QProcessEnvironment environment(const QString &envFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOURLUNE_ENV_FILE"), envFile);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // The QFile goes out of scope on return, which closes and flushes it, so the content is on
    // disk before the path is handed to a child.
    QString writeEnv(const QString &name, const QByteArray &content) {
        const QString path = m_home.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void stopsWithoutAnEnvironmentFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing") << "absent.env" << QByteArray() << QByteArray("was not found");
        QTest::newRow("empty") << "empty.env" << QByteArray("# nothing here\n")
                               << QByteArray("is empty");
    }
    void stopsWithoutAnEnvironmentFile() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, message);
        // Empty content means that no file is written: the "missing" row gets only a path. The
        // "empty" row does write a file, whose single comment line must still count as empty.
        const QString path = content.isEmpty() ? m_home.filePath(file) : writeEnv(file, content);
        QProcess app;
        app.setProcessEnvironment(environment(path));
        app.start(QStringLiteral(HOURLUNE_EXECUTABLE), {});
        QVERIFY(app.waitForFinished(20000));
        // The exit status comes first because an exit code has a meaning only after a normal exit;
        // a crash must not pass as a refusal to start.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        const QByteArray error = app.readAllStandardError();
        QVERIFY2(error.startsWith("Hourlune cannot start: "), error.constData());
        QVERIFY2(error.contains(message), error.constData());
        QVERIFY(app.readAllStandardOutput().isEmpty());
    }

    void runsQuietly() {
        const QString path =
            writeEnv(QStringLiteral("ok.env"), "GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n");
        QProcess app;
        app.setProcessEnvironment(environment(path));
        app.start(QStringLiteral(HOURLUNE_EXECUTABLE), {});
        QVERIFY(app.waitForStarted());
        QVERIFY(!app.waitForFinished(2500)); // still running: no tray here, so it is a window
        // Killing and then waiting ends the child before the output is compared, so what it wrote
        // up to that point is included.
        app.kill();
        app.waitForFinished();
        QCOMPARE(app.readAllStandardOutput(), QByteArray());
        QCOMPARE(app.readAllStandardError(), QByteArray());
    }
};

// The windows belong to the child process; the test itself needs no more than a QCoreApplication.
QTEST_GUILESS_MAIN(TestHostStartup)
#include "test_host_startup.moc"
