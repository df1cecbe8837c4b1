/*
 * Exercises launch at startup from both sides of its method channel: raw calls and the
 * LaunchAtStartup facility on one side, a login item held in memory or in a desktop entry file on
 * the other. Calls are asynchronous, and await() turns each into a plain value or a thrown
 * exception. The channel's handler is shared by the whole process, so a test that needs a host
 * installs one first and cleanup() removes it. Separate tests cover the application's own data and
 * the quoting of the Exec line.
 */
#include "fake_host.h"
#include "features/settings/launch_at_startup/launch_at_startup.h"
#include "features/settings/services/app_service.h"
#include "host/launch_at_startup/xdg_autostart_login_item.h"
#include "support/await.h"

#include <QCborMap>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;

namespace {

// A file that cannot be opened reads as a null string, so a missing entry shows up as a failed
// text comparison.
QString readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Bypasses LaunchAtStartup, so a test can send methods and arguments that the facility would not.
// Left out, the argument is an undefined QCborValue.
QCborValue call(const QString &method, const QCborValue &arguments = {}) {
    return await(
        MethodChannel(QStringLiteral("launch_at_startup")).invokeMethod(method, arguments));
}

} // namespace

class TestLaunchAtStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The handler outlives the test function that set it and may refer to a login item on that
    // function's stack, so it has to go before the next row. unusableAnswersFail() also counts on
    // starting without one.
    void cleanup() { MethodChannel(QStringLiteral("launch_at_startup")).setMethodCallHandler({}); }

    // The three answers of the host, through the encoded channel.
    void hostAnswersItsThreeCases() {
        MemoryLoginItem item;
        item.enabled = true;
        // The channel wants shared ownership, but the item lives on the stack; the empty deleter
        // keeps the last shared_ptr from deleting it.
        installLaunchAtStartupChannel(std::shared_ptr<LoginItem>(&item, [](LoginItem *) {}));

        QCOMPARE(call(QStringLiteral("launchAtStartupIsEnabled")), QCborValue(true));
        QCborMap off;
        off.insert(QStringLiteral("setEnabledValue"), false);
        // Success carries no value, so this comparison only shows that the call was accepted. The
        // question after it shows the effect.
        QCOMPARE(call(QStringLiteral("launchAtStartupSetEnabled"), off), QCborValue());
        QCOMPARE(call(QStringLiteral("launchAtStartupIsEnabled")), QCborValue(false));

        QVERIFY_THROWS_EXCEPTION(MissingPluginException,
                                 call(QStringLiteral("launchAtStartupToggle")));
        // An unknown method must leave the item as the previous call left it, which is off.
        QVERIFY(!item.enabled);
    }

    // A usable argument is a map with a boolean under "setEnabledValue". Rows that carry a value
    // use true or "true", so a host that read them too generously would switch the item on.
    void setEnabledWithoutAUsableMapChangesNothing_data() {
        QTest::addColumn<QCborValue>("arguments");
        QTest::newRow("none") << QCborValue();
        QTest::newRow("a bare boolean") << QCborValue(true);
        QTest::newRow("a list") << QCborValue(QCborArray{true});
        QCborMap noEntry;
        noEntry.insert(QStringLiteral("enabled"), true);
        QTest::newRow("map without the entry") << QCborValue(noEntry);
        QCborMap text;
        text.insert(QStringLiteral("setEnabledValue"), QStringLiteral("true"));
        QTest::newRow("entry that is not a boolean") << QCborValue(text);
    }

    void setEnabledWithoutAUsableMapChangesNothing() {
        QFETCH(QCborValue, arguments);
        MemoryLoginItem item;
        RecordingHost host(item);
        // Unusable arguments are ignored without an error: the answer is the same as for a
        // successful change.
        QCOMPARE(call(QStringLiteral("launchAtStartupSetEnabled"), arguments), QCborValue());
        QVERIFY(!item.enabled);
    }

    // Covers all four pairs of present and wanted state. The digit in a recorded call is the value
    // sent, 1 for on and 0 for off.
    void onlyTheNeededChangeIsSent_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QStringList>("calls");
        const QString ask = QStringLiteral("launchAtStartupIsEnabled");
        QTest::newRow("enable when enabled") << true << true << QStringList{ask};
        QTest::newRow("enable when disabled")
            << false << true << QStringList{ask, QStringLiteral("launchAtStartupSetEnabled(1)")};
        QTest::newRow("disable when disabled") << false << false << QStringList{ask};
        QTest::newRow("disable when enabled")
            << true << false << QStringList{ask, QStringLiteral("launchAtStartupSetEnabled(0)")};
    }

    // enable() and disable() ask for the present state first and send a change only if it differs.
    // With registered = true and enable = true the list holds just the question; with enable =
    // false, "launchAtStartupSetEnabled(0)" follows it.
    void onlyTheNeededChangeIsSent() {
        QFETCH(bool, registered);
        QFETCH(bool, enable);
        QFETCH(QStringList, calls);
        MemoryLoginItem item;
        item.enabled = registered;
        RecordingHost host(item);
        const LaunchAtStartup &facility = LaunchAtStartup::instance();
        // True is expected in all four rows, also where nothing was sent, so the result says that
        // the wanted state holds and not that something changed.
        QVERIFY(await(enable ? facility.enable() : facility.disable()));
        QCOMPARE(host.calls, calls);
        QCOMPARE(item.enabled, enable);
    }

    // A null answer to the question is an error, as is no host at all.
    void unusableAnswersFail() {
        QVERIFY_THROWS_EXCEPTION(MissingPluginException,
                                 await(LaunchAtStartup::instance().isEnabled()));
        MethodChannel(QStringLiteral("launch_at_startup"))
            .setMethodCallHandler([](const MethodCall &) { return MethodResult::success(); });
        QVERIFY_THROWS_EXCEPTION(Failure, await(LaunchAtStartup::instance().isEnabled()));
        // Setting a handler replaces the one before it, so the three cases can follow each other
        // without a cleanup.
        MethodChannel(QStringLiteral("launch_at_startup"))
            .setMethodCallHandler([](const MethodCall &) {
                return MethodResult::error(QStringLiteral("denied"), QStringLiteral("no"));
            });
        // An error answer arrives as PlatformException, which lets a caller tell a refusing host
        // from an absent one.
        QVERIFY_THROWS_EXCEPTION(PlatformException, await(LaunchAtStartup::instance().isEnabled()));
    }

    void appServiceKnowsTheApplication() {
        const PackageInfo info = AppService::packageInfo();
        QCOMPARE(info.appName, QStringLiteral("Hourlune"));
        // Exactly three numeric parts: "1.4.0" would match, "1.4" and "1.4.0-beta" would not.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(info.version)
                    .hasMatch());
        QVERIFY(!info.buildNumber.isEmpty());
        // The facility gets its name and path from this call, so it must finish before they are
        // read. The path is that of the running program, here the test itself.
        await(AppService::setupLaunchAtStart());
        QCOMPARE(LaunchAtStartup::instance().appName(), QStringLiteral("Hourlune"));
        QCOMPARE(LaunchAtStartup::instance().appPath(), QCoreApplication::applicationFilePath());
    }

    // Two layers of escaping add up. In the backslash row, quoting turns one backslash into two
    // and the string escaping doubles each, giving four; a quote, dollar or backquote ends up with
    // two in front.
    void execValues_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/hourlune/bin/hourlune"
                               << "/opt/hourlune/bin/hourlune";
        QTest::newRow("spaces") << "/home/a b/My Apps/hourlune"
                                << "\"/home/a b/My Apps/hourlune\"";
        QTest::newRow("quote, dollar, backquote") << "/tmp/x\"$y`/hourlune"
                                                  << "\"/tmp/x\\\\\"\\\\$y\\\\`/hourlune\"";
        QTest::newRow("backslash") << "/tmp/a\\b/hourlune"
                                   << "\"/tmp/a\\\\\\\\b/hourlune\"";
        // A percent sign starts a field code in Exec, so a literal one is doubled. It does not
        // call for quotes by itself.
        QTest::newRow("percent") << "/tmp/100%/hourlune"
                                 << "/tmp/100%%/hourlune";
        QTest::newRow("semicolon and parentheses") << "/tmp/a;(b)/hourlune"
                                                   << "\"/tmp/a;(b)/hourlune\"";
    }

    // Quoted as the Desktop Entry spec requires, then escaped as a string value.
    void execValues() {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostartLoginItem::execValue(executable), exec);
    }

    void autostartEntryFollowsTheSwitch_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "config"
                               << "bin/hourlune";
        QTest::newRow("spaces") << "my config home"
                                << "My Apps/hourlune";
    }

    // Through the channel as the app uses it, against $XDG_CONFIG_HOME.
    void autostartEntryFollowsTheSwitch() {
        QFETCH(QString, folder);
        QFETCH(QString, executable);
        QTemporaryDir dir;
        // The entry counts only while its program is there.
        executable = makeProgram(dir.filePath(executable));
        const QString configHome = dir.filePath(folder);
        const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        // The item below is given no folder and finds it through this variable, so it is set
        // first.
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        // A failing QVERIFY returns early; the guard puts the old value back on that path too.
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfigHome); });

        auto item = std::make_shared<XdgAutostartLoginItem>(QStringLiteral("Hourlune"), executable);
        installLaunchAtStartupChannel(item);
        const QString entry = configHome + QStringLiteral("/autostart/hourlune.desktop");
        QCOMPARE(item->entryPath(), entry);
        QVERIFY(!await(LaunchAtStartup::instance().isEnabled()));

        // Neither the configuration folder nor its autostart folder exists yet, so switching on
        // has to create both.
        QVERIFY(await(LaunchAtStartup::instance().enable()));
        QVERIFY(QFile::exists(entry));
        const QString text = readFile(entry);
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        // The line breaks on both sides make this a comparison of the whole line, with nothing
        // allowed after the path.
        QVERIFY2(text.contains(QStringLiteral("\nExec=") +
                               XdgAutostartLoginItem::execValue(executable) + QStringLiteral("\n")),
                 qPrintable(text));
        QCOMPARE(executable.contains(u' '), text.contains(QStringLiteral("Exec=\"")));
        QVERIFY(await(LaunchAtStartup::instance().isEnabled()));

        // Switching off deletes the entry instead of marking it as disabled.
        QVERIFY(await(LaunchAtStartup::instance().disable()));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!await(LaunchAtStartup::instance().isEnabled()));
    }

    // A desktop that keeps the entry but switches it off counts as off.
    void entrySwitchedOffByTheDesktopIsOff_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("hidden") << "Hidden=true";
        QTest::newRow("gnome switch") << "X-GNOME-Autostart-enabled=false";
    }

    void entrySwitchedOffByTheDesktopIsOff() {
        QFETCH(QString, line);
        QTemporaryDir dir;
        // The folder is passed in directly, so the environment stays untouched.
        XdgAutostartLoginItem item(QStringLiteral("Hourlune"),
                                   makeProgram(dir.filePath(QStringLiteral("bin/hourlune"))),
                                   dir.path());
        item.setEnabled(true);
        // Shows that the entry counts as on before the extra line, which leaves that line as the
        // only reason for the change.
        QVERIFY(item.isEnabled());
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write(line.toUtf8() + '\n');
        // Closing flushes the buffered line to disk, where isEnabled() has to find it.
        file.close();
        QVERIFY(!item.isEnabled());
        item.setEnabled(true); // switching on again writes a fresh entry
        QVERIFY(item.isEnabled());
    }

private:
    // Creates missing parent folders and a small script, then hands the path back so that the call
    // can stand inside an expression.
    static QString makeProgram(const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        // Adds the owner's execute bit to the permissions the file already has.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
};

QTEST_GUILESS_MAIN(TestLaunchAtStartup)
#include "test_launch_at_startup.moc"
