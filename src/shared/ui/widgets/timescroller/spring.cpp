/*
 * Evaluates a damped spring in closed form, so a time can be asked for directly without stepping
 * through the earlier ones. The constructor picks one of three solutions and sets its constants so
 * that the motion begins at the given offset and velocity; relX() and dx() then evaluate the same
 * solution.
 */
#include "widgets/timescroller/spring.h"

#include <cmath>

namespace hourlune {

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, Tolerance tolerance)
    : m_end(end)
    , m_tolerance(tolerance) {
    const double m = spring.mass, k = spring.stiffness, c = spring.damping;
    const double distance = start - end;
    // The sign decides the kind. For kTimescrollerSpring it is about 309.5 - 631.7, which is
    // negative, so that spring overshoots. The mass must not be zero, as the branches divide by
    // it.
    const double cmk = c * c - 4 * m * k;
    // A double root needs its own form: the overdamped one would divide by m_r2 - m_r1, which is
    // zero here.
    if (cmk == 0.0) {
        m_kind = Kind::critical;
        m_r1 = -c / (2 * m);
        m_c1 = distance;
        m_c2 = velocity - m_r1 * distance;
    } else if (cmk > 0.0) {
        m_kind = Kind::over;
        m_r1 = (-c - std::sqrt(cmk)) / (2 * m);
        m_r2 = (-c + std::sqrt(cmk)) / (2 * m);
        m_c2 = (velocity - m_r1 * distance) / (m_r2 - m_r1);
        m_c1 = distance - m_c2;
    } else {
        m_kind = Kind::under;
        m_w = std::sqrt(4 * m * k - c * c) / (2 * m);
        m_r1 = -c / (2 * m);
        m_c1 = distance;
        // Solves dx(0) = m_r1 * m_c1 + m_w * m_c2 = velocity for m_c2.
        m_c2 = (velocity - m_r1 * distance) / m_w;
    }
}

double SpringSimulation::relX(double t) const {
    switch (m_kind) {
    case Kind::critical:
        return (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case Kind::over:
        return m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    case Kind::under:
        return std::exp(m_r1 * t) * (m_c1 * std::cos(m_w * t) + m_c2 * std::sin(m_w * t));
    }
    return 0;
}

double SpringSimulation::x(double t) const {
    return m_end + relX(t);
}

double SpringSimulation::dx(double t) const {
    switch (m_kind) {
    case Kind::critical:
        return std::exp(m_r1 * t) * (m_c2 + m_r1 * (m_c1 + m_c2 * t));
    case Kind::over:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    case Kind::under: {
        const double p = std::exp(m_r1 * t), cs = std::cos(m_w * t), sn = std::sin(m_w * t);
        return p * ((m_r1 * m_c1 + m_c2 * m_w) * cs + (m_r1 * m_c2 - m_c1 * m_w) * sn);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: an oscillating spring passes the end at speed, and at a turning point
    // it is still but away from the end.
    return std::abs(relX(t)) < m_tolerance.distance && std::abs(dx(t)) < m_tolerance.velocity;
}

} // namespace hourlune
