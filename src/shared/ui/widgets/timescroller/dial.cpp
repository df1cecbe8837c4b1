/*
 * Turns positions into whole steps and yields a report only when the step changes. Drags and
 * goToStep() both end in updatePosition(), which makes that comparison, while takeUpValue() moves
 * the dial silently because the value came from the caller.
 */
#include "widgets/timescroller/dial.h"

#include <cmath>

namespace hourlune {

int TimescrollerDial::stepOf(double position) {
    // floor() keeps the steps equally wide across zero: -0.05 is step -1, where a plain cast would
    // give 0.
    return static_cast<int>(std::floor(10 * position));
}

void TimescrollerDial::dragStart(double x, double width) {
    m_dragStartPosition = m_position;
    m_dragStartFraction = width > 0 ? x / width : 0;
    m_isDragging = true;
}

std::optional<double> TimescrollerDial::dragUpdate(double x, double width) {
    if (!m_isDragging || !(width > 0))
        return std::nullopt;
    // Measured from the start of the drag, so rounding does not build up: from x = 100 to 150 at
    // width 500 adds 0.1.
    return updatePosition(m_dragStartPosition + (x / width - m_dragStartFraction));
}

std::optional<double> TimescrollerDial::updatePosition(double p) {
    const int step = stepOf(p);
    std::optional<double> report;
    if (step != m_lastStep)
        report = reportOf(step);
    m_position = p;
    m_lastStep = step;
    return report;
}

namespace {

// The start of a step, nudged up if rounding would put it into the step below.
double startOf(int step) {
    double p = step / 10.0;
    while (TimescrollerDial::stepOf(p) < step)
        p = std::nextafter(p, p + 1);
    return p;
}

} // namespace

bool TimescrollerDial::takeUpValue(double value) {
    if (m_isDragging || !std::isfinite(value))
        return false;
    // Rounding absorbs floating-point error: 0.3 gives step -3, which reportOf() turns back into
    // 0.3.
    const int step = static_cast<int>(std::lround(-10 * value));
    if (step == m_lastStep)
        return false;
    m_position = startOf(step);
    m_lastStep = step;
    return true;
}

std::optional<double> TimescrollerDial::goToStep(int step) {
    if (m_isDragging)
        return std::nullopt;
    return updatePosition(startOf(step));
}

} // namespace hourlune
