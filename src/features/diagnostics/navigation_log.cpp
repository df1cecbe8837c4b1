/*
 * Turns the opening and closing of named pages into log entries. opened and closed both go through
 * write, which asks entryText for the wording and hands an Info entry of kind Route to the log; an
 * empty text stops it there.
 */
#include "features/diagnostics/navigation_log.h"

#include "features/diagnostics/log.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace hourlune {

namespace {

// Objects and arrays become compact JSON, other values their plain text, so 5 gives "5". Absent,
// null and empty-map arguments give an empty string, which makes entryText leave out the second
// line.
QString argumentsText(const QVariant &arguments) {
    if (!arguments.isValid() || arguments.isNull())
        return {};
    QVariant value = arguments;
    // From QML an object arrives as a script value.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.canConvert<QVariantMap>() && value.toMap().isEmpty())
        return {};
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}

void write(bool push, const QString &name, const QVariant &arguments) {
    const QString text = NavigationLog::entryText(push, name, arguments);
    if (text.isEmpty())
        return;
    LogEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.level = LogLevel::Info;
    entry.kind = LogEntry::Kind::Route;
    entry.message = text;
    Log::instance().add(std::move(entry));
}

} // namespace

// Opening "place" with {id: 3} gives "Open route named place" and, on the next line, "Arguments:
// {"id":3}".
QString NavigationLog::entryText(bool push, const QString &name, const QVariant &arguments) {
    if (name.isEmpty())
        return {};
    QString text = (push ? QStringLiteral("Open") : QStringLiteral("Close")) +
                   QStringLiteral(" route named ") + name;
    const QString args = argumentsText(arguments);
    if (!args.isEmpty())
        text += QStringLiteral("\nArguments: ") + args;
    return text;
}

void NavigationLog::opened(const QString &name, const QVariant &arguments) {
    write(true, name, arguments);
}

void NavigationLog::closed(const QString &name, const QVariant &arguments) {
    write(false, name, arguments);
}

} // namespace hourlune
