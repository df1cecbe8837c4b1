/*
 * Connects the dial's steps to an animated rotation. Drags and steps change m_dial first, then
 * moveTo() emits the report and the position and starts a spring from the rotation now shown. The
 * position therefore jumps at once while the rotation follows it, driven by m_runner through
 * onTick. setValue() brings in the outside value, which may move the dial without a report.
 */
#include "widgets/timescroller/timescroller_controller.h"

#include <cmath>

namespace hourlune {

TimescrollerController::TimescrollerController(QObject *parent)
    : QObject(parent) {
    m_runner.onTick = [this](double t) {
        if (!m_spring)
            return;
        m_springTime = t;
        // Within tolerance the rotation is still slightly off, so it is set to the exact end, read
        // before reset() discards the spring.
        if (m_spring->isDone(t)) {
            setRotation(m_spring->end());
            m_spring.reset();
            m_runner.stop();
            return;
        }
        setRotation(m_spring->x(t));
    };
    connect(&m_runner, &QAbstractAnimation::stateChanged, this,
            &TimescrollerController::animatingChanged);
}

void TimescrollerController::setValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    // During a drag the dial refuses the value; it stays in m_value for dragEnd() to offer again.
    if (!m_dial.takeUpValue(value))
        return;
    Q_EMIT positionChanged();
    if (m_complete)
        springToPosition();
    else
        setRotation(m_dial.position()); // a new dial starts where the offset in force puts it
}

void TimescrollerController::componentComplete() {
    // QML calls this after the initial properties are set; later values spring instead of jumping.
    m_complete = true;
}

void TimescrollerController::setIsPressed(bool pressed) {
    if (pressed == m_isPressed)
        return;
    m_isPressed = pressed;
    Q_EMIT isPressedChanged();
}

void TimescrollerController::dragStart(double x, double width) {
    m_dial.dragStart(x, width);
    Q_EMIT isDraggingChanged();
}

void TimescrollerController::dragUpdate(double x, double width) {
    const double before = m_dial.position();
    const std::optional<double> report = m_dial.dragUpdate(x, width);
    // Movement inside one step gives no report but still has to turn the dial.
    if (m_dial.position() != before || report)
        moveTo(report);
}

void TimescrollerController::dragEnd() {
    if (!m_dial.isDragging())
        return;
    // Must come before takeUpValue(), which refuses values while dragging.
    m_dial.dragEnd();
    Q_EMIT isDraggingChanged();
    // A value that changed under the drag is taken up now.
    if (m_dial.takeUpValue(m_value)) {
        Q_EMIT positionChanged();
        springToPosition();
    }
}

void TimescrollerController::stepBy(int steps) {
    // Steps run against the value: from step -3, one step later is -4, reported as 0.4.
    if (steps != 0)
        goToStep(m_dial.lastStep() - steps);
}

void TimescrollerController::reset() {
    goToStep(0);
}

void TimescrollerController::goToStep(int step) {
    if (m_dial.isDragging())
        return;
    const double before = m_dial.position();
    const std::optional<double> report = m_dial.goToStep(step);
    if (m_dial.position() != before || report)
        moveTo(report);
}

void TimescrollerController::moveTo(std::optional<double> report) {
    // The dial already holds the new step, so a handler that writes the report back through
    // setValue() does not move it again.
    if (report)
        Q_EMIT stepped(*report);
    Q_EMIT positionChanged();
    springToPosition();
}

void TimescrollerController::springToPosition() {
    const double target = m_dial.position();
    // The speed of the running spring carries over, so a new target in mid-motion bends the
    // movement without a jolt.
    const double velocity = m_spring ? m_spring->dx(m_springTime) : 0.0;
    SpringSimulation spring(kTimescrollerSpring, m_rotation, target, velocity);
    if (spring.isDone(0)) {
        m_runner.stop();
        m_spring.reset();
        return;
    }
    m_spring = spring;
    m_springTime = 0;
    // start() does nothing on a running animation, so stop() comes first to restart its time from
    // zero. The new spring is in place before that, ready for the first tick.
    m_runner.stop();
    m_runner.start();
}

void TimescrollerController::setRotation(double r) {
    if (r == m_rotation)
        return;
    m_rotation = r;
    Q_EMIT rotationChanged();
}

} // namespace hourlune
