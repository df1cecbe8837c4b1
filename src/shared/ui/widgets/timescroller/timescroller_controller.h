#pragma once

#include "widgets/timescroller/dial.h"
#include "widgets/timescroller/spring.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace hourlune {

// Drives the spring on Qt's animation clock (the one the scene graph paces).
class SpringRunner : public QAbstractAnimation {
    Q_OBJECT
public:
    using QAbstractAnimation::QAbstractAnimation;
    int duration() const override { return -1; }
    std::function<void(double seconds)> onTick;

protected:
    void updateCurrentTime(int ms) override {
        if (onTick)
            onTick(ms / 1000.0);
    }
};

// The dial's state for QML: the step logic, the caller's value, the pressed and dragging marks,
// and the spring that draws the rotation toward the position.
class TimescrollerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(int lastStep READ lastStep NOTIFY positionChanged)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(bool isPressed READ isPressed WRITE setIsPressed NOTIFY isPressedChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    explicit TimescrollerController(QObject *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double position() const { return m_dial.position(); }
    double rotation() const { return m_rotation; }
    int lastStep() const { return m_dial.lastStep(); }
    bool isDragging() const { return m_dial.isDragging(); }
    bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed);
    bool animating() const { return m_runner.state() == QAbstractAnimation::Running; }

    Q_INVOKABLE void dragStart(double x, double width);
    Q_INVOKABLE void dragUpdate(double x, double width);
    Q_INVOKABLE void dragEnd();
    // Keyboard and wheel: `steps` later (positive) or earlier; `reset` goes back to step 0.
    Q_INVOKABLE void stepBy(int steps);
    Q_INVOKABLE void reset();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void valueChanged();
    void positionChanged();
    void rotationChanged();
    void isDraggingChanged();
    void isPressedChanged();
    void animatingChanged();
    // The step changed: the new report, -step / 10.
    void stepped(double value);

private:
    void moveTo(std::optional<double> report);
    void goToStep(int step);
    void springToPosition();
    void setRotation(double r);

    TimescrollerDial m_dial;
    double m_value = 0;
    double m_rotation = 0;
    bool m_isPressed = false;
    bool m_complete = false;
    std::optional<SpringSimulation> m_spring;
    double m_springTime = 0;
    SpringRunner m_runner;
};

} // namespace hourlune
