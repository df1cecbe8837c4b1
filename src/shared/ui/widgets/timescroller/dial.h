#pragma once

#include <optional>

namespace hourlune {

// The step logic of the time dial, free of any UI. A full-width drag turns the dial by one radian;
// every 0.1 radian is one step, reported as -step / 10.
//
// Taking up the caller's value: outside a drag, whenever the value in force does not name the
// dial's current step (after a reset to zero, or when a dial is made while an offset is in force),
// the dial moves to the start of that step: position = step / 10 and lastStep = step, with
// step = round(-10 * value). The dial's own reports coming back as the value name its current step
// and change nothing. So the next report always continues from the offset in force. During a
// drag the value is ignored and the position follows the pointer only; the drag ends when the
// pointer is released or the gesture is cancelled, and the value in force is taken up then.
class TimescrollerDial {
public:
    static int stepOf(double position);
    static double reportOf(int step) { return step == 0 ? 0.0 : -step / 10.0; }

    double position() const { return m_position; }
    int lastStep() const { return m_lastStep; }
    bool isDragging() const { return m_isDragging; }

    void dragStart(double x, double width);
    // The report to make (at most one per update), if the step changed.
    std::optional<double> dragUpdate(double x, double width);
    void dragEnd() { m_isDragging = false; }
    std::optional<double> updatePosition(double p);
    // Keyboard and wheel: moves to the start of `step` (ignored during a drag). The report to
    // make, if the step changed.
    std::optional<double> goToStep(int step);
    // `steps` later (positive) or earlier (negative): each one adds 0.1 to the report.
    std::optional<double> stepBy(int steps) { return goToStep(m_lastStep - steps); }

    // True when the position moved to follow `value`.
    bool takeUpValue(double value);

private:
    double m_position = 0;
    double m_dragStartPosition = 0;
    double m_dragStartFraction = 0;
    bool m_isDragging = false;
    int m_lastStep = 0;
};

} // namespace hourlune
