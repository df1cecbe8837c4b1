/*
 * Turns a time into clock text, using a mode and a system locale held in one process-wide object.
 * Changing either emits changed(), and the member text functions all end in format(), which works
 * from its arguments alone.
 */
#include "widgets/clock_format.h"

#include <QJSEngine>

namespace hourlune {

namespace {

QString normalMode(const QString &mode) {
    if (mode == QLatin1String("12h") || mode == QLatin1String("system"))
        return mode;
    return QStringLiteral("24h");
}

// Locales with their own digits ("٥:٤٤ م") keep their words but get 0 to 9.
QString withLatinDigits(QString text) {
    for (QChar &c : text) {
        // digitValue() is 0 to 9 in any script, so '٥' becomes u'0' + 5, '5'.
        if (c.isDigit() && (c < u'0' || c > u'9'))
            c = QChar(u'0' + c.digitValue());
    }
    return text;
}

} // namespace

ClockFormat &ClockFormat::instance() {
    static ClockFormat *format = new ClockFormat;
    return *format;
}

ClockFormat *ClockFormat::create(QQmlEngine *, QJSEngine *) {
    ClockFormat *format = &instance();
    // Otherwise a QML engine could delete the instance that C++ callers still use.
    QJSEngine::setObjectOwnership(format, QJSEngine::CppOwnership);
    return format;
}

void ClockFormat::setMode(const QString &mode) {
    const QString next = normalMode(mode);
    // Compared after normalising: an unknown mode set while "24h" is current emits nothing.
    if (next == m_mode)
        return;
    m_mode = next;
    Q_EMIT changed();
}

void ClockFormat::setSystemLocale(const QLocale &locale) {
    m_system = locale;
    Q_EMIT changed();
}

QString ClockFormat::wallText(int hour, int minute, const QString &mode) const {
    return format(QTime(hour, minute), mode.isEmpty() ? m_mode : mode, m_system);
}

QString ClockFormat::format(QTime time, const QString &mode, const QLocale &system) {
    // Out-of-range input such as hour 24 from wallText() ends here as empty text.
    if (!time.isValid())
        return {};
    const QString chosen = normalMode(mode);
    if (chosen == QLatin1String("12h"))
        return QLocale::c().toString(time, QStringLiteral("h:mm AP"));
    if (chosen == QLatin1String("system")) {
        // A pattern without hours and minutes (or with seconds) would not make a clock.
        const QString pattern = system.timeFormat(QLocale::ShortFormat);
        const bool usable = pattern.contains(u'm') && !pattern.contains(u's') &&
                            (pattern.contains(u'h') || pattern.contains(u'H'));
        if (usable)
            return withLatinDigits(system.toString(time, pattern));
    }
    // An unusable "system" pattern also falls through to here.
    return QLocale::c().toString(time, QStringLiteral("HH:mm"));
}

} // namespace hourlune
