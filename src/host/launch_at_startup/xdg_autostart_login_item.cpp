/*
 * Keeps the open-at-login setting as a single desktop entry file, with no copy of the state in
 * memory. Writing replaces or removes the whole file; reading parses its main group and then
 * checks that the named program can still be started. Both sides get the file from entryPath, so
 * they agree on it as long as the name and configuration folder stay the same. Text passes through
 * up to two layers on its way out, command quoting and then string escapes.
 */
#include "host/launch_at_startup/xdg_autostart_login_item.h"

#include "features/diagnostics/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace hourlune {

namespace {

QString configHome(const QString &given) {
    if (!given.isEmpty())
        return given;
    const QString fromEnv = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories ignore a relative value.
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Keeps only letters, digits, '-' and '_' in lower case, so the id cannot contain a path
// separator: "My App 2.0" gives "myapp20". Names that differ only in case or dropped characters
// share one entry.
QString entryId(const QString &appName) {
    QString id;
    for (const QChar c : appName.toLower())
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            id += c;
    return id.isEmpty() ? QStringLiteral("hourlune") : id;
}

// Escapes of a string value in a desktop entry.
QString escapeValue(const QString &text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A string value as written: the escapes of escapeValue (and \s) undone.
QString unescapeValue(const QString &value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Stepping past the escaped character keeps it from starting an escape of its own: two
        // backslashes and an n become one backslash and an n, not a newline.
        switch (value[++i].unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            out += value[i];
        }
    }
    return out;
}

// Whether the program an entry names (a path, or a name looked up on $PATH) can be started.
bool programExists(const QString &program) {
    if (program.isEmpty())
        return false;
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        // A folder can carry the execute permission too, hence the test for a file.
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The program of an entry: TryExec, else the first word of an unquoted Exec (entries written
// before TryExec was).
QString entryProgram(const QString &tryExec, const QString &exec) {
    if (!tryExec.isEmpty())
        return tryExec;
    // A quoted command is not taken apart; the empty result makes programExists, and with it
    // isEnabled, answer false.
    if (exec.startsWith(u'"'))
        return {};
    return exec.section(u' ', 0, 0);
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString appName, QString executable,
                                             QString configHome)
    : m_appName(std::move(appName))
    , m_executable(std::move(executable))
    , m_configHome(std::move(configHome)) {}

// Worked out afresh at each call: a configHome of /tmp/c and the name Hourlune give
// /tmp/c/autostart/hourlune.desktop.
QString XdgAutostartLoginItem::entryPath() const {
    return configHome(m_configHome) + QStringLiteral("/autostart/") + entryId(m_appName) +
           QStringLiteral(".desktop");
}

QString XdgAutostartLoginItem::execValue(const QString &executable) {
    // Field codes start with '%', so a literal one is doubled.
    QString argument = executable;
    argument.replace(u'%', QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes as well, or it would disappear from the command.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        argument = u'"' + quoted + u'"';
    }
    // The string escapes come last, over the quoting, so a backslash added above is itself
    // doubled: a$b is first quoted as "a\$b" and then written as "a\\$b".
    return escapeValue(argument);
}

QString XdgAutostartLoginItem::programForEntry(const QString &executable,
                                               const QStringList &searchPaths) {
    const QFileInfo info(executable);
    const QString found = QStandardPaths::findExecutable(info.fileName(), searchPaths);
    // The same file name is not enough, since another copy may come first on the search path.
    // Canonical paths resolve symbolic links, so a link on the path that leads to this executable
    // still counts as a match.
    if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == info.canonicalFilePath())
        return info.fileName();
    return executable;
}

QString XdgAutostartLoginItem::entryText() const {
    QString text;
    QTextStream out(&text);
    // TryExec is a plain string and not a command line, so it gets the string escapes but neither
    // quotes nor doubled percent signs. isEnabled undoes just that layer.
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << escapeValue(m_appName) << "\n"
        << "Exec=" << execValue(m_executable) << "\n"
        << "TryExec=" << escapeValue(m_executable) << "\n"
        << "Icon=" << kIconName << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    return text;
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A desktop may keep the entry but switch it off with one of these keys.
    bool inMainGroup = false;
    QString tryExec;
    QString exec;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, may have an Exec of their own, which must not
            // replace the main one.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        // Splitting at the first '=' leaves later ones in the value. Blank lines have none and are
        // skipped, and a commented-out "#Exec=x" yields the key "#Exec", which matches nothing.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Either key settles the answer at once, whether or not the program exists.
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return false;
        // If a key is repeated, the last one counts. Exec stays as written, because entryProgram
        // looks only at its first word.
        if (key == QLatin1String("TryExec"))
            tryExec = unescapeValue(value);
        else if (key == QLatin1String("Exec"))
            exec = value;
    }
    return programExists(entryProgram(tryExec, exec));
}

void XdgAutostartLoginItem::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        // A file that is already absent means disabled, so it is no failure and logs nothing.
        if (QFile::exists(path) && !QFile::remove(path))
            Log::instance().warning(
                QStringLiteral("Could not remove the autostart entry %1").arg(path));
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        Log::instance().warning(QStringLiteral("Could not create the folder of %1").arg(path));
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure part way
    // leaves an earlier entry intact. The chain below stops at the first step that fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(entryText().toUtf8()) < 0 || !file.commit())
        Log::instance().warning(QStringLiteral("Could not write the autostart entry %1: %2")
                                    .arg(path, file.errorString()));
}

} // namespace hourlune
