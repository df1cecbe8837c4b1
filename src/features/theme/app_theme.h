#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The colour variant in force, readable from every QML element as `AppTheme.<member>`.
// The theme work fills it from ThemeBloc and the system appearance; until then it holds a
// neutral light variant.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)

public:
    explicit AppTheme(QObject *parent = nullptr);

    QColor primary() const { return m_primary; }
    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    QColor danger() const { return m_danger; }
    bool dark() const { return m_dark; }
    double radius() const { return m_radius; }
    int duration() const { return m_duration; }

Q_SIGNALS:
    void changed();

private:
    QColor m_primary{0x0A, 0x84, 0xFF};
    QColor m_foreground{Qt::black};
    QColor m_background{Qt::white};
    QColor m_danger{0xFF, 0x3B, 0x30};
    bool m_dark = false;
    double m_radius = 12;
    int m_duration = 200;
};

} // namespace hourlune
