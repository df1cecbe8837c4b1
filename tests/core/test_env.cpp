/*
 * Checks how the app reads its settings file and decides which backend address to use. Text goes
 * through Env::parse into the shared Env instance. From there the address functions combine the
 * file's value with one set by the user and one from the build, and return an address together
 * with its source and, if it is refused, a problem text. Parsing and address rules are tested with
 * tables of rows, while loading and precedence use real files in temporary directories.
 * Env::instance() is shared, so it is reset before each test.
 */
#include "features/config/backend_address.h"
#include "features/config/env.h"
#include "main/start.h"
#include "shared/errors/failure.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

class TestEnv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Also runs before each data row, so isLoaded(), path() and the values never carry over from
    // the previous case.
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
        // Only the first "=" separates name and value, so "KEY=a=b=c" gives "a=b=c". URLs with a
        // query depend on this.
        QTest::newRow("equals inside value") << QByteArray("KEY=a=b=c") << "KEY"
                                             << "a=b=c";
        // Inside quotes "#" belongs to the value, and the quotes themselves are removed. Compare
        // the next row, where an unquoted " # note" is cut off.
        QTest::newRow("quoted") << QByteArray("KEY=\"a # b\"") << "KEY"
                                << "a # b";
        QTest::newRow("trailing comment") << QByteArray("KEY=v # note") << "KEY"
                                          << "v";
        // The carriage return must not stay at the end of the value, where it would be hard to see
        // and would break comparisons.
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
        // After a closing quote the comment may start at once, without the space that the other
        // comment rows have.
        QTest::newRow("quoted, comment without space") << QByteArray("KEY=\"abc\"#note") << "KEY"
                                                       << "abc";
        QTest::newRow("empty quotes, then a comment") << QByteArray("KEY=\"\" # none") << "KEY"
                                                      << "";
        // Without a closing quote the value is read as unquoted: the opening quote stays as an
        // ordinary character and " # note" is still cut, which leaves the quote followed by abc.
        QTest::newRow("quote not closed") << QByteArray("KEY=\"abc # note") << "KEY"
                                          << "\"abc";
        // Text directly after the closing quote means the value is not a quoted one, so it is kept
        // as written, quotes included.
        QTest::newRow("text after the closing quote") << QByteArray("KEY=\"a\"b") << "KEY"
                                                      << "\"a\"b";
    }
    void parsesLines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto values = Env::parse(text);
        // Checked separately because value() also returns an empty string for an absent key, so
        // the rows that expect an empty value would pass even if the line had been dropped.
        QVERIFY(values.contains(key));
        QCOMPARE(values.value(key), value);
    }

    void skipsMalformedLines() {
        // The first line has no "=" and the second has no name. Both are skipped without an error,
        // and the valid line after them still counts.
        const auto values = Env::parse("no equals sign\n=novalue\nKEY=v\n");
        QCOMPARE(values.size(), 1);
    }

    void missingOrEmptyFileFails_data() {
        QTest::addColumn<QByteArray>("content");
        // Separates a file that does not exist from one that exists without content, since the two
        // need different messages. A file holding only comments counts as empty.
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
        // The QFile closes at the end of this block, so its content is on disk before load() opens
        // the same path.
        if (create) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            Env::instance().load(path);
            // Reached only if load() returns normally. The expected way out is the Failure caught
            // below.
            QFAIL("load did not fail");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
        }
        // A failed load must not leave the instance looking loaded.
        QVERIFY(!Env::instance().isLoaded());
    }

    void absentKeyNamesTheKey() {
        // Sets one other key, so the failure comes from the missing name and not from an instance
        // without values.
        Env::instance().setValues({{QStringLiteral("GOOGLE_MAP_API_KEY"), QStringLiteral("k")}});
        try {
            Env::instance().get(QStringLiteral("UPDATER_STATIC_URL"));
            QFAIL("get did not fail");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QLatin1String("UPDATER_STATIC_URL")));
        }
    }

    void lookupHonoursOverrides() {
        // A path passed in is the only candidate: the default places are not added as a fallback,
        // so a wrong path shows up as an error.
        QCOMPARE(envFileCandidates(QStringLiteral("/x/option.env")),
                 QStringList{QStringLiteral("/x/option.env")});
        qputenv(Env::kOverrideVariable, "/x/variable.env");
        QCOMPARE(envFileCandidates(), QStringList{QStringLiteral("/x/variable.env")});
        // The variable belongs to the whole process and would replace the default list, so it is
        // removed before the defaults are checked.
        qunsetenv(Env::kOverrideVariable);
        // The order is the search order: next to the executable first, then the share directory,
        // then the Resources directory.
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

    // HOURLUNE_BACKEND_BASE_URL in the file wins over the build setting; either must be https,
    // or plain http to this computer. A refused address keeps its text (for the message) but is
    // not usable, and the message says where it came from.
    void backendAddressOverride_data() {
        QTest::addColumn<QString>("fromFile");
        QTest::addColumn<QString>("fromBuild");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("source");
        // The last column is a piece of text the problem message must contain, such as the file
        // path, the setting's name or the word "refused".
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("problemNames");
        const int none = int(BackendAddress::Source::None);
        const int build = int(BackendAddress::Source::Build);
        const int file = int(BackendAddress::Source::EnvFile);
        const QString key = QStringLiteral("HOURLUNE_BACKEND_BASE_URL");
        QTest::newRow("https in the file wins") << "https://pb.example.org"
                                                << "https://build.example.org"
                                                << "https://pb.example.org" << file << true << "";
        QTest::newRow("https with a port and path")
            << "https://example.org:8443/pb/"
            << ""
            << "https://example.org:8443/pb/" << file << true << "";
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8090"
                                           << ""
                                           << "http://127.0.0.1:8090" << file << true << "";
        QTest::newRow("http to localhost") << "http://localhost:8090"
                                           << ""
                                           << "http://localhost:8090" << file << true << "";
        QTest::newRow("http to ::1") << "http://[::1]:8090"
                                     << ""
                                     << "http://[::1]:8090" << file << true << "";
        // Spaces around the address are removed before it is checked, and the trimmed form is what
        // the result holds.
        QTest::newRow("spaces around") << "  https://pb.example.org  "
                                       << ""
                                       << "https://pb.example.org" << file << true << "";
        // A refused address in the file does not fall back to the build's, although that one is
        // valid https. Falling back silently would connect the user to a server they did not
        // choose.
        QTest::newRow("http elsewhere refused")
            << "http://pb.example.org"
            << "https://build.example.org"
            << "http://pb.example.org" << file << false << "/cfg/.env";
        QTest::newRow("http to a LAN address refused")
            << "http://192.168.1.10:8090"
            << ""
            << "http://192.168.1.10:8090" << file << false << key;
        QTest::newRow("garbage refused") << "pb dot example"
                                         << ""
                                         << "pb dot example" << file << false << "refused";
        QTest::newRow("other scheme refused")
            << "ftp://pb.example.org"
            << ""
            << "ftp://pb.example.org" << file << false << "https://";
        QTest::newRow("no host refused") << "https://"
                                         << ""
                                         << "https://" << file << false << "refused";
        QTest::newRow("empty in the file: the build's")
            << ""
            << "https://build.example.org"
            << "https://build.example.org" << build << true << "";
        // A value of spaces counts as not set once trimmed, so here the build's address is used
        // instead of being blocked by a refusal.
        QTest::newRow("blank in the file: the build's")
            << "   "
            << "https://build.example.org"
            << "https://build.example.org" << build << true << "";
        QTest::newRow("build http elsewhere refused")
            << ""
            << "http://build.example.org"
            << "http://build.example.org" << build << false << "build setting";
        QTest::newRow("none at all") << ""
                                     << ""
                                     << "" << none << false << key;
    }
    void backendAddressOverride() {
        QFETCH(QString, fromFile);
        QFETCH(QString, fromBuild);
        QFETCH(QString, url);
        QFETCH(int, source);
        QFETCH(bool, usable);
        QFETCH(QString, problemNames);
        const BackendAddress address =
            resolveBackendAddress(fromFile, QStringLiteral("/cfg/.env"), fromBuild);
        QCOMPARE(address.url, url);
        QCOMPARE(int(address.source), source);
        QCOMPARE(address.usable(), usable);
        // Refused means an address was given but breaks the rule. With no address at all the
        // result is unusable but not refused, so callers can tell the two cases apart.
        QCOMPARE(address.refused(), !usable && !url.isEmpty());
        QVERIFY2(address.problem.contains(problemNames), qPrintable(address.problem));
        // The message names the settings file as the place to correct, also when no address was
        // found. A refused build address is the exception, because it does not come from that
        // file.
        if (!usable)
            QVERIFY(address.problem.contains(QLatin1String("/cfg/.env")) ||
                    source == int(BackendAddress::Source::Build));
    }

    // The loaded file is the one named to the user, and its value is the one used.
    void backendAddressFromTheLoadedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hourlune.env"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first key is present but has no value, which must neither make the load fail nor
        // affect the line after it.
        file.write("GOOGLE_MAP_API_KEY=\nHOURLUNE_BACKEND_BASE_URL=https://friends.example.org\n");
        file.close();
        Env::instance().load(path);
        QCOMPARE(Env::instance().path(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(settingsFilePath(), QFileInfo(path).absoluteFilePath());
        const BackendAddress address = backendAddress();
        QCOMPARE(address.url, QStringLiteral("https://friends.example.org"));
        QCOMPARE(address.source, BackendAddress::Source::EnvFile);
        QVERIFY(address.usable());

        // Before any file is loaded, the first place looked in is named.
        Env::instance().reset();
        QCOMPARE(settingsFilePath(), findEnvFile());
    }

    // The address the user set in the app wins over the file's; one that breaks the rule (the
    // app never keeps one, but the preferences may be edited) is refused and named as the
    // app's; none brings the file's back.
    void theAddressSetInTheAppWins() {
        // Sends the preferences to a temporary directory, so the test does not touch the user's
        // own. This comes before the first QSettings is created, because setPath() has no effect
        // on existing objects.
        QTemporaryDir settingsDir;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hourlune.env"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("HOURLUNE_BACKEND_BASE_URL=https://friends.example.org\n");
        file.close();
        Env::instance().load(path);

        setUserBackendAddress(QStringLiteral("  https://ours.example.net  "));
        QCOMPARE(userBackendAddress(), QStringLiteral("https://ours.example.net"));
        BackendAddress address = backendAddress();
        QCOMPARE(address.url, QStringLiteral("https://ours.example.net"));
        QCOMPARE(address.source, BackendAddress::Source::User);
        QVERIFY(address.usable());
        // defaultBackendAddress() leaves out the user's choice, so it still gives the file's
        // address while backendAddress() gives the user's.
        QCOMPARE(defaultBackendAddress().url, QStringLiteral("https://friends.example.org"));

        // Writes the preference directly, bypassing setUserBackendAddress, to imitate an edited
        // settings file. The plain http address must then be refused, not skipped in favour of the
        // file's valid one.
        QSettings().setValue(QString::fromLatin1(kUserBackendAddressKey),
                             QStringLiteral("http://ours.example.net"));
        address = backendAddress();
        QVERIFY(address.refused());
        QVERIFY2(address.problem.contains(QLatin1String("set in the app")),
                 qPrintable(address.problem));

        // An empty address removes the stored key instead of saving an empty value, and the file's
        // address takes effect again without a new load.
        setUserBackendAddress(QString());
        QVERIFY(!QSettings().contains(QString::fromLatin1(kUserBackendAddressKey)));
        address = backendAddress();
        QCOMPARE(address.url, QStringLiteral("https://friends.example.org"));
        QCOMPARE(address.source, BackendAddress::Source::EnvFile);
    }
};

// A QCoreApplication is needed because the default search path uses applicationDirPath(). No
// display is required.
QTEST_GUILESS_MAIN(TestEnv)
#include "test_env.moc"
