#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTime>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace hourlune {

// How every clock of the app writes a time: "24h" ("17:44", the default), "12h" ("5:44 PM") or
// "system" (the session locale's short form: "5:44 PM" for en_US, "17:44" for ru_RU). One
// instance for the whole process: the screens, the tray tooltip and copied texts agree. Digits
// are always 0 to 9, so a clock can roll them one by one.
class ClockFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Bindings that read `mode` are also re-evaluated when the system locale changes.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)

public:
    static ClockFormat &instance();
    static ClockFormat *create(QQmlEngine *, QJSEngine *);

    QString mode() const { return m_mode; }
    // An unknown mode counts as "24h".
    void setMode(const QString &mode);

    // The locale "system" follows (tests); by default the session's.
    void setSystemLocale(const QLocale &locale);
    Q_INVOKABLE void setSystemLocaleName(const QString &name) { setSystemLocale(QLocale(name)); }

    // The wall-clock time in `mode` ("" means the current one).
    Q_INVOKABLE QString wallText(int hour, int minute, const QString &mode = {}) const;
    QString text(QTime time) const { return format(time, m_mode, m_system); }

    static QString format(QTime time, const QString &mode, const QLocale &system);

Q_SIGNALS:
    void changed();

private:
    ClockFormat() = default;

    QString m_mode = QStringLiteral("24h");
    QLocale m_system = QLocale::system();
};

} // namespace hourlune
