#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The app's easing curves for QML: `Curves.smoothCurve` is an easing for animations; the digit
// roll reads its two cubic curves per frame through `enter` and `leave`.
class Curves : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QEasingCurve smoothCurve READ smoothCurve CONSTANT)

public:
    explicit Curves(QObject *parent = nullptr)
        : QObject(parent) {}

    static QEasingCurve smoothCurve();
    Q_INVOKABLE static double smooth(double t);
    Q_INVOKABLE static double enter(double t);
    Q_INVOKABLE static double leave(double t);
};

} // namespace hourlune
