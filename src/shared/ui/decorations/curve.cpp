/*
 * Evaluates two easing curves for a progress t, pinning both ends to exactly 0 and 1. Nothing is
 * kept between calls.
 */
#include "decorations/curve.h"

#include <cmath>
#include <numbers>

namespace hourlune {

double SmoothCurve::transform(double t) const {
    if (t <= 0.0 || t >= 1.0)
        return t <= 0.0 ? 0.0 : 1.0;
    // A quarter period makes the formula give 1 * sin(-pi/2) + 1 = 0 at t = 0, so the curve leaves
    // its pinned start without a jump.
    const double s = m_period / 4;
    return std::pow(6.0, -10 * t) * std::sin((t - s) * (std::numbers::pi * 2) / m_period) + 1;
}

QString SmoothCurve::toString() const {
    return QStringLiteral("ElasticOutCurve(%1)").arg(m_period);
}

namespace {
double evaluateCubic(double a, double b, double m) {
    return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}
} // namespace

double CubicCurve::transform(double t) const {
    if (t <= 0.0 || t >= 1.0)
        return t <= 0.0 ? 0.0 : 1.0;
    // Solve x(m) = t by bisection, then read y at m.
    constexpr double kErrorBound = 0.001;
    double start = 0.0, end = 1.0;
    for (int i = 0; i < 64; ++i) {
        const double mid = (start + end) / 2;
        const double estimate = evaluateCubic(m_a, m_c, mid);
        // The bound applies to x, not y. Halving works because x rises with m while a and c stay
        // inside 0..1.
        if (std::abs(t - estimate) < kErrorBound)
            return evaluateCubic(m_b, m_d, mid);
        if (estimate < t)
            start = mid;
        else
            end = mid;
    }
    return evaluateCubic(m_b, m_d, (start + end) / 2);
}

} // namespace hourlune
