#pragma once

namespace hourlune {

struct SpringDescription {
    double mass;
    double stiffness;
    double damping;
};

struct Tolerance {
    double distance = 1e-3;
    double time = 1e-3;
    double velocity = 1e-3;
};

// A damped spring from `start` toward `end` with an initial velocity; time in seconds.
class SpringSimulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     Tolerance tolerance = {});

    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;
    double end() const { return m_end; }

private:
    enum class Kind { critical, over, under };
    double relX(double t) const;

    Kind m_kind;
    double m_end;
    double m_r1 = 0, m_r2 = 0, m_c1 = 0, m_c2 = 0, m_w = 0;
    Tolerance m_tolerance;
};

// The dial's spring: a period of 0.5 s and a bounce of 0.3 (damping ratio 0.7).
inline constexpr SpringDescription kTimescrollerSpring{1.0, 157.91367041742973, 17.59291886010284};

} // namespace hourlune
