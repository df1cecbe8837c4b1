/*
 * Has XdgAutostartLoginItem write its entry into a temporary directory and passes the result to
 * desktop-file-validate, once for each executable path. The directory disappears with the test, so
 * the user's real autostart folder is not touched.
 */
#include "host/launch_at_startup/xdg_autostart_login_item.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

// The autostart entry the login switch writes is a valid desktop entry and names the icon, so
// session managers and their settings show Hourlune with its own picture.
class TestAutostartEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validates_data() {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "/usr/bin/hourlune";
        QTest::newRow("spaces") << "/home/user/My Apps/hourlune";
        // In an Exec line quotes and dollar signs need escaping, and a percent sign starts a field
        // code unless doubled.
        QTest::newRow("quote, dollar, percent") << "/opt/a\"b$c 100%/hourlune";
    }
    void validates() {
        QFETCH(QString, executable);
        // The validator is an external tool, so its absence skips the test instead of failing it.
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is missing (scripts/install-deps.sh --test)");
        QTemporaryDir dir;
        XdgAutostartLoginItem item(QStringLiteral("Hourlune"), executable, dir.path());
        item.setEnabled(true);
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The newlines on both sides make this match a whole line, not part of a longer value.
        QVERIFY2(text.contains(QStringLiteral("\nIcon=org.hourlune.Hourlune\n")), qPrintable(text));

        QProcess check;
        // Merges standard error into the output, so readAll() returns everything the tool prints.
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {item.entryPath()});
        QVERIFY(check.waitForFinished(10000));
        const QString output = QString::fromUtf8(check.readAll());
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 qPrintable(text + QStringLiteral("\n") + output));
        QVERIFY2(!output.contains(QLatin1String("error:")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
