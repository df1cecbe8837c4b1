/*
 * Reads a `KEY=value` file into one process-wide table and works out which path that file should
 * come from. findEnvFile picks a path, load reads it and hands the bytes to parse, and get then
 * serves single keys. Filling the table replaces it whole, so keys from an earlier load do not mix
 * with later ones. A missing file, a file without entries and an unknown key all surface as
 * Failure.
 */
#include "features/config/env.h"

#include "shared/errors/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hourlune {

namespace {

// A value in matching quotes is the text between them, and only a comment may follow the
// closing quote (`KEY="a # b" # note` is `a # b`). Anything else is an unquoted value, which
// ends at a comment that follows whitespace.
QString unquote(const QString &value) {
    if (!value.isEmpty() && (value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\''))) {
        // The search starts at index 1 to skip the opening quote. For `"a"` close is 2 and mid(1,
        // 1) gives `a`; for `""` it is 1 and the result is empty. With other text after the
        // closing quote, as in `"a" b`, the value counts as unquoted and keeps its quotes.
        const qsizetype close = value.indexOf(value[0], 1);
        if (close > 0) {
            const QString rest = value.mid(close + 1).trimmed();
            if (rest.isEmpty() || rest.startsWith(QLatin1Char('#')))
                return value.mid(1, close - 1);
        }
    }
    const qsizetype comment = value.indexOf(QLatin1String(" #"));
    return comment >= 0 ? value.left(comment).trimmed() : value;
}

} // namespace

Env &Env::instance() {
    static Env env;
    return env;
}

QHash<QString, QString> Env::parse(const QByteArray &text) {
    QHash<QString, QString> values;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splitting at the first `=` keeps later ones in the value: `A=b=c` gives `b=c`. Position
        // 0 means an empty key, and such a line is dropped like one with no `=`.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        value = unquote(value);
        if (key.contains(QLatin1Char(' ')))
            continue;
        // A repeated key keeps its last value.
        values.insert(key, value);
    }
    return values;
}

void Env::load(const QString &path) {
    QFile file(path);
    if (!file.exists())
        throw Failure(QStringLiteral("The environment file %1 was not found").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The environment file %1 could not be read: %2")
                          .arg(path, file.errorString()));
    QHash<QString, QString> values = parse(file.readAll());
    if (values.isEmpty())
        throw Failure(QStringLiteral("The environment file %1 is empty").arg(path));
    // Assigned only after the checks above have passed, so a throw leaves the previous table and
    // path intact.
    m_values = std::move(values);
    m_path = QFileInfo(path).absoluteFilePath();
    m_loaded = true;
}

QString Env::get(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        throw Failure(QStringLiteral("The environment file has no value for %1").arg(key));
    return *it;
}

void Env::setValues(QHash<QString, QString> values) {
    m_values = std::move(values);
    m_path.clear();
    m_loaded = true;
}

void Env::reset() {
    m_values.clear();
    m_path.clear();
    m_loaded = false;
}

QStringList envFileCandidates(const QString &override) {
    // An explicit path is the sole candidate, so a wrong one fails instead of falling back to a
    // bundled file.
    if (!override.isEmpty())
        return {override};
    const QString fromEnvironment = qEnvironmentVariable(Env::kOverrideVariable);
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(Env::kFileName);
    return {
        appDir.filePath(name),
        QDir::cleanPath(appDir.filePath(QStringLiteral("../share/hourlune/") + name)),
        QDir::cleanPath(appDir.filePath(QStringLiteral("../Resources/") + name)),
    };
}

QString findEnvFile(const QString &override) {
    const QStringList candidates = envFileCandidates(override);
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // The list is never empty, so this yields a path even when nothing exists, and load can name
    // it in its Failure.
    return candidates.value(0);
}

} // namespace hourlune
