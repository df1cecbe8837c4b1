#pragma once

#include <QString>

namespace hourlune {

// The elastic ease-out of the tab slide: damped with base 6 instead of the usual 2, so it
// overshoots only slightly and settles quickly.
class SmoothCurve {
public:
    explicit SmoothCurve(double period = 0.6)
        : m_period(period) {}

    double period() const { return m_period; }
    double transform(double t) const;
    QString toString() const;

private:
    double m_period;
};

// A cubic Bezier easing through (0, 0) and (1, 1) with control points (a, b) and (c, d);
// y may leave 0..1 (overshoot), x must stay inside it.
class CubicCurve {
public:
    constexpr CubicCurve(double a, double b, double c, double d)
        : m_a(a)
        , m_b(b)
        , m_c(c)
        , m_d(d) {}
    double transform(double t) const;

private:
    double m_a, m_b, m_c, m_d;
};

} // namespace hourlune
