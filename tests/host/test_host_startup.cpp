// Runs the real `hourlune` as a child process: the command line is answered before any window
// system is touched, a missing display ends cleanly, start-up stops before any UI when the
// environment file is missing or empty, and a normal run keeps standard output empty while its
// warnings (Qt's and its own) reach standard error.
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
// What one run of the program left behind. finished is false when it did not start or had to be
// killed at the time limit; exitCode stays -1 in those cases and also after a crash, where
// finished is true. A test that wants a clean end therefore checks both.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
} // namespace

// Each test builds an environment, hands it to run() and judges the exit code and the two output
// streams. The environments come from environment(), either directly or cut down by
// withoutDisplay(). The rows share one temporary home, so what one run stores there is still
// present for the next.
class TestHostStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    QProcessEnvironment environment(const QString &envFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All of these point to the temporary home, which keeps the user's settings and data out
        // of the runs.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOURLUNE_ENV_FILE"), envFile);
        // With the address gone and the runtime directory moved, the child is not handed the
        // user's session bus.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // A pattern set by the user would change the form of the messages, and the tests compare
        // how their lines begin.
        env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        return env;
    }

    // As in a text console or a service: no display of any kind.
    QProcessEnvironment withoutDisplay() {
        // Starts from a good environment file, so that the display is the one thing lacking.
        // QT_QPA_PLATFORM has to go as well, because environment() sets it to offscreen.
        QProcessEnvironment env = environment(okEnv());
        for (const char *name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // Writes a file in the temporary home, replacing one of the same name, and returns its path.
    // The file is closed on return, so the child started afterwards reads it whole.
    QString writeEnv(const QString &name, const QByteArray &content) {
        const QString path = m_home.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // Keys without values are enough for the program to start; a file holding nothing but a
    // comment counts as empty, as stopsWithoutAnEnvironmentFile() shows.
    QString okEnv() {
        return writeEnv(QStringLiteral("ok.env"), "GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n");
    }

    // Runs the program; one that is still running after `runningMs` is killed (finished false).
    static Run run(const QStringList &arguments, const QProcessEnvironment &env,
                   int runningMs = 20000,
                   const QString &program = QStringLiteral(HOURLUNE_EXECUTABLE)) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(program, arguments);
        Run result;
        if (!app.waitForStarted())
            return result;
        // Returns as soon as the program ends; the limit matters for a run that goes on by itself,
        // such as one with its window open.
        result.finished = app.waitForFinished(runningMs);
        if (!result.finished) {
            app.kill();
            // Waits again after the kill, so that the process is really gone and its last output
            // has been collected before the streams are read.
            app.waitForFinished();
        } else if (app.exitStatus() == QProcess::NormalExit) {
            // Set for a normal end alone: after a crash the code means nothing, and -1 is kept.
            result.exitCode = app.exitCode();
        }
        result.out = app.readAllStandardOutput();
        result.err = app.readAllStandardError();
        return result;
    }

    // Splitting "a\n" gives "a" and an empty piece after the line break. Dropping empty pieces
    // makes the size the number of lines with text; blank lines are not counted either.
    static QList<QByteArray> lines(const QByteArray &text) {
        QList<QByteArray> all = text.split('\n');
        all.removeAll(QByteArray());
        return all;
    }

private Q_SLOTS:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");   // stdout contains this ("" = stdout empty)
        QTest::addColumn<QByteArray>("error"); // the one line on stderr contains this
        const QByteArray version = "Hourlune " HOURLUNE_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << QByteArray("Usage: hourlune [options]") << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("--verbose") << QByteArray();
        QTest::newRow("--help-all")
            << QStringList{"--help-all"} << 0 << QByteArray("-platform <") << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
        // Asks for xcb where no display exists: opening the window system would fail, so the
        // version has to be printed before that.
        QTest::newRow("-v with a Qt option")
            << QStringList{"-platform", "xcb", "-v"} << 0 << version << QByteArray();
        // Bad use of the command line ends with 2, a start that is not possible with 1.
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << QByteArray()
                                        << QByteArray("Unknown option 'frobnicate'");
        QTest::newRow("stray word") << QStringList{"tomorrow"} << 2 << QByteArray()
                                    << QByteArray("Unexpected argument 'tomorrow'");
        QTest::newRow("stray after --toggle")
            << QStringList{"--toggle", "now"} << 2 << QByteArray() << QByteArray("'now'");
        QTest::newRow("missing value") << QStringList{"--env-file"} << 2 << QByteArray()
                                       << QByteArray("Missing value after '--env-file'");
        QTest::newRow("no display") << QStringList{} << 1 << QByteArray()
                                    << QByteArray("Hourlune cannot start: there is no display");
        // Same ending as the row above, seen from another part of the message: asking for the
        // window does not get past the missing display.
        QTest::newRow("no display, --show")
            << QStringList{"--show"} << 1 << QByteArray() << QByteArray("graphical session");
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, error);
        const Run result = run(arguments, withoutDisplay());
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, exitCode);
        // An empty expectation is a strict one, that nothing at all was printed. It needs its own
        // branch because contains() is true for an empty text.
        if (out.isEmpty())
            QCOMPARE(result.out, QByteArray());
        else
            QVERIFY2(result.out.contains(out), result.out.constData());
        if (error.isEmpty()) {
            QCOMPARE(result.err, QByteArray());
        } else {
            // An error must be told in exactly one line, so a further warning from Qt would fail
            // the row.
            QCOMPARE(lines(result.err).size(), 1);
            QVERIFY2(result.err.contains(error), result.err.constData());
        }
    }

    // A display that is named but not there: Qt says why, then one closing line, status 1.
    void unreachableDisplayEndsCleanly() {
        QProcessEnvironment env = withoutDisplay();
        // withoutDisplay() has removed the other hints, which leaves this name as the one trace of
        // a window system.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
        const Run result = run({}, env);
        QVERIFY(result.finished); // not killed by a signal: exitCode stays -1 then
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("could not connect to display"), result.err.constData());
        // The check above has shown that there is some text, so the list has a last line to take.
        QCOMPARE(lines(result.err).constLast(),
                 QByteArray("Hourlune cannot start: the window system could not be opened."));
        QCOMPARE(result.out, QByteArray());
    }

    void stopsWithoutAnEnvironmentFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("message");
        // Without content the file is not written, and its path leads nowhere.
        QTest::newRow("missing") << "absent.env" << QByteArray() << QByteArray("was not found");
        QTest::newRow("empty") << "empty.env" << QByteArray("# nothing here\n")
                               << QByteArray("is empty");
    }
    void stopsWithoutAnEnvironmentFile() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, message);
        const QString path = content.isEmpty() ? m_home.filePath(file) : writeEnv(file, content);
        const Run result = run({}, environment(path));
        QVERIFY(result.finished);
        // Above zero rather than not zero, since a crash would leave -1.
        QVERIFY(result.exitCode > 0);
        QVERIFY2(result.err.startsWith("Hourlune cannot start: "), result.err.constData());
        QVERIFY2(result.err.contains(message), result.err.constData());
        QCOMPARE(result.out, QByteArray());
    }

    // No tray here, so it runs as a window and says so: a warning, in Qt's form. Debug lines
    // only with --verbose. Nothing else may be on either stream.
    void runsWithWarningsOnStandardError_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("platformFromEnvironment");
        QTest::addColumn<bool>("verbose");
        QTest::newRow("plain") << QStringList{} << true << false;
        // The variable is taken out for this row, so the argument alone has to choose the
        // platform.
        QTest::newRow("-platform argument")
            << QStringList{"-platform", "offscreen"} << false << false;
        QTest::newRow("--verbose") << QStringList{"--verbose"} << true << true;
    }
    void runsWithWarningsOnStandardError() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, platformFromEnvironment);
        QFETCH(bool, verbose);
        QProcessEnvironment env = environment(okEnv());
        if (!platformFromEnvironment)
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // A good run does not end by itself. It is stopped after 2.5 s, and finished being false
        // is the success here.
        const Run result = run(arguments, env, 2500);
        QVERIFY2(!result.finished, result.err.constData()); // still running
        QCOMPARE(result.out, QByteArray());
        const QList<QByteArray> err = lines(result.err);
        // Compares whole lines of the list, so extra text before or after the warning would not
        // pass.
        QVERIFY2(err.contains("hourlune: No system tray is available: Hourlune opens as a normal "
                              "window"),
                 result.err.constData());
        // Checked both ways: the debug line must be there with --verbose and must be missing
        // without it.
        QCOMPARE(result.err.contains("receive event:"), verbose);
        // The debug lines are not listed in this test, so the strict look at each line is left to
        // the quiet rows.
        if (verbose)
            return;
        // Warnings this environment gives: offscreen has no raise(), no location service.
        for (const QByteArray &line : err) {
            QVERIFY2(line.startsWith("hourlune: No system tray") ||
                         line.startsWith("hourlune: The device's place could not be found") ||
                         line.startsWith("This plugin does not support"),
                     line.constData());
        }
    }

    // A QML module that is not installed: the blank window is explained on standard error. A
    // qt.conf beside a link to the program hides the system's QML modules.
    void missingQmlModuleIsOnStandardError() {
        const QFileInfo program(QStringLiteral(HOURLUNE_EXECUTABLE));
        // Inside the program's own directory, because a hard link cannot reach into another file
        // system. The directory is removed at the end of the test.
        QTemporaryDir dir(program.absolutePath() + QStringLiteral("/no-qml-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("hourlune"));
        // A hard link and not a symbolic one: Qt looks for qt.conf in the directory of the real
        // program, and a symbolic link would lead it back to the original place. Where linking
        // fails, a full copy serves as well.
        if (::link(program.absoluteFilePath().toLocal8Bit().constData(),
                   copy.toLocal8Bit().constData()) != 0)
            QVERIFY(QFile::copy(program.absoluteFilePath(), copy));
        QFile conf(dir.filePath(QStringLiteral("qt.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Prefix and Plugins repeat the paths of the Qt in use, so the platform plugin is still
        // found. QmlImports names a directory that is not created, which leaves the QML modules as
        // the part that is missing.
        conf.write("[Paths]\nPrefix=" + QLibraryInfo::path(QLibraryInfo::PrefixPath).toLocal8Bit() +
                   "\nPlugins=" + QLibraryInfo::path(QLibraryInfo::PluginsPath).toLocal8Bit() +
                   "\nQmlImports=" + dir.filePath(QStringLiteral("none")).toLocal8Bit() + "\n");
        // Puts the text on disk before the child looks for it.
        conf.close();
        const Run result = run({}, environment(okEnv()), 3000, copy);
        // The failed interface does not end the program, so it is still running at the limit.
        QVERIFY2(!result.finished, result.err.constData());
        QVERIFY2(result.err.contains("module \"QtQuick.Controls\""), result.err.constData());
        // The line break in front requires the program's own message to start a line and to follow
        // earlier output.
        QVERIFY2(result.err.contains("\nhourlune: The interface could not be loaded: "),
                 result.err.constData());
        QCOMPARE(result.out, QByteArray());
    }
};

// The test itself needs no window system, as the display settings concern the child alone.
QTEST_GUILESS_MAIN(TestHostStartup)
#include "test_host_startup.moc"
