/*
 * Passes progress values to shared constant curves, for QML animations and for direct calls.
 */
#include "decorations/curves.h"

#include "decorations/curve.h"

namespace hourlune {

namespace {
const SmoothCurve kSmoothCurve(0.6);
constexpr CubicCurve kEnterCurve(0.42, 0.53, 0.34, 1.55);
constexpr CubicCurve kLeaveCurve(0.9, 0.66, 0.99, 1.55);
// setCustomType takes a plain function pointer, so the curve is reached through a constant rather
// than a lambda capture.
qreal smoothEasing(qreal t) {
    return kSmoothCurve.transform(t);
}
} // namespace

QEasingCurve Curves::smoothCurve() {
    QEasingCurve curve;
    curve.setCustomType(&smoothEasing);
    return curve;
}

double Curves::smooth(double t) {
    return kSmoothCurve.transform(t);
}
double Curves::enter(double t) {
    return kEnterCurve.transform(t);
}
double Curves::leave(double t) {
    return kLeaveCurve.transform(t);
}

} // namespace hourlune
