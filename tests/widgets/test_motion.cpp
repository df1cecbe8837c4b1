/*
 * Checks the arithmetic behind the app's motion without a window: easing curves, the
 * timescroller's spring, and the dial that turns drags and key steps into an offset. Curves and
 * spring are plain functions of time, so they are probed at their ends, peaks and slopes. The dial
 * keeps state between calls, so its tests replay whole drags in order, with values from outside
 * taken up in between. Dial position and reported offset have opposite signs: one step to the
 * right lowers the report by 0.1.
 */
#include "decorations/curve.h"
#include "widgets/timescroller/dial.h"
#include "widgets/timescroller/spring.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace hourlune;

using Reports = QList<double>;

class TestMotion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected values follow 6^(-10t) * sin((t - 0.15) * 2 * pi / 0.6) + 1. At 0.5 the sine is
    // that of 210 degrees, -0.5, which gives 1 - 6^-5 / 2. At 1 the formula alone would give 1 +
    // 6^-10 / 2, too far off for the comparison, so the curve has to return the end value itself.
    void smoothCurve_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("start is exact") << 0.0 << 0.0;
        QTest::newRow("end is exact") << 1.0 << 1.0;
        QTest::newRow("half") << 0.5 << 1 - std::pow(6.0, -5) / 2;
        QTest::newRow("early") << 0.1
                               << std::pow(6.0, -1) * std::sin(-0.05 * 2 * std::numbers::pi / 0.6) +
                                      1;
    }
    void smoothCurve() {
        QFETCH(double, t);
        QFETCH(double, expected);
        QCOMPARE(SmoothCurve(0.6).transform(t), expected);
    }

    void smoothCurveShape() {
        const SmoothCurve curve;
        QCOMPARE(curve.toString(), QStringLiteral("ElasticOutCurve(0.6)"));
        // Half of 6^-5 is about 0.0000643, which the default curve must show as well; this ties
        // its default period to the 0.6 passed explicitly above.
        QVERIFY(qAbs(curve.transform(0.5) - 0.9999357) < 1e-7);
        // Fast start, slight overshoot, then settles.
        double peak = 0;
        for (int i = 1; i < 100; ++i)
            peak = std::max(peak, curve.transform(i / 100.0));
        QVERIFY(peak > 1.0 && peak < 1.05);
        QVERIFY(curve.transform(0.2) > 0.9);
    }

    // Both second control points lie at y = 1.55, above the end value, which is what lifts the
    // curves past 1.
    void cubicCurves_data() {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::newRow("entering") << 0.42 << 0.53 << 0.34 << 1.55;
        QTest::newRow("leaving") << 0.9 << 0.66 << 0.99 << 1.55;
    }
    void cubicCurves() {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        const CubicCurve curve(x1, y1, x2, y2);
        QCOMPARE(curve.transform(0), 0.0);
        QCOMPARE(curve.transform(1), 1.0);
        // Both overshoot past 1 before they settle at 1.
        double peak = 0;
        for (int i = 1; i < 1000; ++i)
            peak = std::max(peak, curve.transform(i / 1000.0));
        QVERIFY2(peak > 1.0, qPrintable(QString::number(peak)));
        // On the curve: for x(m) = t the result is y(m), within the solver's bound.
        const double m = 0.3;
        // One coordinate of a cubic Bezier from 0 to 1: the start point adds nothing and the end
        // point adds s cubed. For the entering curve at m = 0.3, x is about 0.2765 and y about
        // 0.5537, so transform(0.2765) must come out within 0.01 of 0.5537.
        auto bez = [](double a, double b, double s) {
            return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
        };
        QVERIFY(qAbs(curve.transform(bez(x1, x2, m)) - bez(y1, y2, m)) < 0.01);
    }

    // Derives the constants from a period and a bounce: the stiffness is (2 * pi / 0.5)^2, about
    // 157.9, and the damping 4 * pi * 0.7 / 0.5, about 17.6. With mass 1 that is a damping ratio
    // of 0.7, on which the overshoot test below relies.
    void springParameters() {
        const double period = 0.5, bounce = 0.3;
        QCOMPARE(kTimescrollerSpring.mass, 1.0);
        QVERIFY(qFuzzyCompare(kTimescrollerSpring.stiffness,
                              std::pow(2 * std::numbers::pi / period, 2)));
        QVERIFY(qFuzzyCompare(kTimescrollerSpring.damping,
                              4 * std::numbers::pi * (1 - bounce) / period));
    }

    void spring_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("velocity");
        QTest::newRow("at rest to a target") << 0.0 << 1.0 << 0.0;
        QTest::newRow("backward") << 0.7 << -0.3 << 0.0;
        QTest::newRow("moving away first") << 0.0 << 0.5 << -3.0;
    }
    void spring() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, velocity);
        const SpringSimulation s(kTimescrollerSpring, start, end, velocity);
        // qFuzzyCompare is relative and of no use against zero, so both sides are shifted by 1;
        // two of the rows start at 0.
        QVERIFY(qFuzzyCompare(s.x(0) + 1, start + 1));
        QVERIFY(qAbs(s.dx(0) - velocity) < 1e-9);
        QVERIFY(!s.isDone(0));
        QVERIFY(!s.isDone(0.1));
        // By time 3 the spring must both call itself done and be within 0.001 of the target, so
        // stopping there leaves no visible jump.
        QVERIFY(s.isDone(3));
        QVERIFY(qAbs(s.x(3) - end) < 1e-3);
        // dx is the derivative of x.
        const double h = 1e-6, t = 0.13;
        // Compares the velocity with the slope between two points just before and after t.
        QVERIFY(qAbs((s.x(t + h) - s.x(t - h)) / (2 * h) - s.dx(t)) < 1e-4);
    }

    void springOvershootsSlightly() {
        // Damping ratio 0.7: about 4.6 % past the target, once.
        const SpringSimulation s(kTimescrollerSpring, 0, 1, 0);
        double peak = 0;
        // Samples the first two time units in steps of 0.001. The peak of about 1.046 comes at
        // roughly 0.35, well inside that range.
        for (int i = 0; i < 2000; ++i)
            peak = std::max(peak, s.x(i / 1000.0));
        QVERIFY2(peak > 1.04 && peak < 1.05, qPrintable(QString::number(peak)));
        // A target within the tolerance is settled at once.
        QVERIFY(SpringSimulation(kTimescrollerSpring, 0.3, 0.3005, 0).isDone(0));
    }

    // On 400 pixels a full width is 1.0 and a step is 40 pixels. The step number is rounded down
    // and the report is minus a tenth of it: 140 pixels are 0.35, step 3, report -0.3, while -20
    // pixels are -0.05, step -1, report 0.1. Moves within a step report nothing.
    void dialSteps_data() {
        QTest::addColumn<QList<double>>("xs"); // first is the drag start, all on a 400 wide dial
        QTest::addColumn<Reports>("reports");
        QTest::newRow("back and forth inside one step")
            << QList<double>{200, 208, 232, 220, 201} << Reports{};
        QTest::newRow("crossing zero to the left") << QList<double>{200, 204, 196} << Reports{0.1};
        QTest::newRow("three steps in one move") << QList<double>{0, 140} << Reports{-0.3};
        QTest::newRow("full width, ten steps")
            << QList<double>{0, 40, 80, 120, 160, 200, 240, 280, 320, 360, 400}
            << Reports{-0.1, -0.2, -0.3, -0.4, -0.5, -0.6, -0.7, -0.8, -0.9, -1.0};
        QTest::newRow("right then back")
            << QList<double>{100, 150, 104, 80} << Reports{-0.1, 0.0, 0.1};
        QTest::newRow("-0.05 is step -1") << QList<double>{200, 180} << Reports{0.1};
    }
    void dialSteps() {
        QFETCH(QList<double>, xs);
        QFETCH(Reports, reports);
        TimescrollerDial dial;
        dial.dragStart(xs.first(), 400);
        Reports got;
        // Starts at 1 because the first x was already used as the drag start.
        for (qsizetype i = 1; i < xs.size(); ++i)
            if (auto r = dial.dragUpdate(xs[i], 400))
                got << *r;
        // Stops the test on a different count, before the loop below indexes both lists.
        QCOMPARE(got.size(), reports.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - reports[i]) < 1e-12,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i])));
        dial.dragEnd();
        QVERIFY(!dial.isDragging());
    }

    // Each report continues from the offset in force.
    void dialTakesUpTheValue_data() {
        QTest::addColumn<double>("valueBefore");    // the offset in force when the drag begins
        QTest::addColumn<QList<double>>("history"); // earlier drags (start, end) on 400 px
        QTest::addColumn<double>("dragTo");         // from x 200
        QTest::addColumn<double>("report");
        QTest::newRow("new dial with an offset in force")
            << -0.3 << QList<double>{} << 244.0 << -0.4;
        QTest::newRow("new dial, left") << -0.3 << QList<double>{} << 196.0 << -0.2;
        QTest::newRow("after a reset to zero") << 0.0 << QList<double>{0, 200} << 244.0 << -0.1;
        QTest::newRow("reset to zero, left") << 0.0 << QList<double>{0, 200} << 196.0 << 0.1;
        QTest::newRow("own reports come back unchanged")
            << -0.5 << QList<double>{0, 200} << 244.0 << -0.6;
        QTest::newRow("positive offset") << 0.2 << QList<double>{} << 244.0 << 0.1;
    }
    void dialTakesUpTheValue() {
        QFETCH(double, valueBefore);
        QFETCH(QList<double>, history);
        QFETCH(double, dragTo);
        QFETCH(double, report);
        TimescrollerDial dial;
        // Reads the history in pairs of start and end; an empty one leaves the dial new.
        for (qsizetype i = 0; i + 1 < history.size(); i += 2) {
            dial.dragStart(history[i], 400);
            if (auto r = dial.dragUpdate(history[i + 1], 400))
                dial.takeUpValue(*r); // ignored while dragging
            dial.dragEnd();
        }
        const double before = dial.position();
        const bool moved = dial.takeUpValue(valueBefore);
        // For the row where the dial's own last report comes back: the value is already in force,
        // so nothing may move.
        if (!history.isEmpty() && valueBefore == -0.5)
            QVERIFY(!moved && dial.position() == before);
        dial.dragStart(200, 400);
        const auto r = dial.dragUpdate(dragTo, 400);
        QVERIFY(r);
        QVERIFY2(qAbs(*r - report) < 1e-12, qPrintable(QString::number(*r)));
    }

    void dialIgnoresValueWhileDragging() {
        TimescrollerDial dial;
        dial.dragStart(0, 400);
        // 80 of 400 pixels are 0.2, which is step 2. The refused value must leave that step as it
        // is, and the same value is accepted once the drag has ended.
        QCOMPARE(*dial.dragUpdate(80, 400), -0.2);
        QVERIFY(!dial.takeUpValue(0));
        QCOMPARE(dial.lastStep(), 2);
        dial.dragEnd();
        QVERIFY(dial.takeUpValue(0));
        QCOMPARE(dial.position(), 0.0);
        QVERIFY(!dial.dragUpdate(100, 0)); // not dragging
        dial.dragStart(10, 0);             // a dial of no width reports nothing
        QVERIFY(!dial.dragUpdate(100, 0));
    }

    // Tenths have no exact binary form, so a position set to the start of a step could round down
    // into the step before it. All offsets from 20.0 to -20.0 are tried, and the position must
    // agree with the remembered step.
    void dialStartOfStepIsInsideTheStep() {
        TimescrollerDial dial;
        for (int step = -200; step <= 200; ++step) {
            dial.takeUpValue(-step / 10.0);
            QCOMPARE(TimescrollerDial::stepOf(dial.position()), step);
            QCOMPARE(dial.lastStep(), step);
        }
    }

    // Keys and the wheel move by whole steps from where the dial stands: each step later adds
    // 0.1 to the report; nothing moves during a drag.
    void dialStepsByKeys() {
        TimescrollerDial dial;
        // The calls build on each other: the step number goes from 0 to -1, then to 1, then to -3,
        // and the reports are 0.1, -0.1 and 0.3.
        QCOMPARE(*dial.stepBy(1), 0.1);
        QCOMPARE(*dial.stepBy(-2), -0.1);
        QCOMPARE(*dial.stepBy(4), 0.3);
        QVERIFY(!dial.stepBy(0));
        QCOMPARE(TimescrollerDial::stepOf(dial.position()), dial.lastStep());
        QCOMPARE(*dial.goToStep(0), 0.0);
        QVERIFY(!dial.goToStep(0)); // already there
        // A drag after a key step continues from it.
        dial.stepBy(1);
        dial.dragStart(200, 400);
        QVERIFY(!dial.stepBy(1));
        // The key step left the dial at step -1; 44 pixels to the right add 0.11, which brings it
        // into step 0.
        QVERIFY2(qAbs(*dial.dragUpdate(244, 400) - 0.0) < 1e-12, "one step back from +0.1");
        dial.dragEnd();
        // From the middle of a step a key goes to the start of the next one.
        dial.dragStart(0, 400);
        dial.dragUpdate(18, 400); // 0.045 into a step
        dial.dragEnd();
        const int step = dial.lastStep();
        // Taking one from the report adds one to the step number, and the position has to follow
        // into the same step.
        QVERIFY(dial.stepBy(-1));
        QCOMPARE(dial.lastStep(), step + 1);
        QCOMPARE(TimescrollerDial::stepOf(dial.position()), step + 1);
    }
};

// The classes under test need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestMotion)
#include "test_motion.moc"
