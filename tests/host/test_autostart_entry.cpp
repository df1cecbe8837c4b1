/*
 * Checks the desktop entry that starts the program at login, from the text written to the answer
 * whether the switch is on. Each test works in its own temporary directory, handed to the login
 * item as the place for its entry, so the user's real autostart entries are not touched. Small
 * executable scripts play the installed, built and older copies of the program. The written file
 * is judged both by its lines and by desktop-file-validate, and isEnabled() is judged on entries
 * written by the item itself as well as by hand.
 */
#include "host/launch_at_startup/xdg_autostart_login_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

// The autostart entry the login switch writes is a valid desktop entry and names the icon, so
// session managers and their settings show Hourlune with its own picture. Its TryExec names the
// program of Exec, so an entry whose program is gone does nothing at login, and the next start
// of any copy replaces it.
class TestAutostartEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validates_data() {
        QTest::addColumn<QString>("executable");
        QTest::newRow("by name") << "hourlune";
        QTest::newRow("plain") << "/usr/bin/hourlune";
        QTest::newRow("spaces") << "/home/user/My Apps/hourlune";
        // Characters that have a meaning of their own in an Exec line, which the validator below
        // checks, while TryExec must carry the path as it is.
        QTest::newRow("quote, dollar, percent") << "/opt/a\"b$c 100%/hourlune";
    }
    void validates() {
        QFETCH(QString, executable);
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is missing (scripts/install-deps.sh --test)");
        QTemporaryDir dir;
        XdgAutostartLoginItem item(QStringLiteral("Hourlune"), executable, dir.path());
        // Switching on is what writes the file read back below.
        item.setEnabled(true);
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The line breaks on both sides make this match a whole line, so a longer icon name or
        // another key ending in Icon does not pass.
        QVERIFY2(text.contains(QStringLiteral("\nIcon=org.hourlune.Hourlune\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nTryExec=") + executable + u'\n'),
                 qPrintable(text));

        QProcess check;
        // One stream for both, so the text searched and shown on failure holds whatever the
        // validator prints.
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {item.entryPath()});
        QVERIFY(check.waitForFinished(10000));
        const QString output = QString::fromUtf8(check.readAll());
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 qPrintable(text + QStringLiteral("\n") + output));
        // A second check beside the exit code: an error in the output fails the row even when the
        // validator ends with 0.
        QVERIFY2(!output.contains(QLatin1String("error:")), qPrintable(output));
    }

    // The copy found on the search path (an installed package) is started by name.
    void installedCopyRunsByName() {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString build = dir.filePath(QStringLiteral("clone/build"));
        const QString installed = makeProgram(bin + QStringLiteral("/hourlune"));
        const QString built = makeProgram(build + QStringLiteral("/hourlune"));
        // The first argument is the running program, the second the search path. The name is used
        // when the search finds that same program.
        QCOMPARE(XdgAutostartLoginItem::programForEntry(installed, {bin}),
                 QStringLiteral("hourlune"));
        // A search through bin finds the installed copy, not this one, so the bare name would
        // start the wrong program and the full path stays.
        QCOMPARE(XdgAutostartLoginItem::programForEntry(built, {bin}), built);
        // With the build directory first, the same built copy is the one found, and the name is
        // enough.
        QCOMPARE(XdgAutostartLoginItem::programForEntry(built, {build, bin}),
                 QStringLiteral("hourlune"));

        XdgAutostartLoginItem item(QStringLiteral("Hourlune"), QStringLiteral("hourlune"),
                                   dir.path());
        const QString text = item.entryText();
        QVERIFY2(text.contains(QStringLiteral("\nExec=hourlune\nTryExec=hourlune\n")),
                 qPrintable(text));
    }

    void goneProgramIsNotEnabled_data() {
        QTest::addColumn<QString>("entry"); // %1: an existing program (its path has a space)
        QTest::addColumn<bool>("enabled");
        // An empty entry tells the test to let the item write its own file.
        QTest::newRow("written, program there") << QString() << true;
        QTest::newRow("TryExec gone")
            << "[Desktop Entry]\nType=Application\nExec=/gone/hourlune\nTryExec=/gone/hourlune\n"
            << false;
        // Without a TryExec line, the program has to be found from Exec.
        QTest::newRow("older entry, Exec there") << "[Desktop Entry]\nType=Application\nExec=%1\n"
                                                 << true;
        // The option after the path is not part of the program's name, and the missing program
        // still counts as gone.
        QTest::newRow("older entry, Exec gone")
            << "[Desktop Entry]\nType=Application\nExec=/gone/clone/build/hourlune --show\n"
            << false;
        // A bare name is looked up on the search path, not taken as a file beside the entry.
        QTest::newRow("name not on the path")
            << "[Desktop Entry]\nType=Application\nExec=hourlune-gone\nTryExec=hourlune-gone\n"
            << false;
        // The program exists here, so Hidden=true alone turns the answer to false.
        QTest::newRow("switched off by the desktop")
            << "[Desktop Entry]\nType=Application\nTryExec=%1\nExec=%1\nHidden=true\n"
            << false;
    }
    void goneProgramIsNotEnabled() {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        const QString program = makeProgram(dir.filePath(QStringLiteral("My Apps/hourlune")));
        XdgAutostartLoginItem item(QStringLiteral("Hourlune"), program, dir.path());
        if (entry.isEmpty()) {
            item.setEnabled(true);
        } else {
            // The item has not written anything yet, so the directory for its entry may not exist.
            QVERIFY(QDir().mkpath(QFileInfo(item.entryPath()).absolutePath()));
            QFile file(item.entryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Older entries wrote a plain path: no space to quote there.
            const QString plain = makeProgram(dir.filePath(QStringLiteral("plain/hourlune")));
            const QString there = entry.contains(QLatin1String("Hidden")) ? program : plain;
            // The file is closed at the end of this block, which puts the text on disk before
            // isEnabled() reads it.
            file.write((entry.contains(QLatin1String("%1")) ? entry.arg(there) : entry).toUtf8());
        }
        QCOMPARE(item.isEnabled(), enabled);
    }

private:
    // Makes a small script with its directories and returns the path unchanged, so that calls can
    // be nested. The file is closed on return.
    static QString makeProgram(const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        // A search for programs passes over files that may not be executed, so the script needs
        // this bit to count as one.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
