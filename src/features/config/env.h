#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace hourlune {

// The environment file ".env" shipped with the application: `KEY=value` lines, `#` comments and
// blank lines. Loaded once at start-up; every read of a key goes through `get`.
class Env {
public:
    static constexpr const char *kFileName = ".env";
    // Overrides the lookup (tests, or running against another file).
    static constexpr const char *kOverrideVariable = "HOURLUNE_ENV_FILE";

    static Env &instance();

    // Reads `path`. Throws Failure when it is missing, unreadable or holds no entry; the
    // values loaded before stay as they were.
    void load(const QString &path);
    // Parses the text of a file; malformed lines are skipped.
    static QHash<QString, QString> parse(const QByteArray &text);

    bool isLoaded() const { return m_loaded; }
    // The file the values came from ("" before a load, or when set by a test).
    QString path() const { return m_path; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    // Throws Failure naming the key when the file has no such entry.
    QString get(const QString &key) const;

    // For tests: replaces the values without a file.
    void setValues(QHash<QString, QString> values);
    void reset();

private:
    QHash<QString, QString> m_values;
    QString m_path;
    bool m_loaded = false;
};

// Where the file is looked for, in order: `override` (a command-line option) or the
// HOURLUNE_ENV_FILE variable when either is set; else next to the executable (the build tree),
// the installed data directory (<prefix>/share/hourlune) and the macOS bundle's Resources.
QStringList envFileCandidates(const QString &override = {});
// The first candidate that exists, or the first candidate when none does (so the error names it).
QString findEnvFile(const QString &override = {});

} // namespace hourlune
